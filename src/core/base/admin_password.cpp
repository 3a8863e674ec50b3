/*
 * Builds the month-bound administrator password from the prefix and the two-digit month of the
 * given date, and checks typed text against it.
 */
#include "base/admin_password.h"

#include "base/text.h"

namespace kel {

std::string AdminPasswordOf(std::string_view prefix, const DateTime& today) {
    return std::string(prefix) + FormatDateText("mm", today);
}

bool IsAdminPassword(std::string_view typed, std::string_view prefix, const DateTime& today) {
    // Only the typed side is trimmed; the prefix is used as given.
    return Trim(typed) == AdminPasswordOf(prefix, today);
}

}  // namespace kel
