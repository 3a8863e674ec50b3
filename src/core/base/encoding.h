#pragma once
// All text inside the program is Windows-1252 bytes, as the ERP database and
// the export files hold it. Conversion happens only at the edges: source
// literals (UTF-8), the terminal and the Qt widgets.

#include <string>
#include <string_view>

namespace kel {

// Unicode code point of one Windows-1252 byte. The five bytes the code page
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control of the
// same value, so no byte is ever lost on a round trip.
char32_t cp1252ToCodePoint(unsigned char byte);

std::string cp1252ToUtf8(std::string_view text);

// Characters outside Windows-1252 become '?'.
std::string utf8ToCp1252(std::string_view text);

namespace literals {
// "Atenção"_w : a UTF-8 source literal as Windows-1252 bytes.
inline std::string operator""_w(const char* text, std::size_t size) {
    return utf8ToCp1252(std::string_view(text, size));
}
}  // namespace literals

}  // namespace kel
