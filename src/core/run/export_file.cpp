#include "run/export_file.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <filesystem>
#include <future>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

#include "base/encoding.h"
#include "platform/platform.h"

namespace kel {

using namespace literals;

namespace {
constexpr std::size_t kBufferSize = 1 << 20;
// Written data is handed to the disk in steps of this size while the run
// goes on, so the wait for it at close() (which the window cannot breathe
// through) stays short however large the file.
constexpr std::uint64_t kWritebackStep = 8 << 20;

// fsync, 0 or the errno. With whileSyncing the wait runs on a thread and
// whileSyncing is called at its start and between slices of it; the descriptor is in use
// until the wait is over, so an exception from whileSyncing comes out only
// then.
int SyncToDisk(int fd, const std::function<void()>& whileSyncing) {
    auto sync = [fd] { return ::fsync(fd) == 0 ? 0 : errno; };
    if (!whileSyncing) return sync();
    std::future<int> done = std::async(std::launch::async, sync);
    std::exception_ptr interrupted;
    do {
        if (interrupted) continue;
        try {
            whileSyncing();
        } catch (...) {
            interrupted = std::current_exception();
        }
    } while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready);
    const int err = done.get();
    if (interrupted) std::rethrow_exception(interrupted);
    return err;
}
}

ExportFile::~ExportFile() { abandon(); }

void ExportFile::fail(const char* what) {
    std::string reason = std::strerror(errno);
    throw std::runtime_error(std::string(what) + " " + path_ + ": " + utf8ToCp1252(reason));
}

std::string TemporaryPathFor(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(0, nameStart) + "." + path.substr(nameStart) + ".part";
}

void ExportFile::create(const std::string& path) {
    abandon();
    finished_ = false;
    path_ = path;
    temporary_ = TemporaryPathFor(path);
    file_ = std::fopen(cp1252ToUtf8(temporary_).c_str(), "wb");
    if (!file_) fail("Não foi possível criar o arquivo"_w.c_str());
    std::setvbuf(file_, nullptr, _IOFBF, kBufferSize);
    written_ = 0;
    handedToDisk_ = 0;
}

void ExportFile::writeLine(const std::string& line) {
    if (!file_) throw std::runtime_error("Arquivo não está aberto: "_w + path_);
    if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fwrite("\r\n", 1, 2, file_) != 2)
        fail("Erro ao gravar o arquivo");
    written_ += line.size() + 2;
    if (written_ - handedToDisk_ >= kWritebackStep) {
        if (std::fflush(file_) != 0) fail("Erro ao gravar o arquivo");
        // Starts the writing without waiting for it; the fsync at close()
        // still makes sure of all of it.
        ::sync_file_range(fileno(file_), static_cast<off_t>(handedToDisk_),
                          static_cast<off_t>(written_ - handedToDisk_), SYNC_FILE_RANGE_WRITE);
        handedToDisk_ = written_;
    }
}

void ExportFile::write(std::string_view text) {
    if (!file_) throw std::runtime_error("Arquivo não está aberto: "_w + path_);
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) fail("Erro ao gravar o arquivo");
}

void ExportFile::close(const std::function<void()>& whileSyncing) {
    finish(whileSyncing);
    publish();
}

void ExportFile::finish(const std::function<void()>& whileSyncing) {
    if (!file_) return;
    std::FILE* f = file_;
    file_ = nullptr;
    // The error flag too: after a write that failed (a full disk) the stream
    // may have dropped the rest of its buffer, and a caller that carried on
    // past the failed line would otherwise publish a short file.
    bool ok = std::fflush(f) == 0 && !std::ferror(f);
    int err = ok ? 0 : (errno != 0 ? errno : EIO);
    std::exception_ptr interrupted;
    if (ok) {
        try {
            err = SyncToDisk(fileno(f), whileSyncing);
        } catch (...) {
            interrupted = std::current_exception();
        }
        ok = err == 0 && !interrupted;
    }
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        if (err) errno = err;
        err = errno;
        std::remove(cp1252ToUtf8(temporary_).c_str());
        if (interrupted) std::rethrow_exception(interrupted);
        errno = err;
        fail("Erro ao gravar o arquivo");
    }
    finished_ = true;
}

void ExportFile::publish() {
    if (!finished_) return;
    finished_ = false;
    std::error_code ec;
    std::filesystem::rename(FsPath(temporary_), FsPath(path_), ec);
    if (ec) {
        std::remove(cp1252ToUtf8(temporary_).c_str());
        errno = ec.value();
        fail("Erro ao gravar o arquivo");
    }
}

void ExportFile::abandon() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
        std::remove(cp1252ToUtf8(temporary_).c_str());
    } else if (finished_) {
        finished_ = false;
        std::remove(cp1252ToUtf8(temporary_).c_str());
    }
}

bool DeleteFileIfExists(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove(FsPath(path), ec);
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
