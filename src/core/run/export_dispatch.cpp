/*
 * Picks the exporter of the chosen layout and turns the status it writes through a pointer into a
 * return value.
 */
#include "run/export_dispatch.h"

#include "data/data_module.h"
#include "layouts/closeup/closeup_export.h"
#include "layouts/inestra/inestra_export.h"
#include "layouts/tivit/tivit_export.h"
#include "layouts/genexis/genexis_export.h"
#include "layouts/ims/ims_export.h"

namespace kel {

ExportStatus RunLayoutExport(DataModule& dm, bool sendFtp) {
    // Queries the caller already lent are kept; only missing ones fall back to oConsulta and
    // oConsultaAux.
    if (!dm.request.mainQuery) dm.request.mainQuery = &dm.oConsulta;
    if (!dm.request.auxQuery) dm.request.auxQuery = &dm.oConsultaAux;
    // Each exporter reports its outcome through the pointer it is given.
    auto outcome = [](auto exporter) {
        // Failed is the starting value, so an exporter that never sets its status counts as
        // failed.
        ExportStatus status = ExportStatus::Failed;
        exporter(&status);
        return status;
    };
    switch (dm.request.options.layoutIndex) {
    case kLayoutCloseUp: return outcome([&](ExportStatus* s) { ExportCloseUp(dm, sendFtp, s); });
    case kLayoutGenexis: return outcome([&](ExportStatus* s) { ExportGenexis(dm, s); });
    case kLayoutIms: return outcome([&](ExportStatus* s) { ExportIms(dm, s); });
    case kLayoutTivit: return outcome([&](ExportStatus* s) { ExportTivit(dm, s); });
    case kLayoutInestra: return outcome([&](ExportStatus* s) { ExportInestra(dm, s); });
    default:
        return ExportStatus::NotAvailable;  // no layout chosen: nothing runs
    }
}

}  // namespace kel
