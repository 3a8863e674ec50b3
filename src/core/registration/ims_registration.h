#pragma once
// The IMS registration of the branches: the IMS store code and the role
// ("Padrão": S standard store, N normal store, P not taking part) of every
// branch with a valid CNPJ, loaded from and saved into the filial table.
// The window only shows and edits these rows.

#include <string>
#include <string_view>
#include <vector>

#include "registration/registration_rows.h"

namespace kel {

class DataModule;

struct ImsRegistrationRow {
    RegistrationCode codigo;  // codigo_ims, editable
    std::string filial;       // BranchGridLabel
    int filialId = 0;
    std::string cnpj;         // digits of cgc
    std::string padrao;       // loja_padrao_ims, editable; at most one character
};

// What a typed (or loaded) role becomes when the row is stored: its first
// character in upper case, so "s" is kept as "S".
std::string ImsPadraoAsStored(std::string_view typed);

// The save check: a code, a label, a 14-digit CNPJ and a role S, N or P.
bool IsImsRowConsistent(const ImsRegistrationRow& row);
// The grid paints a row red by a looser rule: any role that is not blank
// passes, so a row with "X" looks fine yet still blocks the save.
bool IsImsRowDrawnConsistent(const ImsRegistrationRow& row);
bool ImsGridIsConsistent(const std::vector<ImsRegistrationRow>& rows);

// Every branch that is neither deleted nor an office, in filial_id order.
// A branch whose CNPJ fails the check digits is left out and marked "P" in
// the database at once (it cannot take part in an IMS file).
std::vector<ImsRegistrationRow> LoadImsRegistration(DataModule& dm);

// The save button: refuses an inconsistent grid with the warning box;
// otherwise rewrites every row (code, role and lojas_leram) in one
// transaction and shows the success box. Database errors and a CodFisica
// without lojas_leram code are thrown, with nothing written.
RegistrationSave SaveImsRegistration(DataModule& dm, const std::vector<ImsRegistrationRow>& rows);

}  // namespace kel
