#include "program.h"

#include <QApplication>
#include <QMessageBox>

#include "data/data_module.h"
#include "platform/platform.h"
#include "automatic_mode.h"
#include "gui_interaction.h"
#include "main_window.h"
#include "qt_text.h"

namespace kel::gui {

std::optional<SettingsFolder> SettingsFolderFromArguments(const QStringList& arguments, QString& error) {
    std::string configDir;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == "--config-dir" && i + 1 < arguments.size()) {
            configDir = arguments[++i].toStdString();
        } else if (a.startsWith("--config-dir=")) {
            configDir = a.mid(13).toStdString();
        } else {
            error = ui("Argumento desconhecido: ") + a + ui("\nUso: geracao-arquivos [--config-dir PASTA]");
            return std::nullopt;
        }
    }
    return PrepareSettingsFolder(configDir);
}

int RunProgram(QApplication& app, const QStringList& arguments) {
    QApplication::setApplicationName(ui("Geração de Arquivos"));
    QString error;
    auto folder = SettingsFolderFromArguments(arguments, error);
    if (!folder) {
        QMessageBox::critical(nullptr, ui("Geração de Arquivos"), error);
        return 2;
    }
    GuiInteraction interaction;
    DataModule dataModule(folder->path, interaction);
    if (!dataModule.create()) return 1;

    // A folder given on the command line goes into the autostart entry as an
    // absolute path, so the session starts the program on the same settings;
    // any other folder the program finds again by itself.
    std::string configDir = folder->source == SettingsFolderSource::Argument ? folder->path : std::string();
    AutomaticMode automaticMode(dataModule, interaction);
    TFMain window(dataModule, interaction, configDir, automaticMode.hooks());
    automaticMode.attach(window);
    window.show();
    return app.exec();
}

}  // namespace kel::gui
