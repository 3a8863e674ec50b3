#pragma once
// The Genexis export: for every day of the period on which the branch sold
// something, a product file, a sales file and a stock-position file in the
// year and month folder of the day.

#include "run/export_dispatch.h"

namespace kel {

class DataModule;

// The order of a day's sales statement, added as its last line: sale time,
// then sale number and product, so lines sold in the same second come in the
// same order whatever plan the server picks.
extern const char* const kGenexisOrderBy;

// Runs the export from dm.request (which the front end filled); true when
// at least one day's files were written. `status`, when given, tells the
// command line what happened. A file that cannot be created or written
// throws to the caller after the day's unfinished files were dropped.
bool ExportGenexis(DataModule& dm, ExportStatus* status = nullptr);

}  // namespace kel
