/*
 * Converts between the program's Windows-1252 path texts and file system paths, and finds the
 * executable, its folder and the home folder through /proc/self/exe, HOME and the password
 * database.
 */
#include "platform/platform.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "base/encoding.h"

#ifndef KEL_VERSION
#define KEL_VERSION "0.0.0.0"
#endif

namespace kel {

std::filesystem::path FsPath(std::string_view path) { return std::filesystem::path(cp1252ToUtf8(path)); }

std::string PathText(const std::filesystem::path& path) { return utf8ToCp1252(path.string()); }

std::string ExecutablePath() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string{} : PathText(p);
}

std::string ExecutableFolder() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "./";
    return WithTrailingSlash(PathText(p.parent_path()));
}

std::string HomeFolder() {
    // HOME wins when set and not empty; otherwise the password entry of the real user is used, and
    // "/" when neither gives a folder.
    if (const char* home = std::getenv("HOME"); home && *home) return WithTrailingSlash(utf8ToCp1252(home));
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return WithTrailingSlash(utf8ToCp1252(pw->pw_dir));
    return "/";
}

std::string WithTrailingSlash(std::string folder) {
    // An empty text becomes "/", the root folder.
    if (folder.empty() || folder.back() != '/') folder.push_back('/');
    return folder;
}

std::string ProgramVersion() { return KEL_VERSION; }

std::string FileVersionText(const std::string& fileName) {
    // The name is compared as text with ExecutablePath, so another spelling of the same executable
    // gives an empty result.
    if (fileName.empty() || fileName == ExecutablePath()) return ProgramVersion();
    return {};
}

}  // namespace kel
