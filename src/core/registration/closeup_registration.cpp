/*
 * Loads the branches' Close-Up codes from filial and filial_config_layout into grid rows and saves
 * edited rows back. Saving checks every row by the same rule the grid paints with, then turns each
 * row into an UPDATE of its layout row or an INSERT of a new one and hands the statements to
 * WriteRegistration.
 */
#include "registration/closeup_registration.h"

#include "base/cnpj.h"
#include "data/data_module.h"
#include "base/encoding.h"
#include "base/text.h"
#include "run/user_interaction.h"
#include "db/query.h"

namespace kel {

using namespace literals;

bool IsCloseUpRowConsistent(const CloseUpRegistrationRow& row) {
    return HasRegistrationCode(row.codigo) && HasBranchIdentity(row.filial, row.cnpj);
}

bool CloseUpGridIsConsistent(const std::vector<CloseUpRegistrationRow>& rows) {
    for (const auto& row : rows)
        if (!IsCloseUpRowConsistent(row)) return false;
    return true;
}

std::vector<CloseUpRegistrationRow> LoadCloseUpRegistration(DataModule& dm) {
    std::vector<CloseUpRegistrationRow> rows;
    db::Query& q = dm.oTemp;
    q.close();
    // The conditions on apagado and cod_ims sit in the ON clause, so a branch without a matching
    // row is still listed through the left join, and the save turns it into an INSERT.
    q.setSql(
        "select f.filial_id, f.nome, f.cgc, fcl.cod_closeup, fcl.filial_config_layout_id from filial f "
        "left join filial_config_layout fcl on ((f.filial_id = fcl.filial_id) and (fcl.apagado = \"N\") and "
        "(fcl.cod_ims IS NULL)) where f.apagado = \"N\" and f.escritorio = \"N\" order by f.filial_id");
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        const std::string digits = KeepDigits(q.field("cgc").raw());
        // Only the digits of cgc are checked, so a formatted CNPJ passes, and one failing its
        // check digits drops the branch from the grid.
        if (!IsValidCnpj(digits)) continue;
        CloseUpRegistrationRow row;
        row.codigo = q.field("cod_closeup").asInteger();
        row.filialId = q.field("filial_id").asInteger();
        row.filial = BranchGridLabel(row.filialId, q.field("nome").raw());
        row.cnpj = digits;
        row.filialConfigLayoutId = q.field("filial_config_layout_id").asInteger();
        rows.push_back(std::move(row));
    }
    q.close();
    return rows;
}

RegistrationSave SaveCloseUpRegistration(DataModule& dm, const std::vector<CloseUpRegistrationRow>& rows) {
    if (rows.empty()) return RegistrationSave::NothingToSave;
    if (!CloseUpGridIsConsistent(rows)) {
        ShowAlert(dm.ui, "Existem divergências no cadastro do Close-Up."_w, AlertKind::Information, "Atenção"_w);
        return RegistrationSave::Refused;
    }
    // The lojas_leram literal is built once before any statement, so an installation without a
    // code throws before anything is written.
    const std::string lojasLeram = LojasLeramLiteral(dm.connection, dm.request.codFisica);
    std::vector<std::string> statements;
    for (const auto& row : rows) {
        // The dereference follows the consistency check above, which has already refused any row
        // with a cleared code.
        const std::string code = std::to_string(*row.codigo);
        if (row.filialConfigLayoutId != 0)
            statements.push_back("UPDATE filial_config_layout SET cod_closeup = " + code +
                                 ", lojas_leram = " + lojasLeram +
                                 ", dtalteracao = NOW() WHERE filial_config_layout_id = " +
                                 std::to_string(row.filialConfigLayoutId));
        else
            statements.push_back("INSERT INTO filial_config_layout (filial_id, cod_closeup, dtcadastro, dtalteracao, "
                                 "lojas_leram) VALUES (" +
                                 std::to_string(row.filialId) + ", " + code + ", NOW(), NOW(), " + lojasLeram + ")");
    }
    return WriteRegistration(dm, statements);
}

}  // namespace kel
