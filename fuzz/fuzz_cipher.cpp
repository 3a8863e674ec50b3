// The password decipher reads whatever a settings file holds: it either gives
// text or throws ConversionError, never anything else. Enciphering and
// deciphering with the same key give the password back.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/cipher.h"
#include "base/errors.h"
#include "check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const unsigned start = data[0];
    const std::size_t keyLength = data[1] % 16 < size - 2 ? data[1] % 16 : size - 2;
    std::string_view key(reinterpret_cast<const char*>(data + 2), keyLength);
    std::string_view text(reinterpret_cast<const char*>(data + 2 + keyLength), size - 2 - keyLength);

    // The raw bytes as an enciphered value, as a damaged settings file would give.
    try {
        std::string plain = kel::CipherText("D", text, key);
        FUZZ_CHECK(!plain.empty());
        FUZZ_CHECK(plain.size() <= text.size() / 2);
    } catch (const kel::ConversionError&) {
    }

    // A byte 0 has no cipher of its own (it comes back as 255); passwords
    // never hold one, and an empty password is never enciphered.
    if (text.empty() || text.find('\0') != std::string_view::npos) return 0;
    const std::string sealed = kel::EncipherWithStart(text, key, start);
    FUZZ_CHECK(sealed.size() == 2 * (text.size() + 1));
    for (char c : sealed) FUZZ_CHECK((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'));
    FUZZ_CHECK(kel::CipherText("D", sealed, key) == text);
    FUZZ_CHECK(kel::CipherText("D", kel::CipherText("E", text, key), key) == text);
    FUZZ_CHECK(kel::CipherText("X", text, key).empty());
    return 0;
}
