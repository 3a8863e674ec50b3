/*
 * Screens each Tivit query row for a manufacturer id, a manufacturer CNPJ, a buyer document and a
 * branch postcode, and records the ids behind each failure. The constructor resolves the column
 * indexes once for the result; check() is then called for each row and reportLines() after the
 * last one. The recorded ids become the divergence report.
 */
#include "layouts/tivit/tivit_row_check.h"

#include "base/text.h"
#include "db/query.h"

namespace kel {

namespace {

// Seventy-six hyphens close every section that is not empty.
const std::string kSectionEnd(76, '-');

void AppendSection(std::vector<std::string>& lines, const std::vector<std::int64_t>& ids, const char* prefix,
                   const char* suffix) {
    if (ids.empty()) return;
    // Ids are zero-padded to nine: branch 42 gives "Filial ID.....: 000000042 - Filial sem CEP".
    for (std::int64_t id : ids) lines.push_back(prefix + ZeroPadded(id, 9) + suffix);
    lines.push_back(kSectionEnd);
}

}  // namespace

TivitRowCheck::TivitRowCheck(const db::Query& row)
    : fabricantesId_(row.columnIndex("fabricantes_id")),
      produtoId_(row.columnIndex("produto_id")),
      cgcFabr_(row.columnIndex("cgc_fabr")),
      cnpjCli_(row.columnIndex("CNPJ_CLI")),
      clientesId_(row.columnIndex("clientes_id")),
      fisJur_(row.columnIndex("fis_jur")),
      cepFilial_(row.columnIndex("cep_filial")),
      filialId_(row.columnIndex("filial_id")) {}

bool TivitRowCheck::check(const db::Query& row) {
    bool ok = true;
    // The CNPJ test runs only when there is a manufacturer id, so a product without one never also
    // lands in the CNPJ section.
    if (row.field(fabricantesId_).asInt64() == 0) {
        productsWithoutManufacturer_.add(row.field(produtoId_).asInt64());
        ok = false;
    } else if (KeepDigits(row.field(cgcFabr_).raw()).empty()) {
        manufacturersWithoutCnpj_.add(row.field(fabricantesId_).asInt64());
        ok = false;
    }
    // Each test runs even after an earlier one fails, so one row can add ids to several sections.
    if (KeepDigits(row.field(cnpjCli_).raw()).empty()) {
        // A sale without a client carries no id; it is listed as client 0,
        // once, together with the sales of client 0.
        const std::int64_t id = row.field(clientesId_).asInt64();
        // clientsSeen_ keeps each client id to one report line; the fis_jur kept is the one from
        // the first failing row.
        if (clientsSeen_.insert(id).second)
            clientsWithoutDocument_.push_back({id, std::string(row.field(fisJur_).raw())});
        ok = false;
    }
    if (KeepDigits(row.field(cepFilial_).raw()).empty()) {
        branchesWithoutCep_.add(row.field(filialId_).asInt64());
        ok = false;
    }
    return ok;
}

std::vector<std::string> TivitRowCheck::reportLines() const {
    std::vector<std::string> lines;
    AppendSection(lines, branchesWithoutCep_.order, "Filial ID.....: ", " - Filial sem CEP");
    if (!clientsWithoutDocument_.empty()) {
        for (const Client& c : clientsWithoutDocument_)
            lines.push_back("Cliente ID....: " + ZeroPadded(c.id, 9) +
                            (c.kind == "J" ? " - Cliente sem CNPJ" : " - Cliente sem CPF ou RG"));
        lines.push_back(kSectionEnd);
    }
    AppendSection(lines, productsWithoutManufacturer_.order, "Produto ID....: ", " - Produto sem Fabricante");
    AppendSection(lines, manufacturersWithoutCnpj_.order, "Fabrincante ID: ", " - Fabricante sem CNPJ");
    return lines;
}

}  // namespace kel
