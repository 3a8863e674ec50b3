#include "run/export_dispatch.h"

#include "data/data_module.h"
#include "base/encoding.h"
#include "run/user_interaction.h"
#include "layouts/closeup/closeup_export.h"
#include "layouts/inestra/inestra_export.h"
#include "layouts/tivit/tivit_export.h"
#include "layouts/genexis/genexis_export.h"
#include "layouts/ims/ims_export.h"
#include "settings/settings_files.h"

namespace kel {

using namespace literals;

ExportStatus RunLayoutExport(DataModule& dm, bool sendFtp) {
    if (!dm.request.mainQuery) dm.request.mainQuery = &dm.oConsulta;
    if (!dm.request.auxQuery) dm.request.auxQuery = &dm.oConsultaAux;
    switch (dm.request.options.layoutIndex) {
    case kLayoutCloseUp: {
        ExportStatus status = ExportStatus::Failed;
        ExportCloseUp(dm, sendFtp, &status);
        return status;
    }
    case kLayoutTivit: {
        ExportStatus status = ExportStatus::Failed;
        ExportTivit(dm, &status);
        return status;
    }
    case kLayoutInestra: {
        ExportStatus status = ExportStatus::Failed;
        ExportInestra(dm, &status);
        return status;
    }
    case kLayoutGenexis: {
        ExportStatus status = ExportStatus::Failed;
        ExportGenexis(dm, &status);
        return status;
    }
    case kLayoutIms: {
        ExportStatus status = ExportStatus::Failed;
        ExportIms(dm, &status);
        return status;
    }
    default:
        return ExportStatus::NotAvailable;  // no layout chosen: nothing runs
    }
}

}  // namespace kel
