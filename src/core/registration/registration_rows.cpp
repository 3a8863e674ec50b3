#include "registration/registration_rows.h"

#include "base/lojas_leram.h"
#include "base/text.h"
#include "db/connection.h"

namespace kel {

namespace {
constexpr std::size_t kLabelWidth = 50;
}

std::string BranchGridLabel(int filialId, std::string_view nome) {
    std::string label = std::to_string(filialId) + " - ";
    label += nome;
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

}  // namespace kel
