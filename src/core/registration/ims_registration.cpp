/*
 * Loads the IMS code and role of each branch from filial into grid rows and writes edited rows
 * back. Loading keeps the branches with a valid CNPJ and marks each of the others P at once.
 * Saving checks every row by the strict rule, builds one UPDATE per branch with code, role and
 * lojas_leram, and passes the statements to WriteRegistration.
 */
#include "registration/ims_registration.h"

#include "base/cnpj.h"
#include "data/data_module.h"
#include "base/encoding.h"
#include "base/text.h"
#include "run/user_interaction.h"
#include "db/query.h"

namespace kel {

using namespace literals;

// Keeps only the first character, upper-cased: "s" becomes "S", "normal" becomes "N", and an empty
// text stays empty.
std::string ImsPadraoAsStored(std::string_view typed) { return UpperAscii(typed.substr(0, 1)); }

bool IsImsRowConsistent(const ImsRegistrationRow& row) {
    return HasRegistrationCode(row.codigo) && HasBranchIdentity(row.filial, row.cnpj) &&
           TextInList(row.padrao, {"P", "S", "N"});
}

bool IsImsRowDrawnConsistent(const ImsRegistrationRow& row) {
    return HasRegistrationCode(row.codigo) && HasBranchIdentity(row.filial, row.cnpj) && !Trim(row.padrao).empty();
}

bool ImsGridIsConsistent(const std::vector<ImsRegistrationRow>& rows) {
    for (const auto& row : rows)
        if (!IsImsRowConsistent(row)) return false;
    return true;
}

std::vector<ImsRegistrationRow> LoadImsRegistration(DataModule& dm) {
    std::vector<ImsRegistrationRow> rows;
    db::Query& q = dm.oTemp;
    q.close();
    q.setSql("select * from filial where apagado <> \"S\" and escritorio <> \"S\" order by filial_id");
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        const int id = q.field("filial_id").asInteger();
        const db::Field cgc = q.field("cgc");
        const std::string digits = KeepDigits(cgc.raw());
        if (IsValidCnpj(digits)) {
            ImsRegistrationRow row;
            row.codigo = q.field("codigo_ims").asInteger();
            row.filialId = id;
            row.filial = BranchGridLabel(id, q.field("nome").raw());
            row.cnpj = digits;
            // A loaded role is normalised the same way as a typed one.
            row.padrao = ImsPadraoAsStored(q.field("loja_padrao_ims").raw());
            rows.push_back(std::move(row));
        } else {
            // The CNPJ as read is part of the condition, so a branch whose
            // CNPJ was corrected meanwhile keeps its role. A NULL CNPJ is as
            // invalid as a wrong one and is matched as NULL.
            db::Query& update = dm.oTemp2;
            update.close();
            update.setSql("update filial set loja_padrao_ims = \"P\" where cgc " +
                          (cgc.isNull() ? std::string("is null") : "= " + dm.connection.quote(cgc.raw())) +
                          "  and filial_id = " + std::to_string(id));
            update.execSql();
        }
        // Lets the window breathe once per branch, whether the branch was kept or marked.
        dm.ui.breathe();
    }
    q.close();
    return rows;
}

RegistrationSave SaveImsRegistration(DataModule& dm, const std::vector<ImsRegistrationRow>& rows) {
    if (rows.empty()) return RegistrationSave::NothingToSave;
    if (!ImsGridIsConsistent(rows)) {
        ShowAlert(dm.ui, "Existem divergências no cadastro do IMS."_w, AlertKind::Warning, "Atenção"_w);
        return RegistrationSave::Refused;
    }
    const std::string lojasLeram = LojasLeramLiteral(dm.connection, dm.request.codFisica);
    std::vector<std::string> statements;
    for (const auto& row : rows)
        statements.push_back("update filial set codigo_ims = " + std::to_string(*row.codigo) +
                             ", loja_padrao_ims = " + dm.connection.quote(row.padrao) +
                             ", lojas_leram = " + lojasLeram + " where filial_id = " + std::to_string(row.filialId));
    return WriteRegistration(dm, statements);
}

}  // namespace kel
