// Dates and amounts come from the server, the settings files and the user.
// A text either reads as a valid value or is refused; what reads formats
// back to the same day, and an amount's plain text reads back to itself.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/date_time.h"
#include "base/money.h"
#include "check.h"
#include "layouts/shared/fixed_width.h"
#include "settings/ini_file.h"

namespace {

void checkDate(const kel::DateTime& d) {
    FUZZ_CHECK(d.secondsOfDay() >= 0 && d.secondsOfDay() < 86400);
    FUZZ_CHECK(d.month() >= 1 && d.month() <= 12);
    FUZZ_CHECK(d.day() >= 1 && d.day() <= 31);
    FUZZ_CHECK(kel::DateTime::fromDate(d.year(), d.month(), d.day()) == d.date());
    const std::string sql = d.toSqlLiteral();
    if (d.year() >= 1 && d.year() <= 9999) {
        FUZZ_CHECK(sql.size() == 19);
        FUZZ_CHECK(kel::DateTime::parseIso(sql) == d);
        FUZZ_CHECK(kel::DateDdMmYyyy(d).size() == 8);
        FUZZ_CHECK(kel::DateTime::parseBrazilian(kel::FormatDateText("dd/mm/yyyy hh:nn:ss", d)) == d);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);

    if (auto d = kel::DateTime::parseIso(text)) checkDate(*d);
    if (auto d = kel::DateTime::parseBrazilian(text)) checkDate(*d);
    if (auto d = kel::ParseSettingsDate(std::string(text))) checkDate(*d);

    if (auto m = kel::Money::parse(text)) {
        const std::string plain = m->toPlainText();
        FUZZ_CHECK(kel::Money::parse(plain) == *m);
        const kel::Money cents = m->roundCents();
        FUZZ_CHECK(cents.units() % 100 == 0);
        const std::string centsText = kel::CentsText(*m);
        FUZZ_CHECK(centsText.size() >= 3);
        FUZZ_CHECK(centsText.find_first_not_of("-0123456789") == std::string::npos);
    }
    return 0;
}
