#pragma once
// One output text file of a run: Windows-1252 bytes, lines ended by CR LF,
// written through a large buffer. Errors throw std::runtime_error with the
// system's reason, for the exporter's error guard to handle.

#include <cstdio>
#include <vector>
#include <string>

namespace kel {

class ExportFile {
public:
    ExportFile() = default;
    ~ExportFile();
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;

    // Creates (or empties) the file. Throws when it cannot.
    void create(const std::string& path);
    void writeLine(const std::string& line);    // line + CR LF
    // Flushes and closes; throws when the data could not be written.
    void close();
    // Closes without reporting anything (error paths).
    void abandon();
    bool isOpen() const { return file_ != nullptr; }
    const std::string& path() const { return path_; }

private:
    [[noreturn]] void fail(const char* what);

    std::FILE* file_ = nullptr;
    std::string path_;
};

// Deletes a file if it exists; true when it is gone afterwards.
bool DeleteFileIfExists(const std::string& path);
bool FileExists(const std::string& path);

// Writes text lines, each followed by CR LF, replacing the file. Throws
// std::runtime_error when the file cannot be written.
void SaveLinesCrLf(const std::string& path, const std::vector<std::string>& lines);

}  // namespace kel
