#include <QApplication>

#include "program.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return kel::gui::RunProgram(app, QApplication::arguments());
}
