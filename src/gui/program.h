#pragma once
// Program start: the data module first, then the main window.

#include <QStringList>
#include <optional>
#include <string>

#include "settings/settings_folder.h"

class QApplication;

namespace kel::gui {

// The folder of the settings files (see PrepareSettingsFolder), created on
// the first start. Nothing (and `error` set) when the command line is not
// understood.
std::optional<SettingsFolder> SettingsFolderFromArguments(const QStringList& arguments, QString& error);

// Runs the program on an existing QApplication and returns its exit status:
// 0 after a normal close, 1 when the database could not be reached, 2 for a
// command line it does not understand.
int RunProgram(QApplication& app, const QStringList& arguments);

}  // namespace kel::gui
