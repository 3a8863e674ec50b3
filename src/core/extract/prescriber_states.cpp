/*
 * Finds a row's prescriber state from the address query of the data module, caching each id's
 * answer, including nullopt for a missing address. Repeated ids therefore cost no further query,
 * and id 0 or a missing address falls back to med_uf.
 */
#include "extract/prescriber_states.h"

#include "data/data_module.h"
#include "db/query.h"

namespace kel {

std::string PrescriberStates::stateOf(const db::Query& row, int enderecosCol, int medUfCol) {
    const std::int32_t id = row.field(enderecosCol).asInteger();
    if (id != 0) {
        auto it = cache_.find(id);
        if (it == cache_.end()) {
            dm_.openPrescriberAddress(id);
            std::optional<std::string> uf;
            if (!dm_.oQueryEndereco.eof()) uf = dm_.oQueryEndereco.field("uf").asString();
            dm_.oQueryEndereco.close();
            it = cache_.emplace(id, std::move(uf)).first;
        }
        if (it->second) return *it->second;
    }
    return row.field(medUfCol).asString();
}

}  // namespace kel
