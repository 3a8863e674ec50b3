#pragma once

#include <string>

namespace kel {

// The one-character code of a branch in the ERP's "lojas_leram" lists:
// 1 "*", 0 and 2-9 the digit, 10-35 "A"-"Z", 36-53 punctuation, 54-79
// "a"-"z". Any other id throws std::runtime_error with the ERP's message.
std::string LojasLeramCode(int filialId);

}  // namespace kel
