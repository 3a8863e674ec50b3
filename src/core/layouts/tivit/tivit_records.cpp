#include "layouts/tivit/tivit_records.h"

#include "base/date_time.h"
#include "base/money.h"
#include "base/text.h"
#include "db/query.h"
#include "layouts/shared/fixed_width.h"

namespace kel {

namespace {

// Characters [from, from + n) of the text, counting from 1; fewer (or none)
// past its end.
std::string_view Piece(std::string_view text, std::size_t from, std::size_t n) {
    return from - 1 < text.size() ? text.substr(from - 1, n) : std::string_view{};
}

}  // namespace

std::string CnpjMask(std::string_view value) {
    const std::string d = KeepDigits(value);
    if (d.empty()) return {};
    std::string out;
    out.reserve(18);
    out.append(Piece(d, 1, 2)).append(".").append(Piece(d, 3, 3)).append(".").append(Piece(d, 6, 3));
    out.append("/").append(Piece(d, 9, 4)).append("-").append(Piece(d, 13, 2));
    return out;
}

std::string CpfMask(std::string_view value) {
    std::string d = KeepDigits(value);
    if (d.empty()) return {};
    // Read as a number: leading zeros go, then the number is written with at
    // least 11 digits. Kept as digits so no length can overflow.
    const std::size_t first = d.find_first_not_of('0');
    d.erase(0, first == std::string::npos ? d.size() : first);
    if (d.size() < 11) d.insert(0, 11 - d.size(), '0');
    const std::size_t front = d.size() - 8;
    std::string out;
    out.reserve(d.size() + 3);
    out.append(d, 0, front).append(".").append(d, front, 3).append(".").append(d, front + 3, 3);
    out.append("-").append(d, front + 6, 2);
    return out;
}

std::string TivitBuyerDocument(std::string_view cnpjCli, std::string_view fisJur) {
    static const std::string kNoDocument = "000000000000000000";
    if (cnpjCli == kNoDocument) return CnpjMask(kNoDocument);
    if (fisJur == "J") return CnpjMask(cnpjCli);
    if (cnpjCli.size() < 11) return CnpjMask(kNoDocument);
    return CpfMask(cnpjCli);
}

std::string TivitHeader(const DateTime& today) { return "HVENDA001" + FormatDateText("yyyymmdd", today); }

std::string TivitIdentification(std::string_view distributorCnpj, std::string_view manufacturerCnpj) {
    std::string line = "I";
    AppendBlanksUncut(line, distributorCnpj, 18);
    AppendBlanksUncut(line, CnpjMask(manufacturerCnpj), 18);
    return line;
}

void AppendTivitCep(std::string& line, std::string_view cep) {
    // Right-aligned in eight, never cut: a longer text gives the split its
    // first eight digits.
    std::string digits = KeepDigits(cep);
    if (digits.size() < 8) digits.insert(0, 8 - digits.size(), ' ');
    line.append(Piece(digits, 1, 5)).append("-").append(Piece(digits, 6, 3));
}

void AppendTivitAmount(std::string& line, const Money& total) {
    // Eleven digits, the last two after the point. A negative amount keeps
    // its sign in front and an amount past eleven digits all of them, so no
    // digit of the value is ever lost.
    const std::string digits = ZeroPadded(total.roundCentsHalfUp().cents(), 11);
    line.append(digits, 0, digits.size() - 2).append(".").append(digits, digits.size() - 2, 2);
}

TivitSaleBuilder::TivitSaleBuilder(const db::Query& row)
    : cnpjCli_(row.columnIndex("CNPJ_CLI")),
      fisJur_(row.columnIndex("fis_jur")),
      nomFilial_(row.columnIndex("nom_filial")),
      cepFilial_(row.columnIndex("cep_filial")),
      barras_(row.columnIndex("barras")),
      quantiUni_(row.columnIndex("quanti_uni")),
      valorTot_(row.columnIndex("valor_tot")),
      dataHora_(row.columnIndex("data_hora")),
      numlanc_(row.columnIndex("numlanc")) {}

std::string TivitSaleBuilder::line(const db::Query& row, std::string_view cityCode) const {
    std::string scratch;
    std::string line;
    line.reserve(144);
    line += 'V';
    AppendBlanksUncut(line, TivitBuyerDocument(row.field(cnpjCli_).raw(), row.field(fisJur_).raw()), 18);
    AppendBlanks(line, row.field(nomFilial_).text(scratch), 40);
    AppendTivitCep(line, row.field(cepFilial_).raw());
    AppendRecordText(line, cityCode);
    AppendBlanksUncut(line, row.field(barras_).text(scratch), 13);
    AppendNumber(line, row.field(quantiUni_).asInt64(), 7);
    AppendTivitAmount(line, row.field(valorTot_).asMoney());
    line += FormatDateText("yyyymmdd", row.field(dataHora_).asDateTime());
    line += FirstChars(ZeroPadded(row.field(numlanc_).asInt64(), 8), 8);
    line.append(13, ' ');
    line += "000000";
    line += "00";
    return line;
}

}  // namespace kel
