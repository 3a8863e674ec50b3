#include "layouts/genexis/genexis_records.h"

#include <algorithm>

#include "base/text.h"
#include "layouts/shared/council_code.h"
#include "layouts/shared/fixed_width.h"

namespace kel {

namespace {

// A number read from the digits of a text, without a limit on its length:
// leading zeros go, "" and "000" are 0.
std::string_view WithoutLeadingZeros(std::string_view digits) {
    // "00120" gives "120"; "" and "000" both give "0", because find_first_not_of then returns
    // npos.
    const std::size_t first = digits.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view("0") : digits.substr(first);
}

}  // namespace

std::string GenexisHeaderLine(int kind, const DateTime& day) {
    std::string line = "H";
    switch (kind) {
    case kGenexisProductFile: line += "CADPROD   "; break;
    case kGenexisSalesFile: line += "VENDA001"; break;
    default: line += "POSESTOQ"; break;
    }
    // H, the kind tag, then the day as yyyymmdd.
    return line + DateYyyyMmDd(day);
}

std::string GenexisBranchLine(int kind, std::string_view branchCnpj, std::string_view manufacturerCnpj) {
    std::string line = "I";
    AppendBlanksUncut(line, branchCnpj, 18);
    if (kind == kGenexisStockFile) AppendBlanksUncut(line, manufacturerCnpj, 18);
    return line;
}

std::string GenexisProductLine(const GenexisProduct& p) {
    std::string line;
    line.reserve(287);
    line += 'V';
    AppendBlanks(line, p.manufacturerCnpj, 18);
    AppendBlanks(line, p.manufacturerName, 30);
    AppendBlanks(line, ZeroPadded(p.productId, 14), 14);
    line += '0';
    AppendBlanks(line, p.ean, 14);
    line += '1';
    AppendBlanks(line, p.description, 100);
    line.append(40, ' ');
    AppendBlanks(line, p.group, 30);
    AppendRecordText(line, p.status);
    // The purchase price is written as a count of cents, e.g. 12.30 becomes 1230.
    AppendNumber(line, p.purchasePrice.roundCents().cents(), 12);
    AppendBlanks(line, p.fiscalClass, 15);
    line += DateYyyyMmDd(p.registered);
    return line;
}

std::string GenexisSaleLine(const GenexisSale& s) {
    std::string line;
    line.reserve(139);
    line += 'V';
    AppendBlanksUncut(line, DigitsOnly(s.manufacturerCnpj), 18);
    line += '1';
    AppendBlanksUncut(line, s.branchCnpj, 18);
    AppendBlanksUncut(line, s.branchCep, 9);
    AppendNumber(line, s.quantity, 7);
    AppendBlanksUncut(line, s.ean, 14);
    // The amount is rounded to cents before it becomes cents, half away
    // from zero, as the program's own rounding does.
    AppendNumber(line, RoundDecimals(2, s.unitPrice * s.quantity).cents(), 12);
    line += DateYyyyMmDd(s.day);
    AppendNumber(line, s.saleNumber, 8);
    line.append(13, ' ');
    line += "00000000";
    // The council kind becomes the single digit character of its CouncilCode.
    line += static_cast<char>('0' + CouncilCode(s.councilKind));
    // A council number "CRM 00123" keeps "00123", drops to "123", and is written "00000123".
    AppendZerosUncut(line, WithoutLeadingZeros(DigitsOnly(s.councilNumber)), 8);
    AppendRecordText(line, s.prescriberState);
    AppendBlanksUncut(line, DigitsOnly(s.prescriberCep), 9);
    return line;
}

std::string GenexisStockLine(std::string_view ean, std::int32_t stock) {
    std::string line = "E";
    AppendBlanksUncut(line, ean, 14);
    // A negative stock is written as 0.
    AppendNumber(line, std::max<std::int32_t>(stock, 0), 7);
    return line;
}

void GenexisHeaders::writeHeaders(LayoutFileSet& files, const std::string& /*name*/, const std::string& cnpj,
                                  const std::string& /*which*/, const DateTime& day) {
    WriteLayoutLine(files.productFile, GenexisHeaderLine(kGenexisProductFile, day));
    WriteLayoutLine(files.productFile, GenexisBranchLine(kGenexisProductFile, cnpj));
    WriteLayoutLine(files.salesFile, GenexisHeaderLine(kGenexisSalesFile, day));
    WriteLayoutLine(files.salesFile, GenexisBranchLine(kGenexisSalesFile, cnpj));
    WriteLayoutLine(files.stockFile, GenexisHeaderLine(kGenexisStockFile, day));
}

void GenexisHeaders::writeTrailers(LayoutFileSet& files) {
    WriteLayoutText(files.stockFile, "T");
    WriteLayoutText(files.productFile, "T");
    WriteLayoutText(files.salesFile, "T");
}

}  // namespace kel
