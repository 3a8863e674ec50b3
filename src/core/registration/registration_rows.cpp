/*
 * Holds what both registration grids share: the branch label, the code and CNPJ rules, the quoted
 * lojas_leram value and the transactional write that ends each save.
 */
#include "registration/registration_rows.h"

#include "base/encoding.h"
#include "base/lojas_leram.h"
#include "base/text.h"
#include "data/data_module.h"
#include "db/connection.h"
#include "db/query.h"
#include "db/transaction.h"
#include "run/user_interaction.h"

namespace kel {

namespace {
constexpr std::size_t kLabelWidth = 50;
}

std::string BranchGridLabel(int filialId, std::string_view nome) {
    std::string label = std::to_string(filialId) + " - ";
    label += nome;
    // The cut counts bytes, which for Windows-1252 text equals characters; e.g. id 7 and a
    // 60-character name give "7 - " plus the name's first 46 characters.
    if (label.size() > kLabelWidth) label.resize(kLabelWidth);
    return label;
}

bool HasRegistrationCode(const RegistrationCode& codigo) { return codigo.has_value() && *codigo != 0; }

bool HasBranchIdentity(std::string_view filial, std::string_view cnpj) {
    if (Trim(filial).empty()) return false;
    const std::string trimmed = Trim(cnpj);
    return !trimmed.empty() && KeepDigits(trimmed).size() == 14;
}

std::string LojasLeramLiteral(const db::Connection& connection, int codFisica) {
    return "'" + connection.escape(LojasLeramCode(codFisica)) + "'";
}

RegistrationSave WriteRegistration(DataModule& dm, const std::vector<std::string>& statements) {
    using namespace literals;
    db::Query& q = dm.oTemp;
    q.close();
    // Commit is reached only after every statement ran, so an exception from execSql leaves the
    // transaction uncommitted and the success box unshown.
    db::Transaction transaction(dm.connection);
    for (const std::string& statement : statements) {
        q.setSql(statement);
        q.execSql();
        dm.ui.breathe();
    }
    transaction.commit();
    ShowAlert(dm.ui, "Dados salvo com sucesso!!!", AlertKind::Information, "Atenção"_w);
    return RegistrationSave::Saved;
}

}  // namespace kel
