#pragma once
// The Close-Up registration of the branches: the code Close-Up gave each
// branch, kept in the branch's filial_config_layout row (apagado "N",
// cod_ims NULL). Branches without such a row get one when saved.

#include <string>
#include <vector>

#include "registration/registration_rows.h"

namespace kel {

class DataModule;

struct CloseUpRegistrationRow {
    RegistrationCode codigo;        // cod_closeup, editable
    std::string filial;             // BranchGridLabel
    int filialId = 0;
    std::string cnpj;               // digits of cgc
    int filialConfigLayoutId = 0;   // 0: the branch has no Close-Up row yet
};

// One rule for the save check and the red rows: a code, a label and a
// 14-digit CNPJ.
bool IsCloseUpRowConsistent(const CloseUpRegistrationRow& row);
bool CloseUpGridIsConsistent(const std::vector<CloseUpRegistrationRow>& rows);

// One row per Close-Up row of every branch that is neither deleted nor an
// office (a branch with two such rows is listed twice, one without any is
// listed with code 0), in filial_id order. Branches whose CNPJ fails the
// check digits are left out; nothing is written while loading.
std::vector<CloseUpRegistrationRow> LoadCloseUpRegistration(DataModule& dm);

// The save button: refuses an inconsistent grid with the information box;
// otherwise updates every listed Close-Up row (or inserts the missing one
// with both dates at the server's now) in one transaction and shows the
// success box. Database errors and a CodFisica without lojas_leram code are
// thrown, with nothing written.
RegistrationSave SaveCloseUpRegistration(DataModule& dm, const std::vector<CloseUpRegistrationRow>& rows);

}  // namespace kel
