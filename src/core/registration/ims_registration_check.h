#pragma once
// Whether the IMS registration of the branches taking part in an export is
// complete: every branch with a valid CNPJ needs an IMS code, a name and a
// 14-digit CNPJ. Branches marked "P" (not taking part) are not looked at.

#include <string>

namespace kel {

class DataModule;

// `branchId` 0 checks every branch. Returns true when complete; otherwise
// `message` holds one line (ended by CR LF) per problem.
bool CheckImsRegistration(DataModule& dm, int branchId, std::string& message);

}  // namespace kel
