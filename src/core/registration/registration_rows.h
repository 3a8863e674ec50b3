#pragma once
// What the IMS and Close-Up registration grids share: how a branch is named
// in them, what counts as a code and as a CNPJ, the lojas_leram value their
// saves write, and how a save ended.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kel {

class DataModule;
namespace db { class Connection; }

// A code cell: empty when the user cleared it.
using RegistrationCode = std::optional<std::int32_t>;

// "id - nome", cut to the grid field's 50 characters.
std::string BranchGridLabel(int filialId, std::string_view nome);

// A code that is there and is not 0.
bool HasRegistrationCode(const RegistrationCode& codigo);

// A label that is not blank and a CNPJ cell whose digits are exactly 14 (the
// short 8-digit number passes the CNPJ test but is no CNPJ for the firms).
bool HasBranchIdentity(std::string_view filial, std::string_view cnpj);

// The branch's lojas_leram code of this installation's physical branch,
// ready to stand in a statement (between single quotes). Throws
// std::runtime_error for an id that has no code, before anything is written.
std::string LojasLeramLiteral(const db::Connection& connection, int codFisica);

enum class RegistrationSave {
    NothingToSave,  // the grid has no rows: the window just closes
    Refused,        // a row is inconsistent: the message was shown, nothing written
    Saved,          // every row written and the success message shown
};

// Writes a save's statements in one transaction (a failure on a later row
// undoes the earlier ones and throws), the window breathing between them,
// then shows "Dados salvo com sucesso!!!". Returns Saved.
RegistrationSave WriteRegistration(DataModule& dm, const std::vector<std::string>& statements);

}  // namespace kel
