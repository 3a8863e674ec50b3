/*
 * Maps a branch id to the single character used in lojas_leram lists; ids outside 0 to 79 throw.
 */
#include "base/lojas_leram.h"

#include <stdexcept>

#include "base/encoding.h"
#include "base/text.h"

namespace kel {

using namespace literals;

std::string LojasLeramCode(int id) {
    // Holds 18 characters, one for each id from 36 to 53. For example, id 40 gives punctuation[4],
    // which is '+'.
    static const std::string punctuation = "@#$&+-!()={}[]<>;:";
    // Id 1 is special-cased to '*', so the digit '1' is never produced.
    if (id == 1) return "*";
    if (id == 0 || (id >= 2 && id <= 9)) return std::string(1, static_cast<char>('0' + id));
    if (id >= 10 && id <= 35) return std::string(1, static_cast<char>('A' + id - 10));
    if (id >= 36 && id <= 53) return std::string(1, punctuation[id - 36]);
    if (id >= 54 && id <= 79) return std::string(1, static_cast<char>('a' + id - 54));
    // The message keeps the ERP's wording, with the id put in place of %d.
    throw std::runtime_error(ReplaceAll("O filial_id %d não pode ser convertido para um \"lojas_leram\" válido"_w,
                                        "%d", std::to_string(id)));
}

}  // namespace kel
