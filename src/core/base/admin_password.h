#pragma once
// The administrator password that unlocks closing the unattended window. It
// is never stored: it is the installation's six-digit prefix followed by the
// current month ("01" to "12"), so last month's password stops working on the
// first day of the next one.

#include <string>
#include <string_view>

#include "base/date_time.h"

namespace kel {

// The password valid on `today`.
std::string AdminPasswordOf(std::string_view prefix, const DateTime& today);

// Whether what was typed, blanks at both ends ignored, is that password.
bool IsAdminPassword(std::string_view typed, std::string_view prefix, const DateTime& today);

}  // namespace kel
