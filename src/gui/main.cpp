#include <QApplication>

#include "program.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Lets the desktop match the window with the menu entry and its icon.
    QGuiApplication::setDesktopFileName("geracao-arquivos");
    return kel::gui::RunProgram(app, QApplication::arguments());
}
