// A settings file can hold anything a text editor or a crash left in it.
// Reading it never fails, values come back without surrounding blanks, and
// a file saved and opened again reads the same for every key, a value just
// written among them.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "base/date_time.h"
#include "base/text.h"
#include "check.h"
#include "settings/ini_file.h"

namespace {

// Keys the program reads, so the fuzzer meets them in its seeds and
// comparisons.
const std::pair<const char*, const char*> kKeys[] = {
    {"ip", "local"},           {"ip", "database"},       {"exportacao", "destino"},
    {"exportacao", "perfil"},  {"exportacao", "delivery"}, {"close", "data_ult_envio"},
    {"close", "ftp_senha"},    {"CLOSE", "ftp_usuario"}, {"ims", "codigo"},
    {"FilialMatriz", "CodFisica"}, {"", ""},              {"fuzz", "valor"},
};

const std::string& scratchFolder() {
    // Never destroyed, so the clean-up at exit can still read it.
    static const std::string* folder = [] {
        // Saving syncs the file to disk; in memory that costs nothing and
        // the fuzzer runs ten times faster.
        std::string pattern = (::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/kel-fuzz-ini.XXXXXX");
        if (!::mkdtemp(pattern.data())) std::abort();
        std::atexit([] {
            std::remove((scratchFolder() + "/geracao.ini").c_str());
            ::rmdir(scratchFolder().c_str());
        });
        return new std::string(pattern);
    }();
    return *folder;
}

void writeFile(const std::string& path, std::string_view bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

bool isBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string path = scratchFolder() + "/geracao.ini";
    writeFile(path, bytes);

    kel::IniFile ini(path);
    const kel::DateTime fallbackDate = kel::DateTime::fromDate(2001, 2, 3);
    for (const auto& [section, key] : kKeys) {
        const std::string value = ini.readString(section, key, "?");
        FUZZ_CHECK(value.empty() || (!isBlank(value.front()) && !isBlank(value.back())));
        FUZZ_CHECK(ini.hasKey(section, key) || value == "?");
        const int number = ini.readInteger(section, key, -7);
        FUZZ_CHECK(ini.readBool(section, key, true) == (number != 0));
        ini.readDate(section, key, fallbackDate);
    }

    // A value written by the program: one line, the last input line's bytes.
    std::string written(bytes.substr(bytes.find_last_of("\r\n") + 1));
    for (char& c : written)
        if (c == '\0') c = ' ';
    ini.writeString("fuzz", "valor", written);
    ini.writeDate("fuzz", "data", fallbackDate);

    // Save over the file, open it again, and compare.
    ini.save();
    kel::IniFile reread(path);
    for (const auto& [section, key] : kKeys) {
        FUZZ_CHECK(reread.hasKey(section, key) == ini.hasKey(section, key));
        FUZZ_CHECK(reread.readString(section, key, "?") == ini.readString(section, key, "?"));
    }
    FUZZ_CHECK(reread.readString("fuzz", "valor", "?") == kel::Trim(written));
    FUZZ_CHECK(reread.readDate("fuzz", "data", kel::DateTime()) == fallbackDate);
    return 0;
}
