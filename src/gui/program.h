#pragma once
// Program start: the data module first, then the main window.

#include <QStringList>
#include <optional>
#include <string>

class QApplication;

namespace kel::gui {

// The folder of the settings files (UTF-8, as the file system names it):
// --config-dir DIR, or the executable's folder. Nothing (and `error` set)
// when the command line is not understood.
std::optional<std::string> SettingsFolderFromArguments(const QStringList& arguments, QString& error);

// Runs the program on an existing QApplication and returns its exit status:
// 0 after a normal close, 1 when the database could not be reached, 2 for a
// command line it does not understand.
int RunProgram(QApplication& app, const QStringList& arguments);

}  // namespace kel::gui
