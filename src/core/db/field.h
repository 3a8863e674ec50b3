#pragma once
// One value of a result row, as the server sent it (text protocol), with the
// readings the exporters rely on. A reading that cannot be done throws
// ConversionError.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/date_time.h"
#include "base/money.h"

namespace kel::db {

enum class ColumnType { Integer, Decimal, Float, Date, DateTime, Time, Text, Other };

class Field {
public:
    Field(std::string_view name, std::string_view value, bool isNull, ColumnType type)
        : name_(name), value_(value), null_(isNull), type_(type) {}

    bool isNull() const { return null_; }
    // The bytes as sent (empty for NULL).
    std::string_view raw() const { return value_; }
    ColumnType type() const { return type_; }
    std::string_view name() const { return name_; }

    // Integers in decimal; decimals without trailing zeros and with the
    // Brazilian decimal comma; dates as dd/mm/yyyy [hh:nn:ss]; NULL as empty.
    std::string asString() const;
    // asString() without a copy where the text is the value as sent (texts
    // and whole numbers); other types are written into `scratch`.
    std::string_view text(std::string& scratch) const {
        if (null_) return {};
        if (type_ == ColumnType::Integer || type_ == ColumnType::Text || type_ == ColumnType::Other) return value_;
        scratch = asString();
        return scratch;
    }
    // NULL reads as 0; a text must be a whole number; a decimal rounds.
    std::int32_t asInteger() const;
    std::int64_t asInt64() const;
    double asFloat() const;
    Money asMoney() const;
    // NULL and zero dates read as the zero date (30/12/1899).
    DateTime asDateTime() const;

private:
    [[noreturn]] void fail(const char* what) const;

    std::string_view name_;
    std::string_view value_;
    bool null_;
    ColumnType type_;
};

}  // namespace kel::db
