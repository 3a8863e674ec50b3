#include "layouts/closeup/closeup_records.h"

#include "app/date_time.h"
#include "app/text.h"
#include "db/query.h"

namespace kel {

namespace {

std::string first(const std::string& text, std::size_t n) { return text.substr(0, n); }
std::string right0(const std::string& text, std::size_t width) { return PadText(text, '0', true, width); }
std::string leftBlank(const std::string& text, std::size_t width) { return PadText(text, ' ', false, width); }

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
    const std::string uf = first(state, 2);
    // The sale number's first ten characters must be a number.
    const std::string saleNumber = first(row.field(numlanc_).asString(), 10);
    db::Field saleField(row.columnName(numlanc_), saleNumber, false, db::ColumnType::Text);

    std::string line;
    line.reserve(190);
    line += right0(Trim(pharmacyCode), 4);
    line += right0(row.field(codCloseup_).asString(), 4);
    line += right0(Trim(KeepDigits(row.field(cgcFilial_).asString())), 14);
    line += right0(first(row.field(barras_).asString(), 13), 20);
    line += leftBlank(uf, 2);
    line += Trim(uf) == "RJ" ? "052" : "000";
    line += right0(first(row.field(crm_).asString(), 7), 7);
    line += "M";
    line += ZeroPadded(saleField.asInt64(), 10);
    line += FormatDateText("ddmmyyyy", row.field(dataHora_).asDateTime());
    line += right0(row.field(quantiUni_).asString(), 6);
    line += leftBlank(Trim(first(row.field(descProd_).asString(), 50)), 50);
    line += leftBlank(Trim(first(row.field(nomFabr_).asString(), 50)), 50);
    line += "M";
    line += right0(ZeroPadded(row.field(usuarioId_).asInteger(), 10), 10);
    return line;
}

std::string CloseUpRecordBuilder::oldLayout(const db::Query& row, const std::string& state) const {
    std::string line;
    line.reserve(159);
    line += right0(row.field(codCloseup_).asString(), 4);
    line += right0(first(row.field(produtoId_).asString(), 5), 5);
    line += right0(first(row.field(barras_).asString(), 13), 13);
    line += leftBlank(first(state, 2), 2);
    line += right0(first(row.field(crm_).asString(), 7), 7);
    line += "M";
    line += leftBlank(first(row.field(nomMedico_).asString(), 30), 30);
    line += ZeroPadded(row.field(numlanc_).asInteger(), 10);
    line += FormatDateText("ddmmyy", row.field(dataHora_).asDateTime());
    line += right0(row.field(quantiUni_).asString(), 6);
    line += leftBlank(first(row.field(descProd_).asString(), 40), 40);
    line += leftBlank(first(row.field(nomFabr_).asString(), 30), 30);
    line += "M";
    line += leftBlank(ZeroPadded(row.field(usuarioId_).asInteger(), 4), 4);
    return line;
}

std::string CloseUpBranchLine(const db::Query& filial) {
    std::string line;
    line.reserve(106);
    line += right0(filial.field("filial_id").asString(), 4);
    line += right0(filial.field("cgc").asString(), 14);
    line += leftBlank(filial.field("reduz").asString(), 50);
    line += leftBlank(KeepDigits(filial.field("telefone").asString()), 30);
    line += PadText(KeepDigits(filial.field("cep").asString()), '0', false, 8);
    return line;
}

}  // namespace kel
