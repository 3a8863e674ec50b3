#pragma once
// The IMS run: for every day and every IMS store code among the marked
// branches, the purchases (B), stock (S), customers (C), products (P) and
// sales (V) files below the destination's year and month folders; then the
// optional sales listing, the divergence log, the month archive and the
// closing message.

#include <string>
#include <vector>

#include "run/export_dispatch.h"

namespace kel {

class DataModule;

// The order of a branch's sales statement for one day, added as its last
// line: sale time, then sale number, product and return mark (the keys the
// statement groups a branch's lines by), so lines sold in the same second
// come in the same order whatever plan the server picks.
extern const char* const kImsSalesOrderBy;

// Runs the export from dm.request. `status`, when given, tells the command
// line what happened.
void ExportIms(DataModule& dm, ExportStatus* status = nullptr);

// The ids of the branches marked "S" in the branch selection, in its order.
// Empty after "É necessário selecionar pelo menos uma filial." and the
// branch selection, when none is marked.
std::vector<int> MarkedBranchList(DataModule& dm);

// The archiver's arguments for a month folder: a, the archive path
// (DestFolder + Y/M/YM.rar) and the folder (DestFolder + Y/M).
std::vector<std::string> ImsArchiveArguments(const std::string& destFolder, const std::string& year,
                                             const std::string& month);

}  // namespace kel
