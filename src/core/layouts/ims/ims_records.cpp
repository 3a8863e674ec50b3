/*
 * Builds the fixed-width IMS lines and writes them, one per call, through ImsRecords. kindTexts
 * gives each file kind its header and trailer type characters, closing tags and filler widths. The
 * pure line builders append each field at its width with the shared fixed-width helpers.
 * ImsRecords passes each line to WriteLayoutLine and keeps the counters. A header sets its kind's
 * count to 1, each record adds one after its write, and a trailer adds one before building its
 * line, so the trailer reports all the file's lines, itself included.
 */
#include "layouts/ims/ims_records.h"

#include <stdexcept>

#include "base/errors.h"
#include "run/export_file.h"
#include "base/text.h"
#include "db/field.h"
#include "layouts/shared/fixed_width.h"
#include "layouts/shared/layout_files.h"

namespace kel {

namespace {

struct KindTexts {
    char headerType;
    char trailerType;
    const char* headerTag;
    const char* trailerTag;
    std::size_t headerFiller;
    std::size_t trailerFiller;
};

// Only the four kinds have texts; any other number throws invalid_argument, so the header and
// trailer builders refuse it before building anything.
const KindTexts& kindTexts(int kind) {
    // Customers and purchases share the type characters '1' and '3'; only their tags tell them
    // apart.
    static const KindTexts customers{'1', '3', "imsbrcli1", "imsbrcli3", 271, 332};
    static const KindTexts products{'7', '9', "imsbrpro7", "imsbrpro9", 118, 179};
    static const KindTexts sales{'4', '6', "imsbrven4", "imsbrven6", 3, 0};
    static const KindTexts purchases{'1', '3', "imsbrcmp1", "imsbrcmp3", 17, 44};
    switch (kind) {
    case kImsCustomers: return customers;
    case kImsProducts: return products;
    case kImsSales: return sales;
    case kImsPurchases: return purchases;
    default: throw std::invalid_argument("IMS file kind " + std::to_string(kind));
    }
}

// The store code: blanks on the right to 4, a longer code kept whole.
void appendStoreCode(std::string& line, std::string_view storeCode) { AppendBlanksUncut(line, storeCode, 4); }

// Upper-cased text field: only a-z change, accented letters stay small until
// StripAccents takes their accent away.
void appendUpper(std::string& line, std::string_view text, std::size_t width) {
    // Cut to the width before upper-casing, then blank-padded to it.
    AppendBlanks(line, UpperAscii(FirstChars(text, width)), width);
}

// A customer code of the party and sales records: the prefix digit of
// prescribers ("9") and companies ("8") takes the first of 14 positions.
void appendPartyCode(std::string& line, int kind, std::string_view code) {
    // Always 14 positions: "9" or "8" plus 13 digits for prescribers and companies, 14 digits for
    // every other kind.
    if (kind == kPartyPrescriber) {
        line += '9';
        AppendDigits(line, code, 13, true);
    } else if (kind == kPartyCompany) {
        line += '8';
        AppendDigits(line, code, 13, true);
    } else {
        AppendDigits(line, code, 14, true);
    }
}

}  // namespace

std::string RequireWholeNumber(std::string_view text, const char* what) {
    // Returns the whole-number text as WholeNumberText gives it; a refusal throws ConversionError
    // quoting the text and naming `what`.
    if (auto n = WholeNumberText(text)) return *n;
    throw ConversionError(std::string("'") + std::string(text) + "' is not a valid " + what);
}

std::string WholeNumberOf(const db::Field& field) {
    // A NULL column reads as "0" instead of failing.
    if (field.isNull()) return "0";
    std::string_view raw = field.raw();
    // Decimal and float columns may carry only a fraction of zeros: "12.000" becomes "12", while
    // "12.50" throws. Other column types go to RequireWholeNumber as read.
    if (field.type() == db::ColumnType::Decimal || field.type() == db::ColumnType::Float) {
        const std::size_t dot = raw.find('.');
        if (dot != std::string_view::npos) {
            for (char c : raw.substr(dot + 1))
                if (c != '0') throw ConversionError("'" + std::string(raw) + "' is not a whole number");
            raw = raw.substr(0, dot);
        }
    }
    return RequireWholeNumber(raw, "whole number");
}

std::string ImsHeaderLine(int kind, std::string_view storeCode, std::string_view name, const DateTime& firstDay,
                          const DateTime& lastDay, std::string_view cnpj, const DateTime& today) {
    const KindTexts& k = kindTexts(kind);
    std::string line;
    line.reserve(360);
    line += k.headerType;
    // The second character is 'C' for purchases and '0' for the other kinds.
    line += kind == kImsPurchases ? 'C' : '0';
    appendStoreCode(line, storeCode);
    // The sales header has no name or CNPJ field.
    if (kind != kImsSales) {
        AppendBlanks(line, name, 30);
        AppendBlanks(line, cnpj, 14);
    }
    // First day, last day, then the day given to ImsRecords as today.
    line += DateDdMmYyyy(firstDay);
    line += DateDdMmYyyy(lastDay);
    line += DateDdMmYyyy(today);
    // 'D' for sales, '1' for the other kinds.
    line += kind == kImsSales ? 'D' : '1';
    line.append(k.headerFiller, ' ');
    line += k.headerTag;
    return line;
}

std::string ImsTrailerLine(int kind, std::string_view storeCode, const ImsCounters& c) {
    const KindTexts& k = kindTexts(kind);
    std::string line;
    line.reserve(360);
    line += k.trailerType;
    line += '0';
    appendStoreCode(line, storeCode);
    // kindTexts has already thrown for any kind outside the four, so the last branch is reached
    // only by purchases.
    const std::int64_t count = kind == kImsCustomers  ? c.customerCount
                               : kind == kImsProducts ? c.productCount
                               : kind == kImsSales    ? c.saleCount
                                                      : c.purchaseCount;
    AppendDigits(line, count, 8, false);
    // Sales add sold and returned quantities, 10 digits each. Purchases add the purchased quantity
    // and the ICMS and discount totals as cent texts zero-padded to 12. Customers and products add
    // nothing.
    if (kind == kImsSales) {
        AppendDigits(line, c.soldQuantity, 10, false);
        AppendDigits(line, c.returnedQuantity, 10, false);
    } else if (kind == kImsPurchases) {
        AppendDigits(line, c.purchasedQuantity, 10, false);
        line += PadLeftWith(CentsText(c.purchaseIcmsTotal), "0", 12);
        line += PadLeftWith(CentsText(c.purchaseDiscountTotal), "0", 12);
    }
    line.append(k.trailerFiller, ' ');
    line += k.trailerTag;
    return line;
}

std::string ImsPartyLine(const ImsParty& p) {
    std::string line;
    line.reserve(360);
    line += '2';
    appendPartyCode(line, p.partyKind, p.code);
    // The prescriber's document goes out as its council text. Other parties keep only its digits,
    // or "0" when it has none, so "12.345.678/0001-90" becomes 12345678000190 in 14 positions.
    if (p.partyKind == kPartyPrescriber) {
        AppendRecordText(line, p.document);
    } else {
        const std::string digits = KeepDigits(p.document);
        // The value is read without a check; digits is non-empty and holds only digits here.
        AppendDigits(line, digits.empty() ? std::string("0") : *WholeNumberText(digits), 14, true);
    }
    AppendDigits(line, p.documentType, 1, false);
    appendUpper(line, p.shortName, 40);
    appendUpper(line, p.name, 40);
    line += '1';
    appendUpper(line, p.address, 70);
    appendUpper(line, p.district, 20);
    // CEP by its digits: the first 8, zero-filled to 8.
    AppendZeros(line, FirstChars(KeepDigits(p.cep), 8), 8);
    appendUpper(line, p.city, 30);
    appendUpper(line, p.state, 2);
    appendUpper(line, p.telephone, 20);
    appendUpper(line, p.fax, 20);
    line += DateDdMmYyyy(p.registrationDate);
    appendUpper(line, p.email, 35);
    appendUpper(line, p.reserved, 25);
    line.append(5, ' ');
    line += 'C';
    return line;
}

std::string ImsProductLine(const ImsProduct& p) {
    std::string line;
    line.reserve(204);
    line += "8 0";
    AppendDigits(line, p.productCode, 13, true);
    line += '0';
    AppendDigits(line, p.barCode, 13, true);
    line += '1';
    AppendBlanks(line, p.description, 70);
    line.append(8, ' ');
    AppendBlanks(line, p.manufacturer, 40);
    // Price rounded to two decimals and written as cents: 12.34 becomes 1234 in 9 digits.
    AppendDigits(line, RoundDecimals(2, p.price).cents(), 9, true);
    AppendBlanks(line, p.group, 20);
    AppendBlanks(line, p.fiscalClass, 15);
    line += DateDdMmYyyy(p.registrationDate);
    line += 'P';
    return line;
}

std::string ImsSaleLine(const ImsSale& s) {
    std::string line;
    line.reserve(45);
    line += '5';
    // Day of the month in 2 digits, then the 14-position customer code.
    AppendDigits(line, s.day, 2, true);
    appendPartyCode(line, s.customerKind, s.customerCode);
    line += "10";
    AppendDigits(line, s.productCode, 13, true);
    line += '1';
    // 'N' for a sale, 'D' for a return, as ImsRecords::sale counts them.
    line += s.flag;
    AppendDigits(line, s.quantity, 8, true);
    line += 'V';
    return line;
}

std::string ImsPurchaseLine(const ImsPurchase& p) {
    std::string supplier = p.cnpj;
    // Separators are taken out before cutting: "12.345.678/0001-90" gives "12345678000190", then
    // at most 14 characters, zero-filled.
    std::erase_if(supplier, [](char c) { return c == '-' || c == '.' || c == '/'; });
    std::string line;
    line.reserve(104);
    line += "20000110";
    line += DateDdMmYyyy(p.dataHora);
    AppendZeros(line, FirstChars(supplier, 14), 14);
    AppendRecordText(line, FirstChars(p.tipo, 1));
    AppendRecordText(line, PadLeftWith(p.numnota, "0", 9));
    AppendRecordText(line, PadLeftWith(p.produtoId, "0", 13));
    line += '1';
    AppendRecordText(line, PadLeftWith(p.quantiuni, "0", 8));
    // Money fields are cent texts, zero-padded to 10; the two rates are zero-padded to 4.
    line += PadLeftWith(p.valor, "0", 10);
    line += PadLeftWith(p.icms2, "0", 4);
    line += PadLeftWith(p.valIcms2, "0", 10);
    line += PadLeftWith(p.descPorcent, "0", 4);
    line += PadLeftWith(p.valDesc, "0", 10);
    line += 'C';
    return line;
}

std::string ImsStockLine(const DateTime& day, std::string_view cnpj, std::string_view storeCode,
                         std::string_view barras, std::string_view descricao, std::string_view quantidade) {
    // Every conversion before the first byte, so a failing one leaves nothing half built.
    const std::string store = RequireWholeNumber(storeCode, "IMS store code");
    const std::string barCode = RequireWholeNumber(barras, "bar code");
    const std::string quantity = RequireWholeNumber(quantidade, "quantity");
    std::string line;
    line.reserve(112);
    // Year first here, unlike the day-month-year dates of the other records.
    line += DateYyyyMmDd(day);
    AppendBlanks(line, cnpj, 14);
    AppendDigits(line, store, 4, true);
    AppendDigits(line, barCode, 13, true);
    AppendBlanks(line, descricao, 50);
    line += "02";
    AppendDigits(line, quantity, 18, true);
    return line;
}

void ImsRecords::write(ExportFile& file, std::string line) { WriteLayoutLine(file, std::move(line)); }

// The count starts at 1 so the header line counts. For sales the two quantities restart too, while
// purchase totals wait for resetPurchaseTotals.
void ImsRecords::header(ExportFile& file, int kind, std::string_view name, const DateTime& firstDay,
                        const DateTime& lastDay, std::string_view cnpj) {
    switch (kind) {
    case kImsCustomers: counters.customerCount = 1; break;
    case kImsProducts: counters.productCount = 1; break;
    case kImsSales:
        counters.saleCount = 1;
        counters.soldQuantity = 0;
        counters.returnedQuantity = 0;
        break;
    case kImsPurchases: counters.purchaseCount = 1; break;
    default: break;
    }
    write(file, ImsHeaderLine(kind, storeCode_, name, firstDay, lastDay, cnpj, today_));
}

void ImsRecords::trailer(ExportFile& file, int kind) {
    // Counted before the line is built, so the trailer includes itself: a header, 3 records and
    // the trailer report 5.
    switch (kind) {
    case kImsCustomers: ++counters.customerCount; break;
    case kImsProducts: ++counters.productCount; break;
    case kImsSales: ++counters.saleCount; break;
    case kImsPurchases: ++counters.purchaseCount; break;
    default: break;
    }
    write(file, ImsTrailerLine(kind, storeCode_, counters));
}

void ImsRecords::party(ExportFile& file, const ImsParty& party) {
    write(file, ImsPartyLine(party));
    // Counted after the write, so a line whose write throws is not counted.
    ++counters.customerCount;
}

void ImsRecords::product(ExportFile& file, const ImsProduct& product) {
    write(file, ImsProductLine(product));
    ++counters.productCount;
}

void ImsRecords::sale(ExportFile& file, const ImsSale& sale) {
    write(file, ImsSaleLine(sale));
    ++counters.saleCount;
    (sale.flag == 'N' ? counters.soldQuantity : counters.returnedQuantity) += sale.quantity;
}

void ImsRecords::purchase(ExportFile& file, const ImsPurchase& purchase) {
    write(file, ImsPurchaseLine(purchase));
    ++counters.purchaseCount;
}

void ImsRecords::stock(ExportFile& file, const DateTime& day, std::string_view cnpj, std::string_view barras,
                       std::string_view descricao, std::string_view quantidade) {
    // No counter changes; kindTexts has no kind for stock lines.
    write(file, ImsStockLine(day, cnpj, storeCode_, barras, descricao, quantidade));
}

// Clears only the purchase control sums; purchaseCount stays as the header set it.
void ImsRecords::resetPurchaseTotals() {
    counters.purchasedQuantity = 0;
    counters.purchaseIcmsTotal = Money();
    counters.purchaseDiscountTotal = Money();
}

}  // namespace kel
