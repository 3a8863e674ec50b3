#pragma once
// The Close-Up export: one fixed-width sales file per run (old or new record
// layout), the branch file of the new layout, and the optional upload to
// FEBRAFAR.

#include <string>

#include "run/export_dispatch.h"

namespace kel {

class DataModule;

// The order of the sales file, added to the sales statement as its last line.
extern const char* const kCloseUpOrderBy;

// Runs the export from dm.request (which the front end filled) and returns
// true when the file was completed and, with sendFtp, uploaded. `status`,
// when given, tells the command line what happened.
bool ExportCloseUp(DataModule& dm, bool sendFtp, ExportStatus* status = nullptr);

// The ids of the branches to export, "3,5,12"; empty (after its message)
// when there is none.
std::string CheckCloseUpBranches(DataModule& dm);

// The HTML body of the send notices (head office identity and signature).
std::string ComposeCloseUpNotice(DataModule& dm);

}  // namespace kel
