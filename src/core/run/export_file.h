#pragma once
// One output text file of a run: Windows-1252 bytes, lines ended by CR LF,
// written through a large buffer. Errors throw std::runtime_error with the
// system's reason, for the exporter's error guard to handle.
//
// Every export file is written under a hidden temporary name in its own
// folder and takes its final name only when close() succeeds, so a failed,
// interrupted or killed run never leaves a partial file under a name a
// collector picks up, and never destroys the complete file of an earlier run
// before the new one is whole.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>
#include <string>
#include <string_view>

namespace kel {

class ExportFile {
public:
    ExportFile() = default;
    ~ExportFile();
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;

    // Starts the file that will be `path`. Throws when it cannot.
    void create(const std::string& path);
    void writeLine(const std::string& line);    // line + CR LF
    // Text without a line end (a layout whose last record has none).
    void write(std::string_view text);
    // Flushes, syncs and gives the file its final name (replacing a file of
    // that name); throws when the data could not be written, and then
    // nothing is left under either name. The wait for the disk can take a
    // good part of a second on a large file: with `whileSyncing` it runs
    // on a thread of its own and whileSyncing is called every few
    // milliseconds until it ends (an exception from it ends the close as a
    // failure, once the wait is over).
    void close(const std::function<void()>& whileSyncing = {});
    // close() in two steps, for files that must appear together: finish()
    // flushes, syncs and closes the data under the temporary name (throws
    // as close() does); publish() then gives it the final name.
    void finish(const std::function<void()>& whileSyncing = {});
    void publish();
    // Drops the unfinished file (error paths), finished but unpublished
    // data included; an earlier file of the final name is untouched.
    void abandon();
    bool isOpen() const { return file_ != nullptr; }
    // The final name.
    const std::string& path() const { return path_; }
    // Where the lines go until close().
    const std::string& temporaryPath() const { return temporary_; }

private:
    [[noreturn]] void fail(const char* what);

    std::FILE* file_ = nullptr;
    bool finished_ = false;  // data complete under the temporary name
    std::uint64_t written_ = 0;
    std::uint64_t handedToDisk_ = 0;
    std::string path_;
    std::string temporary_;
};

// The hidden name a file is written under until it is complete: ".NAME.part"
// in the same folder.
std::string TemporaryPathFor(const std::string& path);

// Deletes a file if it exists; true when it is gone afterwards.
bool DeleteFileIfExists(const std::string& path);
bool FileExists(const std::string& path);

// Writes text lines, each followed by CR LF, replacing the file only once
// all are written. Throws std::runtime_error when the file cannot be written.
void SaveLinesCrLf(const std::string& path, const std::vector<std::string>& lines);

}  // namespace kel
