#pragma once
// The Close-Up export: one fixed-width sales file per run (old or new record
// layout), the branch file of the new layout, and the optional upload to
// FEBRAFAR.

#include <string>

namespace kel {

class DataModule;

// Runs the export from dm.request (which the front end filled) and returns
// true when the file was completed and, with sendFtp, uploaded.
bool ExportCloseUp(DataModule& dm, bool sendFtp);

}  // namespace kel
