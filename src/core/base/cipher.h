#pragma once
// The reversible cipher of the passwords kept in the settings files: a random
// start byte, then each character chained to the previous output and mixed
// with a short key. Output is upper-case hexadecimal, two digits per byte.

#include <string>
#include <string_view>

namespace kel {

// Direction "E" enciphers, "D" deciphers (only those exact upper-case
// letters; any other direction gives an empty text). Deciphering a text
// shorter than three characters, or one with a pair that is not hexadecimal,
// throws ConversionError.
std::string CipherText(std::string_view direction, std::string_view text, std::string_view key);

// Enciphering with a chosen start byte (CipherText picks it at random).
std::string EncipherWithStart(std::string_view text, std::string_view key, unsigned start);

}  // namespace kel
