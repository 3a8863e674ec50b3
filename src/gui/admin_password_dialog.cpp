/*
 * Builds the administrator password dialog and checks the typed text against IsAdminPassword,
 * using the prefix and date given at construction. Pressing OK runs BitBtn1Click. An empty entry
 * warns and leaves the dialog open. A match sets tag_ to 1 and accepts. Each miss adds to failed_,
 * and the third miss rejects. AskAdminPassword runs a fresh dialog modally and reads tag()
 * afterwards, so Cancel, the close button and three misses all give false.
 */
#include "admin_password_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "base/admin_password.h"
#include "base/encoding.h"
#include "base/text.h"
#include "run/user_interaction.h"
#include "key_filters.h"
#include "qt_text.h"
#include "window_helpers.h"

namespace kel::gui {

using namespace kel::literals;

namespace {

// Wrong passwords allowed in one showing; failed_ reaching this value rejects the dialog.
constexpr int kAttempts = 3;

}  // namespace

TFSenhaAdm::TFSenhaAdm(UserInteraction& interaction, std::string prefix, const DateTime& today, QWidget* parent)
    : QDialog(parent), ui_(interaction), prefix_(std::move(prefix)), today_(today) {
    setObjectName("FSenhaAdm");
    setWindowTitle(ui("614 Senha Administrador"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    Label1 = new QLabel(ui("Senha Administrador"), this);
    Label1->setObjectName("Label1");
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    EditSenha = new QLineEdit(this);
    EditSenha->setObjectName("EditSenha");
    ShowStarsForPassword(EditSenha);
    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), ui("OK"), this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn2 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), ui("Cancelar"), this);
    BitBtn2->setObjectName("BitBtn2");
    for (QPushButton* button : {BitBtn1, BitBtn2}) {
        button->setCursor(Qt::PointingHandCursor);
        // Enter in the box only moves to OK; a button presses itself on
        // Enter when it has the focus.
        button->setDefault(false);
        button->setAutoDefault(true);
    }
    EditSenha->installEventFilter(new EnterMovesFocusFilter(BitBtn1, EditSenha));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->addWidget(Label1);
    layout->addWidget(EditSenha);
    layout->addStretch(1);
    layout->addLayout(buttons);

    connect(BitBtn1, &QPushButton::clicked, this, &TFSenhaAdm::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    FixWindowSize(this, QSize(216, 146));
    CenterOnScreen(this);
    EditSenha->setFocus();
}

void TFSenhaAdm::BitBtn1Click() {
    const std::string typed = fromQt(EditSenha->text());
    // Blank or whitespace-only text is not counted as an attempt, so it never uses up one of the
    // three tries.
    if (Trim(typed).empty()) {
        ShowAlert(ui_, "Digite a senha do administrador.", AlertKind::Warning, "Atenção"_w);
        EditSenha->setFocus();
        return;
    }
    // The untrimmed text is compared, so leading or trailing spaces are part of what is checked.
    if (IsAdminPassword(typed, prefix_, today_)) {
        tag_ = 1;
        accept();
        return;
    }
    // The third wrong password ends this showing without a message.
    if (++failed_ >= kAttempts) {
        reject();
        return;
    }
    ShowAlert(ui_, "Senha do administrador inválida."_w, AlertKind::Warning, "Atenção"_w);
    EditSenha->setFocus();
}

bool AskAdminPassword(UserInteraction& interaction, const std::string& prefix, const DateTime& today,
                      QWidget* parent) {
    TFSenhaAdm dialog(interaction, prefix, today, parent);
    dialog.exec();
    // The result of exec is ignored; tag() is set only on a matched password, so it alone decides.
    return dialog.tag() == 1;
}

}  // namespace kel::gui
