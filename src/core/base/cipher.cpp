#include "base/cipher.h"

#include <random>

#include "base/encoding.h"
#include "base/errors.h"

namespace kel {
namespace {

using namespace literals;

class KeyCursor {
public:
    explicit KeyCursor(std::string_view key) : key_(key) {}
    unsigned next() {
        if (key_.empty()) return 0;
        pos_ = pos_ < key_.size() ? pos_ + 1 : 1;
        return static_cast<unsigned char>(key_[pos_ - 1]);
    }

private:
    std::string_view key_;
    std::size_t pos_ = 0;
};

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// One pair of the enciphered text. A pair cut short by the end of the text
// is read as far as it goes; nothing at all, or a non-hexadecimal digit, is no
// number.
unsigned readPair(std::string_view text, std::size_t pos) {
    std::string_view pair = pos < text.size() ? text.substr(pos, 2) : std::string_view{};
    bool ok = !pair.empty();
    unsigned value = 0;
    for (char c : pair) {
        int v = hexValue(c);
        if (v < 0) { ok = false; break; }
        value = value * 16 + static_cast<unsigned>(v);
    }
    if (!ok) throw ConversionError("'$"_w + std::string(pair) + "' não é um valor inteiro válido"_w);
    return value;
}

void appendHex(std::string& out, unsigned value) {
    static const char* digits = "0123456789ABCDEF";
    out.push_back(digits[(value >> 4) & 0xF]);
    out.push_back(digits[value & 0xF]);
}

}  // namespace

std::string EncipherWithStart(std::string_view text, std::string_view key, unsigned start) {
    KeyCursor cursor(key);
    std::string out;
    unsigned prev = start & 0xFF;
    appendHex(out, prev);
    for (unsigned char c : text) {
        // The sum is taken modulo 255, except for a 255 after a 255: reduced,
        // it would come back as 0. Unreduced it deciphers to 255 again.
        unsigned v = (c == 255 && prev == 255) ? 255 : (c + prev) % 255;
        v ^= cursor.next();
        appendHex(out, v);
        prev = v;
    }
    return out;
}

std::string CipherText(std::string_view direction, std::string_view text, std::string_view key) {
    if (direction == "E") {
        std::random_device seed;
        std::mt19937 rng(seed());
        return EncipherWithStart(text, key, std::uniform_int_distribution<unsigned>(0, 255)(rng));
    }
    std::string out;
    if (direction == "D") {
        KeyCursor cursor(key);
        unsigned prev = readPair(text, 0);
        std::size_t i = 3;  // 1-based position of the next pair
        do {
            unsigned c = readPair(text, i - 1);
            unsigned d = c ^ cursor.next();
            unsigned plain = prev < d ? d - prev : d + 255 - prev;
            out.push_back(static_cast<char>(plain));
            prev = c;
            i += 2;
        } while (i < text.size());
    }
    return out;
}

}  // namespace kel
