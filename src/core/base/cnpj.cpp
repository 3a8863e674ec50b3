/*
 * Validates company registration numbers by their check digits, after dropping every non-digit
 * character. Eight digits carry one doubled-digit check. Fourteen digits carry the two mod-11
 * check digits that cnpjCheckDigit computes with its weight tables.
 */
#include "base/cnpj.h"

#include <string>

#include "base/text.h"

namespace kel {
namespace {

// Assumes d holds only digits and that pos lies inside it.
int digit(const std::string& d, std::size_t pos) { return d[pos] - '0'; }

int cnpjCheckDigit(const std::string& d, std::size_t count, const int* weights) {
    int sum = 0;
    for (std::size_t i = 0; i < count; ++i) sum += digit(d, i) * weights[i];
    int r = sum % 11;
    // A remainder of 0 or 1 gives check digit 0, and any other remainder gives 11 minus it. For
    // example, sum 100 gives r 1 and digit 0; sum 105 gives r 6 and digit 5.
    return r < 2 ? 0 : 11 - r;
}

}  // namespace

bool IsValidCnpj(std::string_view text) {
    std::string d = KeepDigits(text);
    int total = 0;
    for (char c : d) total += c - '0';

    if (d.size() == 8 && total > 0) {
        int sum = 0;
        for (std::size_t i = 0; i < 7; ++i) {
            int v = digit(d, i);
            if (i % 2 == 0) {  // positions 1, 3, 5, 7
                v *= 2;
                // A doubled digit above 9 adds its two digits: 7 doubles to 14, which counts as 1
                // + 4 = 5.
                if (v >= 10) v = v / 10 + v % 10;
            }
            sum += v;
        }
        int check = sum % 10 == 0 ? 0 : 10 - sum % 10;
        return check == digit(d, 7);
    }

    // Fourteen zeros fail here because total is 0, even though their check digits would match.
    if (d.size() != 14 || total == 0) return false;
    static const int first[] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    static const int second[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    return cnpjCheckDigit(d, 12, first) == digit(d, 12) && cnpjCheckDigit(d, 13, second) == digit(d, 13);
}

}  // namespace kel
