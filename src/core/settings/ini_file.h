#pragma once
// One INI settings file, read whole when opened and written whole on save.
// Section and key names match without regard to case; values are raw bytes,
// read with surrounding blanks removed. A missing or unreadable file reads
// as empty, so every key gives its default. Saving goes through a temporary
// file renamed over the old one: a crash never leaves half a settings file,
// and keys this program does not know are kept.

#include <memory>
#include <string>

#include "base/date_time.h"

namespace kel {

class IniFile {
public:
    explicit IniFile(std::string path);
    ~IniFile();
    IniFile(IniFile&&) noexcept;
    IniFile& operator=(IniFile&&) noexcept;

    const std::string& path() const { return path_; }
    bool hasKey(const std::string& section, const std::string& key) const;

    std::string readString(const std::string& section, const std::string& key, const std::string& fallback) const;
    // A value that is not a whole number reads as the fallback.
    int readInteger(const std::string& section, const std::string& key, int fallback) const;
    // Read as an integer: any number but 0 is true; not a number gives the fallback.
    bool readBool(const std::string& section, const std::string& key, bool fallback) const;
    // dd/mm/yyyy; a value that is not a valid date reads as the fallback.
    DateTime readDate(const std::string& section, const std::string& key, const DateTime& fallback) const;

    void writeString(const std::string& section, const std::string& key, const std::string& value);
    void writeInteger(const std::string& section, const std::string& key, int value);
    void writeBool(const std::string& section, const std::string& key, bool value);  // "1" / "0"
    void writeDate(const std::string& section, const std::string& key, const DateTime& value);

    // Writes the file atomically; throws std::runtime_error when it cannot.
    void save() const;

private:
    struct Data;
    std::string path_;
    std::unique_ptr<Data> data_;
};

// A date of the settings files: "5/3/2024", "05/03/2024"; two-digit years
// fall in 1950-2049.
std::optional<DateTime> ParseSettingsDate(const std::string& text);

}  // namespace kel
