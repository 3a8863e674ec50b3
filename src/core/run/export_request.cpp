/*
 * Clears the run-specific parts of an export request, and turns a list of ids into the bracketed,
 * comma-separated text the statements use.
 */
#include "run/export_request.h"

namespace kel {

void ExportRequest::clearRun() {
    mainQuery = nullptr;
    auxQuery = nullptr;
    selectedBranch = 0;
    imsCode.clear();
    tivitCityCode.clear();
    closeUpSigla.clear();
    tivitCnpj.clear();
}

std::string FilterText(const std::vector<int>& ids) {
    if (ids.empty()) return {};
    std::string out = "(";
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i) out += ", ";
        out += std::to_string(ids[i]);
    }
    return out + ")";
}

}  // namespace kel
