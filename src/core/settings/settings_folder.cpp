/*
 * Picks the settings folder by the order in the header and, only for the user's configuration
 * folder, creates it with owner-only permissions; paths leave here as Windows-1252 text ending in
 * "/".
 */
#include "settings/settings_folder.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "base/encoding.h"
#include "settings/settings_files.h"

namespace kel {

namespace fs = std::filesystem;

std::string UserConfigHome() {
    // Only a value starting with '/' counts; an empty or relative XDG_CONFIG_HOME falls through to
    // ~/.config/.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        return WithTrailingSlash(utf8ToCp1252(xdg));
    return HomeFolder() + ".config/";
}

std::string UserSettingsFolder() { return UserConfigHome() + kUserSettingsFolderName + "/"; }

SettingsFolder LocateSettingsFolder(const std::string& configDirArgument, const std::string& executableFolder) {
    if (!configDirArgument.empty()) {
        std::error_code ec;
        fs::path absolute = fs::absolute(fs::path(configDirArgument), ec);
        // If the path cannot be made absolute, the argument is used as typed.
        std::string text = utf8ToCp1252(ec ? configDirArgument : absolute.string());
        return {WithTrailingSlash(text), SettingsFolderSource::Argument};
    }
    std::error_code ec;
    // The executable's folder wins only when sistema_kel.ini there is a regular file; a check that
    // fails counts as absent.
    if (!executableFolder.empty() && fs::is_regular_file(FsPath(WithTrailingSlash(executableFolder) + kSystemIni), ec))
        return {WithTrailingSlash(executableFolder), SettingsFolderSource::ExecutableFolder};
    return {UserSettingsFolder(), SettingsFolderSource::UserFolder};
}

SettingsFolder PrepareSettingsFolder(const std::string& configDirArgument, const std::string& executableFolder) {
    SettingsFolder folder = LocateSettingsFolder(configDirArgument, executableFolder);
    // A folder from the argument or beside the executable is returned as found, never created.
    if (folder.source != SettingsFolderSource::UserFolder) return folder;
    // Every folder made here, ~/.config included when it is missing, gets
    // the owner-only mode that configuration folders are expected to have.
    std::error_code ec;
    fs::path target = FsPath(folder.path).parent_path();  // without the trailing "/"
    std::vector<fs::path> missing;
    // Walks up from the target to the first existing folder, collecting the missing ones; the
    // parent test stops at the root. With ~/.config missing, the list holds
    // ~/.config/geracao-arquivos, then ~/.config.
    for (fs::path p = target; !p.empty() && !fs::exists(p, ec); p = p.parent_path()) {
        missing.push_back(p);
        if (p == p.parent_path()) break;
    }
    // Created outermost first; the first failure stops the rest, and the folder is still returned.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (!fs::create_directory(*it, ec) || ec) break;
        fs::permissions(*it, fs::perms::owner_all, ec);
    }
    return folder;
}

}  // namespace kel
