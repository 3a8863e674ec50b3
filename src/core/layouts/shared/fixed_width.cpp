#include "layouts/shared/fixed_width.h"

#include "app/date_time.h"
#include "app/money.h"
#include "app/text.h"

namespace kel {

std::string_view TrimmedView(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
    return text.substr(b, e - b);
}

void AppendRecordText(std::string& line, std::string_view text) {
    const std::size_t start = line.size();
    line.append(text);
    for (std::size_t i = start; i < line.size(); ++i)
        if (line[i] == '\r' || line[i] == '\n') line[i] = ' ';
}

void AppendFilled(std::string& line, std::string_view text, char fill, bool rightAlign, std::size_t width) {
    if (text.size() >= width) {
        AppendRecordText(line, rightAlign ? text.substr(text.size() - width) : text.substr(0, width));
    } else if (rightAlign) {
        line.append(width - text.size(), fill);
        AppendRecordText(line, text);
    } else {
        AppendRecordText(line, text);
        line.append(width - text.size(), fill);
    }
}

void AppendZeros(std::string& line, std::string_view text, std::size_t width) {
    AppendFilled(line, text, '0', true, width);
}

void AppendBlanks(std::string& line, std::string_view text, std::size_t width) {
    AppendFilled(line, text, ' ', false, width);
}

void AppendZerosUncut(std::string& line, std::string_view text, std::size_t width) {
    if (text.size() >= width) AppendRecordText(line, text);
    else AppendZeros(line, text, width);
}

void AppendBlanksUncut(std::string& line, std::string_view text, std::size_t width) {
    if (text.size() >= width) AppendRecordText(line, text);
    else AppendBlanks(line, text, width);
}

void AppendNumber(std::string& line, std::int64_t value, std::size_t width) {
    line += ZeroPadded(value, static_cast<int>(width));
}

std::string DigitsOnly(std::string_view text) { return KeepDigits(text); }

std::string DigitsOnly(std::string_view text, std::size_t width) {
    std::string digits = KeepDigits(text);
    if (digits.size() > width) digits.erase(0, digits.size() - width);
    return digits;
}

std::string CentsText(const Money& amount) { return std::to_string(amount.roundCents().cents()); }

std::string DateDdMmYyyy(const DateTime& value) { return FormatDateText("ddmmyyyy", value); }

std::string DateYyyyMmDd(const DateTime& value) { return FormatDateText("yyyymmdd", value); }

}  // namespace kel
