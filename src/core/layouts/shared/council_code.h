#pragma once
// The one-digit code of a prescriber's professional council, from the kind
// of council the ERP stores with the prescriber ("CRM", "crmv", "CRO" ...).

#include <string_view>

namespace kel {

// 6 veterinary (CRMV), 3 medicine (CRM), 5 nutrition (CRN), 4 dentistry
// (CRO), 9 anything else, empty included. Letter case does not matter; CRMV
// is tested before CRM, which it contains.
int CouncilCode(std::string_view kind);

}  // namespace kel
