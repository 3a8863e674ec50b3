#include "program.h"

#include <QApplication>
#include <QMessageBox>
#include <filesystem>

#include "app/data_module.h"
#include "app/platform.h"
#include "gui_interaction.h"
#include "main_window.h"
#include "qt_text.h"

namespace kel::gui {

namespace {

// The --config-dir value as given, empty when there was none.
std::string ConfigDirArgument(const QStringList& arguments) {
    std::string value;
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == "--config-dir" && i + 1 < arguments.size()) value = arguments[++i].toStdString();
        else if (arguments[i].startsWith("--config-dir=")) value = arguments[i].mid(13).toStdString();
    }
    return value;
}

}  // namespace

std::optional<std::string> SettingsFolderFromArguments(const QStringList& arguments, QString& error) {
    // UTF-8 like the arguments (the program's own text form is converted once, below).
    std::string folder = FsPath(ExecutableFolder()).string();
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
    QString error;
    auto folder = SettingsFolderFromArguments(arguments, error);
    if (!folder) {
        QMessageBox::critical(nullptr, ui("Geração de Arquivos"), error);
        return 2;
    }
    GuiInteraction interaction;
    DataModule dataModule(utf8ToCp1252(*folder), interaction);
    if (!dataModule.create()) return 1;

    // The autostart entry gets the settings folder as an absolute path, so
    // the session starts the program on the same settings.
    std::string configDir = ConfigDirArgument(arguments).empty() ? std::string() : utf8ToCp1252(*folder);
    TFMain window(dataModule, interaction, configDir);
    window.show();
    return app.exec();
}

}  // namespace kel::gui
