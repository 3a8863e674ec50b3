#pragma once
// The Tivit export: the sales of a branch (or of all) over the period in one
// fixed-width file grouped by manufacturer, from a statement of its own, with
// its own check of the rows and its own divergence report.

#include <string>

#include "run/export_dispatch.h"

namespace kel {

class DataModule;
struct ExportRequest;

// Runs the export from dm.request and returns true when the file was
// written. `status`, when given, tells the command line what happened.
bool ExportTivit(DataModule& dm, ExportStatus* status = nullptr);

// The statement of the run. The manufacturer filter typed by the user
// reaches it as digits only; the group and laboratory filters are whole
// numbers.
std::string BuildTivitQuery(const ExportRequest& request);

// A cheap count near the number of rows of that statement, for the gauge.
std::string TivitRowEstimate(const ExportRequest& request);

}  // namespace kel
