#include "layouts/closeup/closeup_export.h"

#include "app/data_module.h"
#include "app/encoding.h"
#include "app/user_interaction.h"

namespace kel {

using namespace literals;

bool ExportCloseUp(DataModule& dm, bool /*sendFtp*/) {
    ShowAlert(dm.ui, "A exportação Close-Up ainda não está disponível nesta versão."_w, AlertKind::Information);
    return false;
}

}  // namespace kel
