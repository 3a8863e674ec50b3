/*
 * Finds the running program, its folder and the user's home folder, and reports the program's
 * version. Folders come back ending in '/'. ExecutableFolder and FileVersionText both go through
 * ExecutablePath, which reads the /proc/self/exe link.
 */
#include "app/platform.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#ifndef KEL_VERSION
#define KEL_VERSION "0.0.0.0"
#endif

namespace kel {

std::string ExecutablePath() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    // If the link cannot be read, the result is an empty text, not an error, and callers take that
    // to mean the path is unknown.
    return ec ? std::string{} : p.string();
}

std::string ExecutableFolder() {
    std::string exe = ExecutablePath();
    // With no executable path, the current folder is used instead.
    if (exe.empty()) return "./";
    return WithTrailingSlash(std::filesystem::path(exe).parent_path().string());
}

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return WithTrailingSlash(home);
    // An unset or empty HOME falls through to the password entry of the real user id, and after
    // that to the root folder.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return WithTrailingSlash(pw->pw_dir);
    return "/";
}

std::string WithTrailingSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder.push_back('/');
    return folder;
}

std::string ProgramVersion() { return KEL_VERSION; }

std::string FileVersionText(const std::string& fileName) {
    // Only the program itself has a known version, and an empty name counts as the program. Any
    // other file gets empty text.
    if (fileName.empty() || fileName == ExecutablePath()) return ProgramVersion();
    return {};
}

}  // namespace kel
