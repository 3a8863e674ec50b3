#pragma once
// Whether a sales movement row carries what the layout needs. Missing items
// are described in the run's divergence list; the answer decides whether the
// row is exported (Close-Up may export it anyway, see enviar_reg_divergentes).
//
// One check object serves one run: it reads Obrigatorios.ini and
// enviar_reg_divergentes once, keeps city names it looked up, and when the
// run ends adds to Obrigatorios.ini the keys it was asked for that the file
// does not hold yet (the ones it has are left as they are now).

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace kel {

class DataModule;
namespace db { class Query; }

// The exporter the shared routines serve (not the layout combo's index).
enum ActiveExportLayout : int { kActiveIms = 0, kActiveGenexis = 1, kActiveCloseUp = 2 };

using DivergenceList = std::vector<std::string>;

class RequiredFieldCheck {
public:
    RequiredFieldCheck(DataModule& dm, int activeExportLayout);
    ~RequiredFieldCheck();  // writes the keys back (errors there are not the run's)
    RequiredFieldCheck(const RequiredFieldCheck&) = delete;
    RequiredFieldCheck& operator=(const RequiredFieldCheck&) = delete;

    // Tests the current row of `row` (a sales movement query). Appends the
    // row's lines to `divergences` only when it fails. True when the row is
    // to be exported.
    bool check(db::Query& row, DivergenceList& divergences);

    // The required flag of a key of Obrigatorios.ini for this layout.
    bool isFieldRequired(const std::string& key);

    // Adds the keys asked for so far that Obrigatorios.ini lacks (once).
    void writeBack();

private:
    struct Columns;
    void bind(db::Query& row);
    std::string cityName(std::int64_t cidadeId);

    DataModule& dm_;
    int layout_;
    std::string section_;
    std::array<bool, 10> required_{};
    std::array<bool, 10> asked_{};
    bool sendDivergent_ = true;
    bool written_ = false;
    std::unordered_map<std::int64_t, std::string> cities_;
    std::vector<int> columns_;
    const db::Query* boundQuery_ = nullptr;
    std::uint64_t boundGeneration_ = 0;
};

// The Obrigatorios.ini section of an ActiveExportLayout value.
std::string RequiredFieldsSection(int activeExportLayout);

}  // namespace kel
