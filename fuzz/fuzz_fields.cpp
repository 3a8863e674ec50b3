// The field routines every record is written with, fed any ERP value: a
// cut field has exactly the asked width, no field carries a line break, and
// the document masks and the CNPJ check keep their shape on any text.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/cnpj.h"
#include "base/text.h"
#include "check.h"
#include "layouts/shared/fixed_width.h"
#include "layouts/tivit/tivit_records.h"

namespace {

bool noLineBreak(std::string_view s) { return s.find_first_of("\r\n") == std::string_view::npos; }

bool allDigits(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::size_t digitCount(std::string_view s) {
    return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::size_t width = data[0] % 64;
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    // Cut fields: exactly `width`, whatever the text.
    for (int kind = 0; kind < 3; ++kind) {
        std::string line = "X";
        if (kind == 0) kel::AppendZeros(line, text, width);
        if (kind == 1) kel::AppendBlanks(line, text, width);
        if (kind == 2) kel::AppendFilled(line, text, '*', true, width);
        FUZZ_CHECK(line.size() == 1 + width);
        FUZZ_CHECK(line[0] == 'X');
        FUZZ_CHECK(noLineBreak(line));
    }
    for (bool right : {false, true}) {
        const std::string padded = kel::PadText(text, '0', right, width);
        FUZZ_CHECK(padded.size() == width);
    }

    // Uncut fields: at least `width`, the whole text when longer.
    {
        std::string line;
        kel::AppendBlanksUncut(line, text, width);
        FUZZ_CHECK(line.size() == std::max(width, text.size()));
        FUZZ_CHECK(noLineBreak(line));
        line.clear();
        kel::AppendZerosUncut(line, text, width);
        FUZZ_CHECK(line.size() == std::max(width, text.size()));
        FUZZ_CHECK(noLineBreak(line));
    }

    // Digits.
    const std::string digits = kel::KeepDigits(text);
    FUZZ_CHECK(allDigits(digits) && digits.size() == digitCount(text));
    const std::string lastDigits = kel::DigitsOnly(text, width);
    FUZZ_CHECK(allDigits(lastDigits) && lastDigits.size() == std::min(width, digits.size()));
    FUZZ_CHECK(digits.ends_with(lastDigits));

    if (auto whole = kel::WholeNumberText(text)) {
        FUZZ_CHECK(!whole->empty());
        const std::string_view magnitude = std::string_view(*whole).substr((*whole)[0] == '-' ? 1 : 0);
        FUZZ_CHECK(!magnitude.empty() && allDigits(magnitude));
        FUZZ_CHECK(magnitude == "0" || magnitude[0] != '0');
        for (bool cut : {false, true}) {
            std::string line;
            kel::AppendDigits(line, *whole, width, cut);
            if (cut) FUZZ_CHECK(line.size() == width);
            else FUZZ_CHECK(line.size() >= width);
        }
    }
    if (auto n = kel::ParseInt64(text)) {
        for (bool cut : {false, true}) {
            std::string line;
            kel::AppendDigits(line, *n, width, cut);
            if (cut) FUZZ_CHECK(line.size() == width);
            else FUZZ_CHECK(line.size() >= width);
        }
        std::string line;
        kel::AppendNumber(line, *n, width);
        FUZZ_CHECK(line.size() >= width);
    }

    // Document masks: digits of the value only, separators in their places.
    const std::string cnpj = kel::CnpjMask(text);
    FUZZ_CHECK(cnpj.empty() == digits.empty());
    if (!cnpj.empty()) {
        FUZZ_CHECK(cnpj.size() <= 18);
        FUZZ_CHECK(kel::KeepDigits(cnpj) == digits.substr(0, 14));
        FUZZ_CHECK(noLineBreak(cnpj));
    }
    if (digits.size() >= 14) {
        FUZZ_CHECK(cnpj.size() == 18);
        FUZZ_CHECK(cnpj[2] == '.' && cnpj[6] == '.' && cnpj[10] == '/' && cnpj[15] == '-');
    }
    const std::string cpf = kel::CpfMask(text);
    FUZZ_CHECK(cpf.empty() == digits.empty());
    if (!cpf.empty()) {
        FUZZ_CHECK(cpf.size() >= 14);
        const std::size_t n = cpf.size();
        FUZZ_CHECK(cpf[n - 3] == '-' && cpf[n - 7] == '.' && cpf[n - 11] == '.');
        FUZZ_CHECK(kel::KeepDigits(cpf).size() >= 11);
    }
    const std::string buyer = kel::TivitBuyerDocument(text, size % 2 ? "J" : "F");
    FUZZ_CHECK(noLineBreak(buyer));
    const std::string identification = kel::TivitIdentification(text, text);
    FUZZ_CHECK(identification.size() >= 37 && noLineBreak(identification));
    std::string cepLine;
    kel::AppendTivitCep(cepLine, text);
    FUZZ_CHECK(cepLine.size() == 9 && cepLine[5] == '-');

    // The CNPJ check looks at the digits alone: punctuation never changes it.
    const bool valid = kel::IsValidCnpj(text);
    FUZZ_CHECK(valid == kel::IsValidCnpj(digits));
    if (valid) FUZZ_CHECK(digits.size() == 14 || digits.size() == 8);
    return 0;
}
