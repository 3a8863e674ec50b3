#include "program.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QVBoxLayout>
#include <filesystem>

#include "app/data_module.h"
#include "app/platform.h"
#include "gui_interaction.h"
#include "qt_text.h"

namespace kel::gui {

std::optional<std::string> SettingsFolderFromArguments(const QStringList& arguments, QString& error) {
    std::string folder = ExecutableFolder();
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == "--config-dir" && i + 1 < arguments.size()) {
            folder = arguments[++i].toStdString();
        } else if (a.startsWith("--config-dir=")) {
            folder = a.mid(13).toStdString();
        } else {
            error = ui("Argumento desconhecido: ") + a + ui("\nUso: geracao-arquivos [--config-dir PASTA]");
            return std::nullopt;
        }
    }
    std::error_code ec;
    auto absolute = std::filesystem::absolute(folder, ec);
    return WithTrailingSlash(ec ? folder : absolute.string());
}

int RunProgram(QApplication& app, const QStringList& arguments) {
    QApplication::setApplicationName(ui("Geração de Arquivos"));
    QApplication::setApplicationDisplayName(ui("Geração de Arquivos"));
    QString error;
    auto folder = SettingsFolderFromArguments(arguments, error);
    if (!folder) {
        QMessageBox::critical(nullptr, ui("Geração de Arquivos"), error);
        return 2;
    }
    GuiInteraction interaction;
    DataModule dataModule(utf8ToCp1252(*folder), interaction);
    if (!dataModule.create()) return 1;

    // Stand-in until the main window lands.
    QMainWindow window;
    window.setWindowTitle(ui("Geração de Arquivos"));
    auto* label = new QLabel(ui("Conectado ao banco de dados."), &window);
    label->setMargin(24);
    window.setCentralWidget(label);
    window.show();
    return app.exec();
}

}  // namespace kel::gui
