/*
 * Walks the branches that are not deleted, not offices and not marked P, or just one of them, and
 * collects a line for each missing IMS code, blank name or CNPJ that is not 14 digits. Branches
 * whose CNPJ fails its check digits are skipped without a line.
 */
#include "registration/ims_registration_check.h"

#include "base/cnpj.h"
#include "data/data_module.h"
#include "base/encoding.h"
#include "base/text.h"
#include "run/user_interaction.h"
#include "db/query.h"

namespace kel {

using namespace literals;

bool CheckImsRegistration(DataModule& dm, int branchId, std::string& message) {
    db::Query& q = dm.oTemp;
    q.close();
    q.clearSql();
    q.addLine("select * from filial where apagado <> \"S\" and escritorio <> \"S\" and loja_padrao_ims <> \"P\"");
    if (branchId != 0) q.addLine(" and filial_id = " + std::to_string(branchId));
    q.addLine(" order by codigo_ims");
    q.open();
    bool complete = true;
    std::string collected;
    for (q.first(); !q.eof(); q.next()) {
        const std::string cnpjDigits = KeepDigits(q.field("cgc").asString());
        if (!IsValidCnpj(cnpjDigits)) continue;
        const std::string name = q.field("nome").asString();
        const std::string code = KeepDigits(q.field("codigo_ims").asString());
        // The code counts as missing when it has no digits or is exactly "0"; a code like "00"
        // passes.
        if (code.empty() || code == "0") {
            collected += "Filial " + name + " sem código do IMS.\r\n"_w;
            complete = false;
        }
        if (Trim(name).empty()) {
            collected += "Filial " + name + " sem nome cadastrado.\r\n";
            complete = false;
        }
        if (cnpjDigits.size() != 14) {
            collected += "Filial " + name + " sem CNPJ cadastrado.\r\n";
            complete = false;
        }
        dm.ui.breathe();
    }
    q.close();
    // message is left untouched when nothing was collected, so the caller's earlier text survives
    // a complete check.
    if (!Trim(collected).empty()) message = collected;
    return complete;
}

}  // namespace kel
