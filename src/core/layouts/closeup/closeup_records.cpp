#include "layouts/closeup/closeup_records.h"

#include "app/date_time.h"
#include "app/text.h"
#include "db/query.h"

namespace kel {

namespace {

std::string_view first(std::string_view text, std::size_t n) { return text.substr(0, n); }

// Blanks and control characters removed at both ends, as a view.
std::string_view trimmed(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
    return text.substr(b, e - b);
}

void right0(std::string& line, std::string_view text, std::size_t width) { AppendPadded(line, text, '0', true, width); }
void leftBlank(std::string& line, std::string_view text, std::size_t width) {
    AppendPadded(line, text, ' ', false, width);
}

}  // namespace

CloseUpRecordBuilder::CloseUpRecordBuilder(const db::Query& row)
    : codCloseup_(row.columnIndex("cod_closeup")),
      cgcFilial_(row.columnIndex("cgc_filial")),
      barras_(row.columnIndex("barras")),
      crm_(row.columnIndex("crm")),
      numlanc_(row.columnIndex("numlanc")),
      dataHora_(row.columnIndex("data_hora")),
      quantiUni_(row.columnIndex("quanti_uni")),
      descProd_(row.columnIndex("desc_prod")),
      nomFabr_(row.columnIndex("nom_fabr")),
      usuarioId_(row.columnIndex("usuario_id")),
      produtoId_(row.columnIndex("produto_id")),
      nomMedico_(row.columnIndex("nom_medico")) {}

std::string CloseUpRecordBuilder::newLayout(const db::Query& row, const std::string& pharmacyCode,
                                            const std::string& state) const {
    std::string scratch;
    const std::string_view uf = first(state, 2);
    // The sale number's first ten characters must be a number.
    const std::string saleNumber(first(row.field(numlanc_).text(scratch), 10));
    db::Field saleField(row.columnName(numlanc_), saleNumber, false, db::ColumnType::Text);

    std::string line;
    line.reserve(192);
    right0(line, trimmed(pharmacyCode), 4);
    right0(line, row.field(codCloseup_).text(scratch), 4);
    right0(line, trimmed(KeepDigits(row.field(cgcFilial_).text(scratch))), 14);
    right0(line, first(row.field(barras_).text(scratch), 13), 20);
    leftBlank(line, uf, 2);
    line += trimmed(uf) == "RJ" ? "052" : "000";
    right0(line, first(row.field(crm_).text(scratch), 7), 7);
    line += 'M';
    line += ZeroPadded(saleField.asInt64(), 10);
    line += FormatDateText("ddmmyyyy", row.field(dataHora_).asDateTime());
    right0(line, row.field(quantiUni_).text(scratch), 6);
    leftBlank(line, trimmed(first(row.field(descProd_).text(scratch), 50)), 50);
    leftBlank(line, trimmed(first(row.field(nomFabr_).text(scratch), 50)), 50);
    line += 'M';
    right0(line, ZeroPadded(row.field(usuarioId_).asInteger(), 10), 10);
    return line;
}

std::string CloseUpRecordBuilder::oldLayout(const db::Query& row, const std::string& state) const {
    std::string scratch;
    std::string line;
    line.reserve(161);
    right0(line, row.field(codCloseup_).text(scratch), 4);
    right0(line, first(row.field(produtoId_).text(scratch), 5), 5);
    right0(line, first(row.field(barras_).text(scratch), 13), 13);
    leftBlank(line, first(state, 2), 2);
    right0(line, first(row.field(crm_).text(scratch), 7), 7);
    line += 'M';
    leftBlank(line, first(row.field(nomMedico_).text(scratch), 30), 30);
    line += ZeroPadded(row.field(numlanc_).asInteger(), 10);
    line += FormatDateText("ddmmyy", row.field(dataHora_).asDateTime());
    right0(line, row.field(quantiUni_).text(scratch), 6);
    leftBlank(line, first(row.field(descProd_).text(scratch), 40), 40);
    leftBlank(line, first(row.field(nomFabr_).text(scratch), 30), 30);
    line += 'M';
    leftBlank(line, ZeroPadded(row.field(usuarioId_).asInteger(), 4), 4);
    return line;
}

std::string CloseUpBranchLine(const db::Query& filial) {
    std::string line;
    line.reserve(108);
    right0(line, filial.field("filial_id").asString(), 4);
    right0(line, filial.field("cgc").asString(), 14);
    leftBlank(line, filial.field("reduz").asString(), 50);
    leftBlank(line, KeepDigits(filial.field("telefone").asString()), 30);
    AppendPadded(line, KeepDigits(filial.field("cep").asString()), '0', false, 8);
    return line;
}

}  // namespace kel
