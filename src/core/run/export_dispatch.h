#pragma once
// Calls the exporter of the request's layout; the window's OK, the command
// line and the automatic FEBRAFAR catch-up all start runs through here.

namespace kel {

class DataModule;

enum class ExportStatus {
    Written,       // the run wrote its file(s)
    NoData,        // nothing to export in the selection
    Failed,        // a database, file or other failure (already reported)
    Declined,      // the user declined a question the run depends on (overwrite)
    UploadFailed,  // the files were written but the upload failed
    NotAvailable,  // this build has no exporter for the layout
};

// Runs the exporter of dm.request.options.layoutIndex. `sendFtp` only
// matters to Close-Up. Every outcome has been shown through dm.ui. The
// request's queries default to the data module's own when not lent yet.
ExportStatus RunLayoutExport(DataModule& dm, bool sendFtp);

}  // namespace kel
