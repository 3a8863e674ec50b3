/*
 * Drives the settings dialog against two INI files in a temporary folder. Each test writes the
 * files it starts from, opens a new dialog through open(), works the controls by object name and
 * reads the stored keys back with config() and required(). SetUp keeps the static FTP login tester
 * and TearDown puts it back after destroying the dialog, then removes any autostart entry a save
 * created. expectState reads the three controls that follow the dialog's changed flag, which is
 * how most tests see an edit, a save or a cancel. robot.boxes lists the message boxes shown, so a
 * test can demand none or a given sequence.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <filesystem>

#include "platform/autostart.h"
#include "base/cipher.h"
#include "base/encoding.h"
#include "config_dialog.h"
#include "gui_fixture.h"
#include "transfer/ftp_upload.h"

using namespace kel;
using namespace kel::gui;
using namespace kel::literals;
using test::Child;
using test::IniValue;

namespace {

// Cipher key passed in the dialog's context and to CipherText, so a test builds or reads a stored
// password with the key the dialog uses.
const char* kKey = "KEL";

class ConfigDialogTest : public ::testing::Test {
protected:
    // The tester is static, so a lambda over a test's locals would outlive that test; the copy
    // kept here is restored in TearDown.
    void SetUp() override { savedTester = TFConfiguracoes::ftpLoginTester; }
    void TearDown() override {
        dialog.reset();
        TFConfiguracoes::ftpLoginTester = savedTester;
        DisableAutostart();
    }

    // Each call builds a new dialog from the files as they are now, and assigning to the
    // unique_ptr destroys any earlier one, so a loop can rewrite the files and reopen. The flag is
    // handed over as the main window's prescription box, which the dialog compares with the stored
    // key on opening.
    TFConfiguracoes& open(bool mainPrescriptionOnly = false) {
        dialog = std::make_unique<TFConfiguracoes>(ConfigDialogContext{dir.path(), kKey, {}, mainPrescriptionOnly});
        dialog->show();
        return *dialog;
    }
    template <typename T>
    T* control(const char* name) {
        return Child<T>(dialog.get(), name);
    }
    // The required-items file read by required() keeps one section per layout; an absent key comes
    // back as "<missing>", as the last test relies on.
    std::string config(const std::string& section, const std::string& key) {
        return IniValue(dir.file("ConfigIMPORT.ini"), section, key);
    }
    std::string required(const std::string& section, const std::string& key) {
        return IniValue(dir.file("Obrigatorios.ini"), section, key);
    }
    // Unchanged: Salvar hidden, "&Fechar", layout selectable.
    void expectState(bool changed) {
        EXPECT_EQ(control<QPushButton>("btnSalvar")->isVisible(), changed);
        EXPECT_EQ(control<QPushButton>("btnCancelar")->text(), changed ? "&Cancelar" : "&Fechar");
        EXPECT_EQ(control<QComboBox>("cmbLayout")->isEnabled(), !changed);
    }
    // QComboBox emits activated only for user choices, not for setCurrentIndex, so the signal is
    // raised by hand to run the dialog's layout handler.
    void chooseLayout(int index) {
        auto* combo = control<QComboBox>("cmbLayout");
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }

    test::TempDir dir;
    test::ModalRobot robot;
    std::unique_ptr<TFConfiguracoes> dialog;
    TFConfiguracoes::FtpLoginTester savedTester;
};

// The password is stored ciphered with mode "E" and kKey; the dialog must show it deciphered while
// sending is on.
TEST_F(ConfigDialogTest, OpensUnchangedWithTheStoredValues) {
    dir.write("ConfigIMPORT.ini",
              "[RECEITA]\r\nCLOSE-UP=1\r\n[close]\r\nenviar_febrafar=1\r\nftp_febrafar=ftp.febrafar.org\r\n"
              "ftp_usuario=loja\r\nftp_senha=" + CipherText("E", "s3nha", kKey) +
              "\r\nnovo_layout_closeup=1\r\n[exportacao]\r\nIniciaAuto=0\r\n[ims]\r\nformatar_codIms=1\r\n");
    dir.write("Obrigatorios.ini", "[CLOSE-UP]\r\nnom_medico=1\r\ncgc=1\r\n");
    open(true);

    EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("Configurações"));
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(control<QComboBox>("cmbLayout")->currentText(), "CLOSE-UP");
    EXPECT_TRUE(control<QCheckBox>("CheckBox9")->isChecked());
    EXPECT_TRUE(control<QCheckBox>("chkEnviarFEBRAFAR")->isChecked());
    EXPECT_EQ(control<QLineEdit>("EditFTP")->text(), "ftp.febrafar.org");
    EXPECT_EQ(control<QLineEdit>("EditUsuarioFTP")->text(), "loja");
    EXPECT_EQ(control<QLineEdit>("EditSenhaFTP")->text(), "s3nha");
    EXPECT_EQ(control<QLineEdit>("EditSenhaFTP")->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(control<QCheckBox>("checkNovoCloseUP")->isChecked());
    EXPECT_TRUE(control<QCheckBox>("ckbDivergencia")->isChecked()) << "absent key reads true";
    EXPECT_FALSE(control<QCheckBox>("checkIniciarWin")->isChecked());
    EXPECT_TRUE(control<QCheckBox>("checkFormatarCodIms")->isChecked());
    EXPECT_TRUE(control<QCheckBox>("nom_medico")->isChecked());
    EXPECT_TRUE(control<QCheckBox>("cgc")->isChecked());
    EXPECT_FALSE(control<QCheckBox>("desc_prod")->isChecked());
    EXPECT_TRUE(control<QGroupBox>("grpCampos")->isVisible());
    expectState(false);
}

// With no files the stored prescription key reads false, but the main window's box, passed as
// true, wins: the box is ticked and the difference makes the dialog open changed, ready to save.
TEST_F(ConfigDialogTest, OpensChangedWhenTheMainWindowsPrescriptionBoxDiffers) {
    open(true);  // RECEITA/CLOSE-UP absent: false
    EXPECT_TRUE(control<QCheckBox>("CheckBox9")->isChecked());
    expectState(true);
}

// Each edit is undone by Cancelar before the next, so every round starts unchanged and tests a
// single control.
TEST_F(ConfigDialogTest, EveryEditMarksTheDialogChanged) {
    open();
    const std::vector<std::function<void()>> edits = {
        [&] { control<QCheckBox>("med_uf")->click(); },
        [&] { control<QCheckBox>("CheckBox9")->click(); },
        [&] { control<QCheckBox>("checkNovoCloseUP")->click(); },
        [&] { control<QCheckBox>("chkEnviarFEBRAFAR")->click(); },
        [&] { control<QCheckBox>("ckbDivergencia")->click(); },
        [&] { control<QCheckBox>("checkIniciarWin")->click(); },
        [&] { control<QCheckBox>("checkFormatarCodIms")->click(); },
        [&] { QTest::keyClicks(control<QLineEdit>("EditFTP"), "x"); },
        [&] { QTest::keyClicks(control<QLineEdit>("EditUsuarioFTP"), "x"); },
        [&] { QTest::keyClicks(control<QLineEdit>("EditSenhaFTP"), "x"); },
    };
    for (std::size_t i = 0; i < edits.size(); ++i) {
        SCOPED_TRACE(i);
        edits[i]();
        expectState(true);
        control<QPushButton>("btnCancelar")->click();  // reverts
        expectState(false);
    }
    EXPECT_TRUE(dialog->isVisible());
    // Reverting only reads the stored values, so the settings file is never created.
    EXPECT_FALSE(std::filesystem::exists(dir.file("ConfigIMPORT.ini")));
}

TEST_F(ConfigDialogTest, SaveWritesEveryKeyAndTheAutostartEntry) {
    open();
    control<QCheckBox>("desc_prod")->click();
    control<QCheckBox>("med_cidade")->click();
    control<QCheckBox>("CheckBox9")->click();
    control<QCheckBox>("chkEnviarFEBRAFAR")->click();
    control<QLineEdit>("EditFTP")->setText("ftp.rede.com.br");
    control<QLineEdit>("EditUsuarioFTP")->setText("rede");
    control<QLineEdit>("EditSenhaFTP")->setText("segredo");
    control<QCheckBox>("checkNovoCloseUP")->click();
    control<QCheckBox>("ckbDivergencia")->click();
    control<QCheckBox>("checkFormatarCodIms")->click();
    control<QPushButton>("btnSalvar")->click();

    expectState(false);
    EXPECT_EQ(required("CLOSE-UP", "desc_prod"), "1");
    EXPECT_EQ(required("CLOSE-UP", "med_cidade"), "1");
    // Unticked boxes are written too, as 0, so the layout's section lists every item.
    EXPECT_EQ(required("CLOSE-UP", "nom_medico"), "0");
    EXPECT_EQ(config("RECEITA", "CLOSE-UP"), "1");
    EXPECT_EQ(config("exportacao", "receita"), "1");
    EXPECT_EQ(config("close", "enviar_febrafar"), "1");
    EXPECT_EQ(config("close", "ftp_febrafar"), "ftp.rede.com.br");
    EXPECT_EQ(config("close", "ftp_usuario"), "rede");
    // Deciphering the saved value with mode "D" and the same key gives back the typed text.
    EXPECT_EQ(CipherText("D", config("close", "ftp_senha"), kKey), "segredo");
    EXPECT_EQ(config("close", "novo_layout_closeup"), "1");
    // The divergence box starts ticked because its absent key reads true, so one click saves 0.
    EXPECT_EQ(config("close", "enviar_reg_divergentes"), "0");
    EXPECT_EQ(config("exportacao", "IniciaAuto"), "1");
    EXPECT_EQ(config("ims", "formatar_codIms"), "1");
    EXPECT_TRUE(std::filesystem::exists(AutostartEntryPath()));

    // A second save with the box unticked stores 0 and deletes the entry the first save made.
    control<QCheckBox>("checkIniciarWin")->click();
    control<QPushButton>("btnSalvar")->click();
    EXPECT_EQ(config("exportacao", "IniciaAuto"), "0");
    EXPECT_FALSE(std::filesystem::exists(AutostartEntryPath()));
    EXPECT_TRUE(robot.boxes.empty());
}

// Cancel goes back to the values in the file, not to defaults: the user name typed over the stored
// one returns.
TEST_F(ConfigDialogTest, CancelRevertsToTheStoredValues) {
    dir.write("ConfigIMPORT.ini", "[close]\r\nftp_usuario=loja\r\n");
    open();
    control<QLineEdit>("EditUsuarioFTP")->setText("outro");
    control<QCheckBox>("med_bairro")->click();
    control<QPushButton>("btnCancelar")->click();
    EXPECT_EQ(control<QLineEdit>("EditUsuarioFTP")->text(), "loja");
    EXPECT_FALSE(control<QCheckBox>("med_bairro")->isChecked());
    expectState(false);
    EXPECT_EQ(config("close", "ftp_usuario"), "loja");

    control<QPushButton>("btnCancelar")->click();  // now "&Fechar"
    EXPECT_FALSE(dialog->isVisible());
}

// Neither Escape nor a close request hides the dialog; only its own button does, once unchanged.
TEST_F(ConfigDialogTest, OnlyItsOwnButtonLeavesTheDialog) {
    open();
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());
    dialog->close();
    EXPECT_TRUE(dialog->isVisible());
}

// Every case but the first shows a blank box with no error box, and the blanking is not counted as
// an edit, so the dialog still opens unchanged.
TEST_F(ConfigDialogTest, StoredPasswordIsShownOnlyWhenSendingAndDecipherable) {
    struct Case {
        const char* name;
        bool sending;
        std::string stored;
        QString shown;
    };
    const Case cases[] = {
        {"sending, valid", true, CipherText("E", "abc", kKey), "abc"},
        {"not sending", false, CipherText("E", "abc", kKey), ""},
        {"zero", true, "0", ""},
        {"empty", true, "", ""},
        {"undecipherable", true, "ZZ", ""},
        {"not hexadecimal", true, "12XY34", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("ConfigIMPORT.ini", std::string("[close]\r\nenviar_febrafar=") + (c.sending ? "1" : "0") +
                                          "\r\nftp_senha=" + c.stored + "\r\n");
        open();
        EXPECT_EQ(control<QLineEdit>("EditSenhaFTP")->text(), c.shown);
        expectState(false);
        EXPECT_TRUE(robot.boxes.empty());
    }
}

// Sending is off, so the stored password is not shown; an edit is needed for Salvar to appear, and
// the save must still write a value.
TEST_F(ConfigDialogTest, SavingAnEmptyPasswordStoresTheCipherOfAnEmptyText) {
    dir.write("ConfigIMPORT.ini", "[close]\r\nenviar_febrafar=0\r\nftp_senha=" + CipherText("E", "abc", kKey) + "\r\n");
    open();
    control<QCheckBox>("checkNovoCloseUP")->click();
    control<QPushButton>("btnSalvar")->click();
    const std::string stored = config("close", "ftp_senha");
    // The saved value is two characters long, the ciphertext of empty text, not an empty key.
    EXPECT_EQ(stored.size(), 2u) << stored;
}

TEST_F(ConfigDialogTest, LeavingTheServerBoxDropsTheFirstFtpPrefix) {
    const std::pair<QString, QString> cases[] = {
        {"FTP://ftp.rede.com.br", "ftp.rede.com.br"},
        {"ftp://ftp.rede.com.br", "ftp.rede.com.br"},
        {"Ftp://fTp://host", "fTp://host"},
        {"host/FTP://x", "host/x"},
        {"ftp.rede.com.br", "ftp.rede.com.br"},
    };
    open();
    // Focus changes raise focus events only in the active window, so the test waits for activation
    // before moving the focus away from the server box.
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    auto* edit = control<QLineEdit>("EditFTP");
    for (const auto& [typed, kept] : cases) {
        edit->setFocus();
        edit->setText(typed);
        EXPECT_EQ(edit->text(), typed) << "only leaving the box strips";
        control<QLineEdit>("EditUsuarioFTP")->setFocus();
        EXPECT_EQ(edit->text(), kept);
    }
}

// The tester records the account it is given and returns answer, empty on the first click and a
// server reply on the second, so no connection is made.
TEST_F(ConfigDialogTest, FtpTestReportsSuccessAndFailureWithTheTypedAccount) {
    FtpAccount seen;
    std::string answer;
    TFConfiguracoes::ftpLoginTester = [&](const FtpAccount& account, UserInteraction&) {
        seen = account;
        return answer;
    };
    open();
    control<QLineEdit>("EditFTP")->setText("ftp.rede.com.br");
    control<QLineEdit>("EditUsuarioFTP")->setText("loja");
    control<QLineEdit>("EditSenhaFTP")->setText("s3nha");

    control<QToolButton>("btnTestarFTP")->click();
    EXPECT_EQ(seen.host, "ftp.rede.com.br");
    EXPECT_EQ(seen.user, "loja");
    EXPECT_EQ(seen.password, "s3nha");
    answer = "530 Login incorrect.";
    control<QToolButton>("btnTestarFTP")->click();

    ASSERT_EQ(robot.boxes.size(), 2u);
    EXPECT_EQ(robot.boxes[0].caption, "Aviso");
    EXPECT_EQ(robot.boxes[0].text, QString::fromUtf8("Conexão realizada com sucesso."));
    EXPECT_EQ(robot.boxes[0].icon, QMessageBox::Information);
    // A non-empty answer is an error, and its text follows the message after a newline.
    EXPECT_EQ(robot.boxes[1].caption, "Erro");
    EXPECT_EQ(robot.boxes[1].text, QString::fromUtf8("Ocorreu um erro ao conectar ao Servidor FTP.\n530 Login incorrect."));
    EXPECT_EQ(robot.boxes[1].icon, QMessageBox::Critical);
    EXPECT_FALSE(std::filesystem::exists(dir.file("ConfigIMPORT.ini"))) << "a test saves nothing";
}

// Layouts 0 to 2 show the required-items group and 3 and 4 hide it, yet the hidden boxes still
// load from and save to the chosen layout's own section.
TEST_F(ConfigDialogTest, TivitAndInestraHideTheRequiredItemsButStillSaveThem) {
    dir.write("Obrigatorios.ini", "[TIVIT]\r\nmed_uf=1\r\n");
    open();
    for (int index : {0, 1, 2, 3, 4}) {
        chooseLayout(index);
        EXPECT_EQ(control<QGroupBox>("grpCampos")->isVisible(), index <= 2) << index;
    }
    chooseLayout(3);
    EXPECT_TRUE(control<QCheckBox>("med_uf")->isChecked()) << "loaded from section TIVIT";
    control<QCheckBox>("checkNovoCloseUP")->click();
    control<QPushButton>("btnSalvar")->click();
    EXPECT_EQ(required("TIVIT", "med_uf"), "1");
    EXPECT_EQ(required("TIVIT", "desc_prod"), "0");
    // Only the chosen layout's section is written; the section of layout 0 stays absent.
    EXPECT_EQ(required("CLOSE-UP", "desc_prod"), "<missing>");
}

}  // namespace
