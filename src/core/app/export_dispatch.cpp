/*
 * Routes an export by the layout index in the request's options. Only Close-Up runs, and its true
 * or false becomes Written or Failed; sendFtp reaches only that export. Genexis, IMS, Tivit and
 * Inestra show an information box naming the layout and return NotAvailable, and any other index
 * returns NotAvailable without a box.
 */
#include "app/export_dispatch.h"

#include "app/data_module.h"
#include "app/encoding.h"
#include "app/user_interaction.h"
#include "layouts/closeup/closeup_export.h"
#include "settings/settings_files.h"

namespace kel {

using namespace literals;

ExportStatus RunLayoutExport(DataModule& dm, bool sendFtp) {
    switch (dm.request.options.layoutIndex) {
    case kLayoutCloseUp:
        return ExportCloseUp(dm, sendFtp) ? ExportStatus::Written : ExportStatus::Failed;
    case kLayoutGenexis:
    case kLayoutIms:
    case kLayoutTivit:
    case kLayoutInestra:
        ShowAlert(dm.ui, "O layout "_w + LayoutName(dm.request.options.layoutIndex) +
                             " ainda não está disponível nesta versão."_w,
                  AlertKind::Information);
        return ExportStatus::NotAvailable;
    default:
        return ExportStatus::NotAvailable;  // no layout chosen: nothing runs
    }
}

}  // namespace kel
