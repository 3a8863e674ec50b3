#pragma once

#include <string_view>

namespace kel {

// Check digits of a company document. Eight digits above zero are checked as
// the short registration number (a Luhn-style digit); otherwise the text must
// hold exactly 14 digits, not all zero, whose two CNPJ check digits match.
// Punctuation is ignored.
bool IsValidCnpj(std::string_view text);

}  // namespace kel
