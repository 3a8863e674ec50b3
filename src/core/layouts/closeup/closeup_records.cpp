/*
 * Turns the current row of the Close-Up sales query into a fixed-width text record, and a filial
 * row into a branch-file line. The builder looks up its twelve column indexes once, and each
 * record then reads its fields by index, so the indexes belong to the result the builder was made
 * from and a new statement needs a new builder. Both layouts append one padded field after another
 * into a single string.
 */
#include "layouts/closeup/closeup_records.h"

#include "base/date_time.h"
#include "base/text.h"
#include "db/query.h"
#include "layouts/shared/fixed_width.h"

namespace kel {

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
    // One scratch buffer serves every field: each view it backs is appended before the next text()
    // call overwrites it.
    std::string scratch;
    const std::string_view uf = FirstChars(state, 2);
    // The sale number's first ten characters must be a number.
    const std::string saleNumber(FirstChars(row.field(numlanc_).text(scratch), 10));
    // Wrapping the first ten characters in a text field lets asInt64 convert them, so a sale
    // number "1234567890123" is written from "1234567890", and a start that is not a number throws
    // ConversionError for this record.
    db::Field saleField(row.columnName(numlanc_), saleNumber, false, db::ColumnType::Text);

    std::string line;
    // 190 characters: 4+4+14+20+2+3+7+1+10+8+6+50+50+1+10.
    line.reserve(192);
    AppendZeros(line, TrimmedView(pharmacyCode), 4);
    AppendZeros(line, row.field(codCloseup_).text(scratch), 4);
    AppendZeros(line, TrimmedView(KeepDigits(row.field(cgcFilial_).text(scratch))), 14);
    AppendZeros(line, FirstChars(row.field(barras_).text(scratch), 13), 20);
    AppendBlanks(line, uf, 2);
    // Three characters follow the state: "052" only for "RJ", "000" for every other state, a blank
    // one included.
    line += TrimmedView(uf) == "RJ" ? "052" : "000";
    AppendZeros(line, FirstChars(row.field(crm_).text(scratch), 7), 7);
    line += 'M';
    line += ZeroPadded(saleField.asInt64(), 10);
    line += FormatDateText("ddmmyyyy", row.field(dataHora_).asDateTime());
    AppendZeros(line, row.field(quantiUni_).text(scratch), 6);
    AppendBlanks(line, TrimmedView(FirstChars(row.field(descProd_).text(scratch), 50)), 50);
    AppendBlanks(line, TrimmedView(FirstChars(row.field(nomFabr_).text(scratch), 50)), 50);
    line += 'M';
    // The operator id is zero-padded to ten, e.g. 42 becomes "0000000042".
    AppendZeros(line, ZeroPadded(row.field(usuarioId_).asInteger(), 10), 10);
    return line;
}

std::string CloseUpRecordBuilder::oldLayout(const db::Query& row, const std::string& state) const {
    std::string scratch;
    std::string line;
    // 159 characters: 4+5+13+2+7+1+30+10+6+6+40+30+1+4.
    line.reserve(161);
    AppendZeros(line, row.field(codCloseup_).text(scratch), 4);
    AppendZeros(line, FirstChars(row.field(produtoId_).text(scratch), 5), 5);
    AppendZeros(line, FirstChars(row.field(barras_).text(scratch), 13), 13);
    AppendBlanks(line, FirstChars(state, 2), 2);
    AppendZeros(line, FirstChars(row.field(crm_).text(scratch), 7), 7);
    line += 'M';
    AppendBlanks(line, FirstChars(row.field(nomMedico_).text(scratch), 30), 30);
    // Unlike the new layout, the whole sale number is converted here, not its first ten
    // characters.
    line += ZeroPadded(row.field(numlanc_).asInteger(), 10);
    // A two-digit year here; the new layout writes four.
    line += FormatDateText("ddmmyy", row.field(dataHora_).asDateTime());
    AppendZeros(line, row.field(quantiUni_).text(scratch), 6);
    AppendBlanks(line, FirstChars(row.field(descProd_).text(scratch), 40), 40);
    AppendBlanks(line, FirstChars(row.field(nomFabr_).text(scratch), 30), 30);
    line += 'M';
    AppendBlanks(line, ZeroPadded(row.field(usuarioId_).asInteger(), 4), 4);
    return line;
}

// 106 characters: id 4, CNPJ 14, short name 50, phone digits 30, postcode digits 8; a phone "(11)
// 3333-4444" is written from "1133334444".
std::string CloseUpBranchLine(const db::Query& filial) {
    std::string line;
    line.reserve(108);
    AppendZeros(line, filial.field("filial_id").asString(), 4);
    AppendZeros(line, filial.field("cgc").asString(), 14);
    AppendBlanks(line, filial.field("reduz").asString(), 50);
    AppendBlanks(line, KeepDigits(filial.field("telefone").asString()), 30);
    AppendFilled(line, KeepDigits(filial.field("cep").asString()), '0', false, 8);
    return line;
}

}  // namespace kel
