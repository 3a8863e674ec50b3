#include "guarded_handler.h"

#include "base/encoding.h"
#include "run/run_checks.h"
#include "run/user_interaction.h"

namespace kel::gui {

using namespace kel::literals;

void RunGuarded(UserInteraction& ui, const std::function<void()>& handler) noexcept {
    std::string text;
    try {
        handler();
        return;
    } catch (const std::exception& e) {
        text = e.what();
    } catch (...) {
        text = "Erro inesperado."_w;
    }
    try {
        ShowAlert(ui, text, AlertKind::Error, InputCheckCaption());
    } catch (...) {
        // Not even the box could be shown; the window still goes on.
    }
}

}  // namespace kel::gui
