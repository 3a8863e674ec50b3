/*
 * Fills in default captions and then passes messages and questions on to a UserInteraction.
 */
#include "run/user_interaction.h"

#include "base/encoding.h"

namespace kel {

using namespace literals;

std::string DefaultAlertCaption(AlertKind kind) {
    switch (kind) {
    case AlertKind::Warning: return "Atenção"_w;
    case AlertKind::Error: return "Erro";
    case AlertKind::Information: return "Informação"_w;
    // Plain and any other kind get an empty caption.
    default: return {};
    }
}

void ShowAlert(UserInteraction& ui, const std::string& text, AlertKind kind, const std::string& caption) {
    // Only an empty caption is replaced, so a Plain box without one stays captionless.
    ui.showMessage(text, kind, caption.empty() ? DefaultAlertCaption(kind) : caption);
}

bool AskYesNo(UserInteraction& ui, const std::string& text, const std::string& caption) {
    return ui.askQuestion(text, caption.empty() ? std::string("Confirma") : caption);
}

}  // namespace kel
