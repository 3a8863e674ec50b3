#pragma once
// The prescriber's state of a sales movement row: that of the address named
// on the prescription when that address exists, else the row's own med_uf.
// Addresses repeat across a run, so each is read once per run.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace kel {

class DataModule;
namespace db { class Query; }

class PrescriberStates {
public:
    explicit PrescriberStates(DataModule& dm) : dm_(dm) {}

    // `enderecosCol` and `medUfCol`: the row's enderecos_id and med_uf columns.
    std::string stateOf(const db::Query& row, int enderecosCol, int medUfCol);

private:
    DataModule& dm_;
    // The address's uf; nullopt when no address of that id exists.
    std::unordered_map<std::int32_t, std::optional<std::string>> cache_;
};

}  // namespace kel
