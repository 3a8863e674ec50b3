/*
 * Tests the administrator password dialog without running its event loop, so each button press is
 * handled as soon as it is made. open() builds a new TFSenhaAdm with a fixed prefix and date.
 * attempt() puts text into the password box and presses OK. accepted() and refused() check
 * visibility, result and tag together. Message boxes go to the scripted interaction `ui`, which
 * records them so their texts, kinds and captions can be asserted.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "admin_password_dialog.h"
#include "base/encoding.h"
#include "gui_fixture.h"
#include "scripted_interaction.h"

using namespace kel;
using namespace kel::gui;
using test::Child;

namespace {

const std::string kPrefix = "123456";
// The expected password is the prefix followed by the two-digit month of the date. For 16 April
// that gives 123456 + 04.
const DateTime kApril = DateTime::fromDate(2024, 4, 16);  // the password is 12345604

// The dialog shown without its own event loop: every press is seen at once,
// and its boxes go to the recording interaction.
class AdminPasswordDialogTest : public ::testing::Test {
protected:
    // Replacing the unique_ptr destroys any earlier dialog, so one test can open several in turn.
    // Each new dialog starts from its own state, including its own count of failed attempts.
    TFSenhaAdm& open(const DateTime& today = kApril) {
        dialog = std::make_unique<TFSenhaAdm>(ui, kPrefix, today);
        dialog->show();
        return *dialog;
    }
    // The text is set directly instead of typed, so this works without focus or an active window.
    void attempt(const char* typed) {
        Child<QLineEdit>(dialog.get(), "EditSenha")->setText(QString::fromUtf8(typed));
        Child<QPushButton>(dialog.get(), "BitBtn1")->click();
    }
    // An outcome counts only if all three agree: hidden, the matching QDialog result, and tag 1
    // for acceptance or 0 for refusal.
    bool accepted() const { return !dialog->isVisible() && dialog->result() == QDialog::Accepted && dialog->tag() == 1; }
    bool refused() const { return !dialog->isVisible() && dialog->result() == QDialog::Rejected && dialog->tag() == 0; }

    test::ScriptedInteraction ui;
    std::unique_ptr<TFSenhaAdm> dialog;
};

TEST_F(AdminPasswordDialogTest, LooksAsDesignedWithTheFocusInTheHiddenBox) {
    open();
    // Focus is only settled once the window is active, so the focus check below would be
    // unreliable without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("614 Senha Administrador"));
    EXPECT_EQ(Child<QLabel>(dialog.get(), "Label1")->text(), "Senha Administrador");
    EXPECT_TRUE(Child<QLabel>(dialog.get(), "Label1")->font().bold());
    auto* edit = Child<QLineEdit>(dialog.get(), "EditSenha");
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(QApplication::focusWidget(), edit);
    EXPECT_EQ(Child<QPushButton>(dialog.get(), "BitBtn1")->text(), "OK");
    EXPECT_EQ(Child<QPushButton>(dialog.get(), "BitBtn2")->text(), "Cancelar");
    EXPECT_GE(dialog->width(), 216);
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMaximizeButtonHint);
}

// Worked cases: 12345603 carries March's 03 against April's 04 and is refused. On 1 May the month
// is 05, so 12345604 no longer matches. A different prefix with the right month is also refused.
// Surrounding spaces and tabs are trimmed before the comparison.
TEST_F(AdminPasswordDialogTest, ThePasswordOfTheMonthTrimmedIsAccepted) {
    struct Case {
        const char* typed;
        DateTime today;
        bool accepted;
    } cases[] = {
        {"12345604", kApril, true},
        {"  12345604\t", kApril, true},
        {"12345603", kApril, false},                          // last month's
        {"12345604", DateTime::fromDate(2024, 5, 1), false},  // the month changed
        {"614614" "04", kApril, false},                       // another installation's prefix
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // `ui` is shared across cases, so its recorded messages are cleared before each case.
        // open() gives each case a fresh dialog.
        ui.messages.clear();
        open(c.today);
        attempt(c.typed);
        if (c.accepted) {
            EXPECT_TRUE(accepted());
            EXPECT_TRUE(ui.messages.empty());
        } else {
            EXPECT_TRUE(dialog->isVisible()) << "one wrong password does not close it";
            // ASSERT rather than EXPECT, because messages[0] is indexed just below.
            ASSERT_EQ(ui.messageTexts(), std::vector<std::string>{"Senha do administrador inválida."});
            EXPECT_EQ(ui.messages[0].kind, AlertKind::Warning);
            EXPECT_EQ(cp1252ToUtf8(ui.messages[0].caption), "Atenção");
            EXPECT_EQ(Child<QLineEdit>(dialog.get(), "EditSenha")->text(), QString::fromUtf8(c.typed))
                << "left as typed";
        }
    }
}

// Trace: "1" fails, making the count 1. "   " trims to empty and only asks for the password, so
// the count stays 1. "2" fails, making it 2, and the dialog stays open. "3" fails, making it 3,
// and closes the dialog as refused without a third invalid-password message. So only two such
// messages are expected.
TEST_F(AdminPasswordDialogTest, TheThirdWrongPasswordClosesWithoutAWord) {
    open();
    attempt("1");
    attempt("   ");  // empty: asked for, not counted
    attempt("2");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->failedAttempts(), 2);
    attempt("3");
    EXPECT_TRUE(refused());
    EXPECT_EQ(dialog->failedAttempts(), 3);
    EXPECT_EQ(ui.messageTexts(), (std::vector<std::string>{"Senha do administrador inválida.",
                                                           "Digite a senha do administrador.",
                                                           "Senha do administrador inválida."}));
}

// Three separate dialogs are used. Esc in the box refuses. Cancelar refuses even with the correct
// password typed. Return in the box first moves focus to OK, and a second Return then accepts.
TEST_F(AdminPasswordDialogTest, EscAndCancelarRefuseAndEnterGoesThroughOk) {
    open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    QTest::keyClick(Child<QLineEdit>(dialog.get(), "EditSenha"), Qt::Key_Escape);
    EXPECT_TRUE(refused());

    open();
    Child<QLineEdit>(dialog.get(), "EditSenha")->setText("12345604");
    Child<QPushButton>(dialog.get(), "BitBtn2")->click();
    EXPECT_TRUE(refused()) << "Cancelar ignores what was typed";

    open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    auto* edit = Child<QLineEdit>(dialog.get(), "EditSenha");
    QTest::keyClicks(edit, "12345604");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible()) << "the first Enter only moves to OK";
    EXPECT_EQ(QApplication::focusWidget(), Child<QPushButton>(dialog.get(), "BitBtn1"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(accepted());
    EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
