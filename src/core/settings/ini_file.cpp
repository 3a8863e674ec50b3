/*
 * Settings file access through SimpleIni, which is kept behind IniFile::Data. The constructor
 * loads the whole file once, and a missing or unreadable file gives an empty set. Reads trim the
 * value and fall back when the key is absent or the value does not parse. Writes change only the
 * copy in memory until save() writes it all back with CR LF line ends, through a temporary file
 * that replaces the target.
 */
#include "settings/ini_file.h"

#define SI_NO_CONVERSION
#include <SimpleIni.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "base/encoding.h"
#include "platform/platform.h"
#include "base/text.h"

namespace kel {

using namespace literals;

struct IniFile::Data {
    // Bytes are kept as they are rather than read as UTF-8, a repeated key keeps one value, and
    // values are single lines.
    CSimpleIniA ini{false, false, false};
};

IniFile::IniFile(std::string path) : path_(std::move(path)), data_(std::make_unique<Data>()) {
    // Keys and values are saved with no spaces around "=".
    data_->ini.SetSpaces(false);
    std::ifstream in(FsPath(path_), std::ios::binary);
    // A missing file leaves the set empty; save() will create the file.
    if (!in) return;
    std::stringstream buffer;
    buffer << in.rdbuf();
    data_->ini.LoadData(buffer.str());
}

IniFile::~IniFile() = default;
IniFile::IniFile(IniFile&&) noexcept = default;
IniFile& IniFile::operator=(IniFile&&) noexcept = default;

bool IniFile::hasKey(const std::string& section, const std::string& key) const {
    return data_->ini.GetValue(section.c_str(), key.c_str(), nullptr) != nullptr;
}

std::string IniFile::readString(const std::string& section, const std::string& key,
                                const std::string& fallback) const {
    const char* v = data_->ini.GetValue(section.c_str(), key.c_str(), nullptr);
    // A key that is present with a blank value gives "" after trimming, not the fallback.
    return v ? Trim(v) : fallback;
}

int IniFile::readInteger(const std::string& section, const std::string& key, int fallback) const {
    const char* v = data_->ini.GetValue(section.c_str(), key.c_str(), nullptr);
    // A present value that is not a number gives the fallback; "abc" with fallback 3 gives 3.
    return v ? ParseInt32Or(Trim(v), fallback) : fallback;
}

bool IniFile::readBool(const std::string& section, const std::string& key, bool fallback) const {
    // Any nonzero integer reads as true; a value that is not a number gives the bool fallback.
    return readInteger(section, key, fallback ? 1 : 0) != 0;
}

DateTime IniFile::readDate(const std::string& section, const std::string& key, const DateTime& fallback) const {
    const char* v = data_->ini.GetValue(section.c_str(), key.c_str(), nullptr);
    if (!v) return fallback;
    return ParseSettingsDate(Trim(v)).value_or(fallback);
}

void IniFile::writeString(const std::string& section, const std::string& key, const std::string& value) {
    data_->ini.SetValue(section.c_str(), key.c_str(), value.c_str());
}

void IniFile::writeInteger(const std::string& section, const std::string& key, int value) {
    writeString(section, key, std::to_string(value));
}

void IniFile::writeBool(const std::string& section, const std::string& key, bool value) {
    writeString(section, key, value ? "1" : "0");
}

void IniFile::writeDate(const std::string& section, const std::string& key, const DateTime& value) {
    // Written day first, the order ParseSettingsDate expects.
    writeString(section, key, FormatDateText("dd/mm/yyyy", value));
}

void IniFile::save() const {
    std::string content;
    data_->ini.Save(content);
    // Line ends as the settings files always had them.
    std::string crlf;
    // The reserve allows one added CR per 16 bytes; this is only an estimate, and the string grows
    // further when needed.
    crlf.reserve(content.size() + content.size() / 16);
    for (std::size_t i = 0; i < content.size(); ++i) {
        // An LF that already follows a CR is left alone, so CR LF is never doubled.
        if (content[i] == '\n' && (i == 0 || content[i - 1] != '\r')) crlf.push_back('\r');
        crlf.push_back(content[i]);
    }
    // The temporary file sits beside the target and carries the process id, so the final rename
    // stays in the same folder and two processes do not share a temporary file.
    std::string tmp = cp1252ToUtf8(path_) + ".tmp" + std::to_string(::getpid());
    std::string target = cp1252ToUtf8(path_);
    auto fail = [&](const std::string& what) {
        std::remove(tmp.c_str());
        throw std::runtime_error("Não foi possível gravar o arquivo "_w + path_ + ": " + what);
    };
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) fail(std::strerror(errno));
    bool ok = std::fwrite(crlf.data(), 1, crlf.size(), f) == crlf.size();
    // Flush, sync and close all run even after an earlier step fails. errno is kept before fclose,
    // so the reason reported is the one from the write or sync.
    ok = std::fflush(f) == 0 && ok;
    ok = ::fsync(::fileno(f)) == 0 && ok;
    int err = errno;
    ok = std::fclose(f) == 0 && ok;
    if (!ok) fail(std::strerror(err));
    // The target is replaced only by a complete, synced file; on any failure the temporary file is
    // removed and the old file stays as it was.
    if (std::rename(tmp.c_str(), target.c_str()) != 0) fail(std::strerror(errno));
}

std::optional<DateTime> ParseSettingsDate(const std::string& text) {
    // Digits are gathered into day, month and year around at most two slashes; any other
    // character, or more than 4 digits in a part, refuses the text.
    int parts[3] = {0, 0, 0};
    int lengths[3] = {0, 0, 0};
    int n = 0;
    for (char c : text) {
        if (c == '/') {
            if (++n > 2) return std::nullopt;
        } else if (c >= '0' && c <= '9') {
            if (++lengths[n] > 4) return std::nullopt;
            parts[n] = parts[n] * 10 + (c - '0');
        } else {
            return std::nullopt;
        }
    }
    if (n != 2 || lengths[0] == 0 || lengths[1] == 0 || lengths[2] == 0) return std::nullopt;
    // Day and month take one or two digits and the year takes up to two or exactly four. For
    // example, "5/3/24" gives 2024-03-05, "5/3/99" gives 1999-03-05, and "5/3/024" is refused.
    if (lengths[0] > 2 || lengths[1] > 2 || lengths[2] == 3) return std::nullopt;
    int year = parts[2];
    if (lengths[2] <= 2) year += year < 50 ? 2000 : 1900;
    std::string iso = ZeroPadded(year, 4) + "-" + ZeroPadded(parts[1], 2) + "-" + ZeroPadded(parts[0], 2);
    // Whether the day fits the month is left to DateTime::parseIso, and a zero date counts as no
    // date.
    auto d = DateTime::parseIso(iso);
    if (!d || d->isZero()) return std::nullopt;
    return d;
}

}  // namespace kel
