#pragma once
// Which folder holds the settings files. The window and the command line
// decide it here, the same way, so both always work on one set of files:
//
//   1. the folder given with --config-dir;
//   2. the executable's folder when it already holds sistema_kel.ini (a copy
//      unpacked into a folder of its own keeps working as it always did);
//   3. the user's configuration folder, $XDG_CONFIG_HOME/geracao-arquivos
//      (~/.config/geracao-arquivos), which an installed program under /usr
//      needs because it cannot write beside its executable.
//
// Folders are Windows-1252 path text ending in "/", like AppFolder everywhere.

#include <string>

#include "platform/platform.h"

namespace kel {

// The name of the program's folder inside the user's configuration folder.
inline const std::string kUserSettingsFolderName = "geracao-arquivos";

enum class SettingsFolderSource { Argument, ExecutableFolder, UserFolder };

struct SettingsFolder {
    std::string path;  // ends in "/"
    SettingsFolderSource source = SettingsFolderSource::UserFolder;
};

// $XDG_CONFIG_HOME, or ~/.config when it is unset, empty or not an absolute
// path (relative values are to be ignored), ending in "/".
std::string UserConfigHome();

// UserConfigHome() + "geracao-arquivos/".
std::string UserSettingsFolder();

// The rule above, without changing anything on disk. `configDirArgument` is
// the --config-dir value as typed (UTF-8 file system text, relative to the
// current folder), empty when none was given.
SettingsFolder LocateSettingsFolder(const std::string& configDirArgument,
                                    const std::string& executableFolder = ExecutableFolder());

// LocateSettingsFolder, and on the first start the user's folder is created
// (readable by its owner only: the files hold the passwords). A folder that
// cannot be created is still returned: reading then gives the defaults, and
// the start-up error names the folder.
SettingsFolder PrepareSettingsFolder(const std::string& configDirArgument,
                                     const std::string& executableFolder = ExecutableFolder());

}  // namespace kel
