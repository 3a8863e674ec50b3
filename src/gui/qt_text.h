#pragma once
// The program's text is Windows-1252; Qt's is UTF-16. These are the only
// crossings.

#include <QString>
#include <string>
#include <string_view>

#include "base/encoding.h"

namespace kel::gui {

inline QString toQt(std::string_view cp1252) {
    QString out;
    out.reserve(static_cast<qsizetype>(cp1252.size()));
    for (unsigned char c : cp1252) out.append(QChar(static_cast<char16_t>(cp1252ToCodePoint(c))));
    return out;
}

inline std::string fromQt(const QString& text) { return utf8ToCp1252(text.toStdString()); }

// A UTF-8 source literal for a widget.
inline QString ui(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace kel::gui
