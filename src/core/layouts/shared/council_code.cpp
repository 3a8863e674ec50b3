/*
 * Finds the code by substring search in the upper-cased kind, so "crm-sp" gives 3 and the first
 * listed match wins.
 */
#include "layouts/shared/council_code.h"

#include <string>

#include "base/text.h"

namespace kel {

int CouncilCode(std::string_view kind) {
    const std::string upper = UpperAscii(kind);
    if (upper.find("CRMV") != std::string::npos) return 6;
    if (upper.find("CRM") != std::string::npos) return 3;
    if (upper.find("CRN") != std::string::npos) return 5;
    if (upper.find("CRO") != std::string::npos) return 4;
    return 9;
}

}  // namespace kel
