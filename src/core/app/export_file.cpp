/*
 * Writes export files: create opens the path in binary (converted from Windows-1252 to UTF-8 for
 * the file system) with a 1 MiB full buffer, writeLine adds the bytes and CR LF, and close flushes
 * and closes, reporting failure. Each failure throws std::runtime_error naming the path and the
 * system's reason. The destructor calls abandon, so a file left open on an error path is closed
 * silently.
 */
#include "app/export_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "app/encoding.h"
#include "app/platform.h"

namespace kel {

using namespace literals;

namespace {
constexpr std::size_t kBufferSize = 1 << 20;
}

ExportFile::~ExportFile() { abandon(); }

void ExportFile::fail(const char* what) {
    // errno is read first, before building the message could change it.
    std::string reason = std::strerror(errno);
    throw std::runtime_error(std::string(what) + " " + path_ + ": " + utf8ToCp1252(reason));
}

void ExportFile::create(const std::string& path) {
    // Calling create again closes the earlier file without reporting anything.
    abandon();
    path_ = path;
    file_ = std::fopen(cp1252ToUtf8(path).c_str(), "wb");
    if (!file_) fail("Não foi possível criar o arquivo"_w.c_str());
    std::setvbuf(file_, nullptr, _IOFBF, kBufferSize);
}

void ExportFile::writeLine(const std::string& line) {
    if (!file_) throw std::runtime_error("Arquivo não está aberto: "_w + path_);
    if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fwrite("\r\n", 1, 2, file_) != 2)
        fail("Erro ao gravar o arquivo");
}

void ExportFile::close() {
    if (!file_) return;
    std::FILE* f = file_;
    // file_ is cleared before the checks, so a throw below leaves the object closed and the
    // destructor does not close the stream again.
    file_ = nullptr;
    bool ok = std::fflush(f) == 0;
    int err = errno;
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        // Prefers the errno captured after fflush when it is nonzero, since fclose may overwrite
        // it.
        errno = err ? err : errno;
        fail("Erro ao gravar o arquivo");
    }
}

void ExportFile::abandon() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

bool DeleteFileIfExists(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove(FsPath(path), ec);
    // Also true when the file never existed; false only when it is still there afterwards.
    return !std::filesystem::exists(FsPath(path), ec);
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(FsPath(path), ec);
}

void SaveLinesCrLf(const std::string& path, const std::vector<std::string>& lines) {
    ExportFile file;
    file.create(path);
    for (const auto& line : lines) file.writeLine(line);
    file.close();
}

}  // namespace kel
