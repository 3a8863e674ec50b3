#pragma once
// Where the program lives on this machine. Paths inside the program are
// Windows-1252 text like every other text (they appear in messages); they
// become the file system's UTF-8 names only through FsPath.

#include <filesystem>
#include <string>
#include <string_view>

namespace kel {

// The file system path of a Windows-1252 path text.
std::filesystem::path FsPath(std::string_view path);
// The Windows-1252 text of a file system path.
std::string PathText(const std::filesystem::path& path);

// Full path of the running executable.
std::string ExecutablePath();
// Folder of the running executable, ending in "/".
std::string ExecutableFolder();
// The user's home folder, ending in "/" (the fallback destination).
std::string HomeFolder();
// The folder with a trailing "/" added when it has none.
std::string WithTrailingSlash(std::string folder);

// The four-part version of this build, e.g. "1.0.0.0".
std::string ProgramVersion();
// The version record of a file: this build's version for an empty name (the
// running executable); other files carry no version record here, which gives
// an empty text.
std::string FileVersionText(const std::string& fileName = {});

}  // namespace kel
