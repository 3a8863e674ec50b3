/*
 * Drives the main export window over a test database whose rows are loaded once for the whole
 * suite, with its settings in a temporary ConfigIMPORT.ini. Each test writes its starting settings
 * through settings(), which also sets the start-with-the-session key to off unless given, opens
 * the window with openWindow or openQuietWindow, and works the controls by object name. The window
 * fills dm->request from its controls, and expectIdle checks that the per-run part is cleared
 * after each press of OK. robot answers and records message boxes and modal dialogs; tests that
 * change suite rows, environment variables or static hooks put them back themselves.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/autostart.h"
#include "base/encoding.h"
#include "base/maker.h"
#include "platform/platform.h"
#include "base/text.h"
#include "branch_lookup_combo.h"
#include "filter_selection_dialog.h"
#include "folder_edit.h"
#include "gui_fixture.h"
#include "gui_interaction.h"
#include "main_window.h"
#include "selection_grid.h"
#include "table_lock.h"
#include "settings/ini_file.h"

using namespace kel;
using namespace kel::gui;
using namespace kel::literals;
using test::Child;
using test::IniValue;

namespace {

namespace fs = std::filesystem;

// Branch 3 is the one branch a Close-Up run for "Todas" exports (1 is the
// head office, 5 has no valid CNPJ); it sold product 200 on 5 March 2024.
const char* kFixture = R"(
insert into filial (filial_id, nome, cgc, escritorio, apagado) values
  (1, 'Matriz', '11.222.333/0001-81', 'N', 'N'), (3, 'Loja Três', '11.222.333/0001-81', 'N', 'N'),
  (5, 'Loja Cinco', '123', 'N', 'N'), (6, 'Escritório', '', 'S', 'N');
insert into filial_config_layout (filial_id, cod_closeup, apagado) values (3, 33, 'N');
insert into grupo (grupo_id, descricao, apagado) values (4, 'Genéricos', 'N'), (7, 'Perfumaria', 'N'), (12, 'Vitaminas', 'N');
insert into fabricantes (fabricantes_id, descricao, cgc, apagado) values (2, 'EMS', '', 'N'), (5, 'Aché', '', 'N');
insert into produto (produto_id, descricao, barras, grupo_id, fabricantes_id, apagado, tipo) values
  (200, 'Água Oxigenada', '7891000100103', 4, 2, 'N', 'P');
insert into estoque_minimo (produto_id, filial_id, estoque) values (200, 3, 5);
insert into movment (movment_id, filial_id, produto_id, data_hora, quanti_uni, numlanc, usuario_id, oper) values
  (1, 3, 200, '2024-03-05 11:00:00', 1, '77', 7, 2);
)";

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

class MainWindowTest : public test::GuiDatabaseTest {
protected:
    // The rows are inserted once for the whole suite, so a test that changes them must restore
    // them before it ends.
    static void SetUpTestSuite() { SetUpTestSuiteWith(kFixture); }
    void SetUp() override {
        GuiDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Any autostart entry from an earlier test is removed, so the creation test sees only the
        // one the window registers.
        fs::remove(AutostartEntryPath());
        savedFolderChooser = FolderEdit::folderChooser;
    }
    void TearDown() override {
        // The window is released first, then the static folder chooser is restored and the base
        // fixture torn down.
        window.reset();
        FolderEdit::folderChooser = savedFolderChooser;
        GuiDatabaseTest::TearDown();
    }

    // The settings a test starts from; autostart off unless a test wants it.
    void settings(const std::string& ini) {
        dir.write("ConfigIMPORT.ini", ini);
        IniFile file(dir.file("ConfigIMPORT.ini"));
        // An absent key means starting with the session, and creation then registers the autostart
        // entry, as the first test shows; writing it as off keeps other tests from doing that.
        if (!file.hasKey("exportacao", "IniciaAuto")) file.writeBool("exportacao", "IniciaAuto", false);
        file.save();
    }

    TFMain& openWindow(AutomaticModeHooks hooks = {}) {
        openDataModule();
        // Each window gets a freshly opened data module, and the hooks are moved into it.
        window = std::make_unique<TFMain>(*dm, *interaction, std::string(), std::move(hooks));
        return *window;
    }
    // The window after its start notice, with nothing recorded yet.
    TFMain& openQuietWindow(AutomaticModeHooks hooks = {}) {
        openWindow(std::move(hooks));
        // Creation shows one notice; it is checked and cleared here so later assertions count only
        // the boxes a test causes.
        EXPECT_EQ(robot->boxes.size(), 1u);
        robot->clear();
        return *window;
    }

    template <typename T>
    T* ctl(const char* name) {
        return Child<T>(window.get(), name);
    }
    void chooseLayout(int index) {
        auto* combo = ctl<QComboBox>("cmbLayout");
        combo->setCurrentIndex(index);
        // activated is emitted only on user choices, so it is raised by hand to run the window's
        // layout handler.
        emit combo->activated(index);
    }
    void setDestination(const std::string& folder) {
        // Test paths are in Windows-1252 and are converted to UTF-8 before going into the box.
        ctl<FolderEdit>("dirDestino")->setText(QString::fromStdString(cp1252ToUtf8(folder)));
    }
    void setDates(QDate first, QDate last) {
        ctl<QDateEdit>("dtInicial")->setDate(first);
        ctl<QDateEdit>("dtFinal")->setDate(last);
    }
    void pressOK() { ctl<QPushButton>("btnOK")->click(); }
    std::string config(const std::string& section, const std::string& key) {
        return IniValue(dir.file("ConfigIMPORT.ini"), section, key);
    }
    // On a count mismatch the texts of all boxes are printed to show what appeared instead.
    void expectOnlyBox(const QString& text, const QString& caption, QMessageBox::Icon icon) {
        ASSERT_EQ(robot->boxes.size(), 1u) << robot->texts().join(" | ").toStdString();
        EXPECT_EQ(robot->boxes[0].text, text);
        EXPECT_EQ(robot->boxes[0].caption, caption);
        EXPECT_EQ(robot->boxes[0].icon, icon);
    }
    // After each handled press of OK the per-run fields are cleared and both buttons enabled
    // again; dates and filters are not checked because they survive a run.
    void expectIdle() {
        EXPECT_TRUE(ctl<QPushButton>("btnOK")->isEnabled());
        EXPECT_TRUE(ctl<QPushButton>("btnCancelar")->isEnabled());
        EXPECT_FALSE(window->isRunning());
        EXPECT_EQ(dm->request.mainQuery, nullptr);
        EXPECT_EQ(dm->request.auxQuery, nullptr);
        EXPECT_EQ(dm->request.selectedBranch, 0);
        EXPECT_TRUE(dm->request.closeUpSigla.empty());
        EXPECT_TRUE(dm->request.tivitCnpj.empty());
    }
    // The error_code overload makes a missing folder give an empty list instead of throwing, which
    // is how tests see that nothing was exported; sorting keeps comparisons free of directory
    // order.
    std::vector<std::string> filesIn(const std::string& folder) {
        std::vector<std::string> names;
        std::error_code ec;
        for (auto& e : fs::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::unique_ptr<TFMain> window;
    FolderEdit::FolderChooser savedFolderChooser;
};

// With the autostart key absent, creation registers the entry and writes default mail settings
// into a new email_envio.ini.
TEST_F(MainWindowTest, CreationShowsTheNoticeAndStartsWithTheDayAreaHidden) {
    dir.write("ConfigIMPORT.ini", "");  // IniciaAuto absent: start with the session
    openWindow();

    ASSERT_EQ(robot->boxes.size(), 1u);
    EXPECT_EQ(robot->boxes[0].caption, q("Atenção"));
    EXPECT_EQ(robot->boxes[0].text, q("Utilizar este programa para quem está usando a versão do SistemaKEL 2.0.1.0 acima"));
    EXPECT_EQ(robot->boxes[0].icon, QMessageBox::Information);
    EXPECT_EQ(robot->boxes[0].buttons.size(), 1);

    EXPECT_EQ(window->windowTitle(), q("Exportação Financeira - ") + QString::fromStdString(FileVersionText()));
    EXPECT_EQ(IniValue(dir.file("email_envio.ini"), "email_envio", "porta"), "587");
    EXPECT_EQ(IniValue(dir.file("email_envio.ini"), "email_envio", "smtp"), TConstantesKelClass::SmtpHost());
    EXPECT_TRUE(fs::exists(AutostartEntryPath()));

    // The day area starts hidden, so the window is created shorter than WindowHeight, and its size
    // is then fixed.
    EXPECT_EQ(window->height(), window->WindowHeight - 35);
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "fixed size";
    EXPECT_FALSE(window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    for (const char* hidden : {"lblDescricao", "lblProgresso", "lblFilial"})
        EXPECT_TRUE(ctl<QLabel>(hidden)->isHidden()) << hidden;
    EXPECT_TRUE(ctl<QProgressBar>("oProgressoAux")->isHidden());
    EXPECT_FALSE(ctl<QProgressBar>("oProgresso")->isHidden());
    EXPECT_EQ(ctl<QDateEdit>("dtInicial")->date(), QDate::currentDate());
    EXPECT_EQ(ctl<QDateEdit>("dtFinal")->date(), QDate::currentDate());
    EXPECT_EQ(ctl<QLabel>("lblGrupos")->text(), "Todos os grupos selecionados");
    EXPECT_EQ(ctl<QLabel>("lblLaboratorio")->text(), q("Todos os laboratórios selecionados"));
    EXPECT_EQ(ctl<QToolButton>("SpeedButton1")->toolTip(), q("Configurações"));
    EXPECT_EQ(ctl<QPushButton>("btnOK")->text(), "&OK");
    EXPECT_EQ(ctl<QPushButton>("btnCancelar")->text(), "&Fechar");
    auto* branches = ctl<QComboBox>("cmbFilial");
    EXPECT_EQ(branches->currentText(), "Todas");
    // Branch 6 is an office (escritorio 'S') and is left out of the list.
    EXPECT_EQ(branches->count(), 4) << "Todas and the three branches that are not offices";
}

// A mail settings file that already exists is left byte for byte, and an autostart key written as
// off registers nothing.
TEST_F(MainWindowTest, ExistingMailSettingsAndAutostartOffAreLeftAlone) {
    settings("");
    dir.write("email_envio.ini", "[email_envio]\r\nsmtp=meu.servidor\r\n");
    openWindow();
    EXPECT_EQ(dir.read("email_envio.ini"), "[email_envio]\r\nsmtp=meu.servidor\r\n");
    EXPECT_FALSE(fs::exists(AutostartEntryPath()));
}

TEST_F(MainWindowTest, TheLayoutChoiceShowsItsPanelAndItsBranchControls) {
    settings("[exportacao]\r\nrede=1\r\ndefault=2\r\n");
    openQuietWindow();
    const char* panels[] = {"pnlCloseUp", "pnlGenexis", "pnlMS", "pnlTivit", "pnlInestra"};
    // Layout 2 is visited first, while the stored network flag is still ticked; each other layout
    // unticks it on being arranged.
    for (int index : {2, 0, 1, 3, 4}) {
        SCOPED_TRACE(index);
        chooseLayout(index);
        // Exactly one of the five panels is shown, the one at the chosen index.
        for (int p = 0; p < 5; ++p) EXPECT_EQ(!ctl<QWidget>(panels[p])->isHidden(), p == index) << panels[p];
        const bool ims = index == 2;
        EXPECT_EQ(!ctl<QPushButton>("BtnSelFilial")->isHidden(), ims);
        EXPECT_EQ(!ctl<QLabel>("lblPerfil")->isHidden(), ims);
        EXPECT_EQ(!ctl<QComboBox>("cbPerfil")->isHidden(), ims);
        EXPECT_EQ(!ctl<QLabel>("Label10")->isHidden(), !ims);
        EXPECT_EQ(!ctl<QComboBox>("cmbFilial")->isHidden(), !ims);
        if (ims) EXPECT_TRUE(ctl<QCheckBox>("checkRede")->isChecked()) << "IMS keeps the network mode";
        else EXPECT_FALSE(ctl<QCheckBox>("checkRede")->isChecked());
    }
    // The network and delivery boxes stay hidden whatever the layout, though their values are
    // still loaded and saved.
    EXPECT_TRUE(ctl<QCheckBox>("checkRede")->isHidden());
    EXPECT_TRUE(ctl<QCheckBox>("checkDevilery")->isHidden());
    EXPECT_EQ(window->height(), window->WindowHeight - 35) << "the window keeps its size";
}

// SyncSettings(true) loads the file into the controls: the layout combo changes, but the panels
// stay as creation arranged them until a layout is chosen.
TEST_F(MainWindowTest, LoadingSettingsSetsTheLayoutWithoutRearrangingThePanels) {
    settings("[exportacao]\r\ndefault=3\r\n");
    openQuietWindow();
    EXPECT_FALSE(ctl<QWidget>("pnlTivit")->isHidden()) << "creation arranges the panels";
    settings("[exportacao]\r\ndefault=1\r\n");
    window->SyncSettings(true);
    EXPECT_EQ(ctl<QComboBox>("cmbLayout")->currentText(), "GENEXIS");
    EXPECT_FALSE(ctl<QWidget>("pnlTivit")->isHidden());
    EXPECT_TRUE(ctl<QWidget>("pnlGenexis")->isHidden());
}

// A stored index past the list leaves every panel hidden; OK then saves the settings, writing the
// file key as empty, and starts no run and shows no box.
TEST_F(MainWindowTest, AStoredLayoutOutsideTheListShowsNoPanelAndOkOnlySavesTheSettings) {
    settings("[exportacao]\r\ndefault=7\r\n");
    openQuietWindow();
    for (const char* panel : {"pnlCloseUp", "pnlGenexis", "pnlMS", "pnlTivit", "pnlInestra"})
        EXPECT_TRUE(ctl<QWidget>(panel)->isHidden()) << panel;
    setDestination(dir.path());
    pressOK();
    EXPECT_TRUE(robot->boxes.empty()) << robot->texts().join(" | ").toStdString();
    EXPECT_EQ(config("exportacao", "arquivo"), "") << "the settings were saved";
    expectIdle();
}

// One file sets every loaded key; the test checks each control, then changes several and saves
// with SyncSettings(false).
TEST_F(MainWindowTest, SettingsAreLoadedIntoTheControlsAndSavedBack) {
    settings("[caption]\r\ntitulo=Rede Boa Saúde\r\n"_w +
             "[exportacao]\r\ndestino=/srv/exportacao/\r\nreceita=1\r\ndefault=3\r\ndelivery=1\r\nperfil=2\r\n"
             "rede=1\r\nvendas_concluidas=1\r\nfilial_id=3\r\n"
             "[close]\r\nsigla=RJ\r\ncodigo=0042\r\nnovo_layout_closeup=1\r\n"
             "[tivit]\r\ncidade=3550\r\nCNPJ=11.222.333/0001-81\r\n[ims]\r\ncodigo=AB12\r\nfilial=5\r\nformatar_codIms=1\r\n");
    openQuietWindow();

    EXPECT_EQ(window->windowTitle(), q("Rede Boa Saúde - ") + QString::fromStdString(FileVersionText()));
    EXPECT_EQ(ctl<FolderEdit>("dirDestino")->text(), "/srv/exportacao/");
    EXPECT_TRUE(ctl<QCheckBox>("chkReceita")->isChecked());
    EXPECT_EQ(ctl<QComboBox>("cmbLayout")->currentIndex(), 3);
    EXPECT_TRUE(ctl<QCheckBox>("checkDevilery")->isChecked());
    EXPECT_EQ(ctl<QComboBox>("cbPerfil")->currentText(), "Distribuidor");
    EXPECT_FALSE(ctl<QCheckBox>("checkRede")->isChecked()) << "arranging a layout other than IMS unticks it";
    EXPECT_TRUE(ctl<QCheckBox>("checkVendasNConf")->isChecked());
    EXPECT_EQ(ctl<QLineEdit>("EditSiglaClose")->text(), "RJ");
    EXPECT_EQ(ctl<QLineEdit>("EditCodClose")->text(), "0042");
    EXPECT_EQ(ctl<QLineEdit>("EditCidadeTivit")->text(), "3550");
    EXPECT_EQ(ctl<QLineEdit>("EditCNPJ")->displayText(), "11.222.333/0001-81");
    EXPECT_EQ(ctl<QLineEdit>("EditCodigoIMS")->text(), "AB12");
    // The second branch combo is set by key from the stored branch of the code section.
    EXPECT_EQ(ctl<BranchLookupCombo>("cmbFilial2")->keyValue(), 5);
    EXPECT_EQ(ctl<BranchLookupCombo>("cmbFilial")->keyValue(), 3);
    EXPECT_EQ(ctl<QComboBox>("cmbFilial")->currentText(), q(" 3 - Loja Três"));
    // Setting the branch combo from the stored id also moves the data module's branch dataset to
    // that row.
    EXPECT_EQ(dm->oFilial.field("filial_id").asInteger(), 3) << "the choice moved the branch list";
    EXPECT_TRUE(window->NewCloseUpLayout);
    EXPECT_FALSE(window->SendToFebrafar);
    EXPECT_FALSE(window->AutoStart);
    // The code-format key goes straight into the request rather than into a control.
    EXPECT_TRUE(dm->request.formatImsCode);

    ctl<QLineEdit>("EditSiglaClose")->setText("mg");
    ctl<QLineEdit>("EditCodClose")->setText("7");
    ctl<QLineEdit>("EditCNPJ")->clear();
    ctl<QComboBox>("cmbFilial")->setCurrentIndex(0);
    chooseLayout(2);
    ctl<QComboBox>("cbPerfil")->setCurrentIndex(1);
    ctl<QCheckBox>("checkVendasNConf")->setChecked(false);
    setDestination("/srv/outro/");
    // The settings dialog switched sending on meanwhile: saving reads it back first.
    IniFile ini(dir.file("ConfigIMPORT.ini"));
    ini.writeBool("close", "enviar_febrafar", true);
    ini.save();
    window->SyncSettings(false);

    EXPECT_TRUE(window->SendToFebrafar);
    // The two-letter code is saved upper-cased: "mg" becomes "MG".
    EXPECT_EQ(config("close", "sigla"), "MG");
    EXPECT_EQ(config("close", "codigo"), "7");
    // The city code is saved from its box although layout 2 is now chosen.
    EXPECT_EQ(config("tivit", "cidade"), "3550");
    EXPECT_NE(dir.read("ConfigIMPORT.ini").find("CNPJ=  .   .   /    -  \r\n"), std::string::npos)
        << "the empty mask is saved with its blanks";
    EXPECT_EQ(config("ims", "codigo"), "AB12");
    EXPECT_EQ(config("ims", "filial"), "5");
    // The saved index is the chosen layout, 2, and the branch id is 0 because the first combo
    // entry, "Todas", was chosen.
    EXPECT_EQ(config("exportacao", "default"), "2");
    EXPECT_EQ(config("exportacao", "destino"), "/srv/outro/");
    EXPECT_EQ(config("exportacao", "arquivo"), "");
    EXPECT_EQ(config("exportacao", "receita"), "1");
    EXPECT_EQ(config("caption", "titulo"), "Rede Boa Saúde"_w);
    EXPECT_EQ(config("exportacao", "filial_id"), "0");
    EXPECT_EQ(config("exportacao", "delivery"), "1");
    // The profile is saved as the combo index.
    EXPECT_EQ(config("exportacao", "perfil"), "1");
    EXPECT_EQ(config("exportacao", "rede"), "0");
    EXPECT_EQ(config("exportacao", "vendas_concluidas"), "0");
    EXPECT_EQ(config("exportacao", "IniciaAuto"), "0") << "not the window's to write";
}

// The prescription box is written the moment it is clicked, in both directions, without pressing
// OK.
TEST_F(MainWindowTest, TickingPrescriptionsOnlyIsWrittenAtOnce) {
    settings("");
    openQuietWindow();
    ctl<QCheckBox>("chkReceita")->click();
    EXPECT_EQ(config("exportacao", "receita"), "1");
    ctl<QCheckBox>("chkReceita")->click();
    EXPECT_EQ(config("exportacao", "receita"), "0");
}

// Each case leaves one field wrong and presses OK with the focus on OK itself, expecting one box
// with no icon naming the field, the focus moved there and no run started.
TEST_F(MainWindowTest, InputChecksNameTheFieldAndPutTheFocusThere) {
    struct Case {
        const char* name;
        std::string ini;
        int layout;
        const char* field;  // control to fill, and its text
        const char* text;
        const char* message;
        const char* focus;
    };
    const Case cases[] = {
        {"sigla blank", "[close]\r\nsigla=\r\n", 0, "EditSiglaClose", "  ", "Preencha o campo \"Sigla\".",
         "EditSiglaClose"},
        {"new layout without code", "[close]\r\nsigla=SP\r\nnovo_layout_closeup=1\r\n", 0, "EditCodClose", "",
         "Preencha o campo \"Código da Farmácia\".", "EditCodClose"},
        {"new layout, code not a number", "[close]\r\nsigla=SP\r\nnovo_layout_closeup=1\r\n", 0, "EditCodClose",
         "AB", "Preencha o campo \"Código da Farmácia\".", "EditCodClose"},
        {"tivit without city", "[tivit]\r\ncidade=\r\n", 3, "EditCidadeTivit", "",
         "Preencha o campo \"Cod Cidade BMS\".", "EditCidadeTivit"},
        {"tivit cnpj of 13 digits", "[tivit]\r\ncidade=3550\r\n", 3, "EditCNPJ", "11.222.333/0001-8",
         "Preencha o campo \"CNPJ Distribuidor\"", "EditCNPJ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings(c.ini);
        openQuietWindow();
        // The window is shown so that focusWidget reflects where the check puts the focus.
        window->show();
        chooseLayout(c.layout);
        setDestination(dir.path());
        ctl<QLineEdit>(c.field)->setText(q(c.text));
        ctl<QPushButton>("btnOK")->setFocus();
        pressOK();
        expectOnlyBox(q(c.message), q("Geração de Arquivos"), QMessageBox::NoIcon);
        EXPECT_EQ(window->focusWidget(), ctl<QWidget>(c.focus));
        EXPECT_FALSE(window->isRunning());
        EXPECT_TRUE(ctl<QPushButton>("btnOK")->isEnabled());
        // Each case opens a new window on its own settings, so the previous one is destroyed and
        // its boxes cleared first.
        window.reset();
        robot->clear();
    }
}

// With the layout's prescription key set, the first OK ticks the prescription box, saves it and
// stops with a warning instead of running.
TEST_F(MainWindowTest, ALayoutThatNeedsPrescriptionsTicksTheBoxAndStops) {
    settings("[RECEITA]\r\nGENEXIS=1\r\n[exportacao]\r\ndefault=1\r\n");
    openQuietWindow();
    setDestination(dir.path());
    pressOK();
    expectOnlyBox(q("Este layout só pode ser gerado para vendas com receita"), q("Atenção"), QMessageBox::Warning);
    // The box ticked by the check is written to the settings at once.
    EXPECT_TRUE(ctl<QCheckBox>("chkReceita")->isChecked());
    EXPECT_EQ(config("exportacao", "receita"), "1");

    robot->clear();
    pressOK();  // the second press runs (no prescription sales in the window's days)
    expectOnlyBox(q("Não existem registros para esta seleção!"), q("Atenção"), QMessageBox::Warning);
    EXPECT_EQ(config("RECEITA", "CLOSE-UP"), "<missing>") << "only the chosen layout's key is asked for";
    EXPECT_EQ(config("RECEITA", "GENEXIS"), "1");
}

TEST_F(MainWindowTest, TheDestinationIsOfferedForCreationWithItsLayoutSubfolder) {
    struct Case {
        const char* name;
        std::string typed;
        QString answer;
        bool created;
    };
    // A folder that does not exist yet under the temporary folder; the third case types it in
    // quotes.
    const std::string missing = dir.path() + "nova";
    const Case cases[] = {
        {"declined", missing, "&Não", false},
        {"parent missing", dir.path() + "sem/pai", "&Sim", false},
        {"accepted, with quotes", "\"" + missing + "\"", "&Sim", true},
    };
    settings("[exportacao]\r\ndefault=1\r\n");
    openQuietWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        robot->clear();
        setDestination(c.typed);
        robot->answer(c.answer);
        pressOK();
        ASSERT_GE(robot->boxes.size(), 2u) << robot->texts().join(" | ").toStdString();
        // The question names the folder without quotes and with a trailing slash: typing
        // "\"<dir>nova\"" shows "<dir>nova/".
        const std::string shownFolder = ReplaceAll(c.typed, "\"", "") + "/";
        EXPECT_EQ(robot->boxes[0].text, q("O diretório \"") + QString::fromStdString(shownFolder) +
                                            q("\" não existe, deseja cria-lo?"));
        EXPECT_EQ(robot->boxes[0].caption, "Confirma");
        EXPECT_EQ(robot->boxes[0].icon, QMessageBox::Question);
        EXPECT_EQ(robot->boxes[0].buttons, QStringList({"&Sim", q("&Não")}));
        if (c.created) {
            // Accepting creates the folder with the layout's subfolder in it, and the request's
            // destination becomes that subfolder with a slash.
            EXPECT_TRUE(fs::is_directory(missing + "/GENEXIS"));
            EXPECT_EQ(dm->request.destFolder, missing + "/GENEXIS/");
            EXPECT_EQ(robot->boxes[1].text, q("Não existem registros para esta seleção!"));  // the run went on
        } else {
            // Declining and a missing parent end the same way: an error box with no icon and no
            // folder made.
            EXPECT_EQ(robot->boxes[1].text, q("Erro ao criar diretório."));
            EXPECT_EQ(robot->boxes[1].caption, q("Geração de Arquivos"));
            EXPECT_EQ(robot->boxes[1].icon, QMessageBox::NoIcon);
            EXPECT_FALSE(fs::exists(missing));
        }
    }
}

// FillExportRequest(true) copies the controls into dm->request, normalising some: the city code "
// 12 " is trimmed and padded to five digits, "00012".
TEST_F(MainWindowTest, FillingTheRequestReadsTheControlsAndClearingKeepsDatesAndFilters) {
    settings("[tivit]\r\ncidade= 12 \r\nCNPJ=11.222.333/0001-81\r\n[close]\r\nsigla=SP\r\ncodigo=42\r\n"
             "[ims]\r\ncodigo=X1\r\n");
    openQuietWindow();
    setDates(QDate(2024, 3, 5), QDate(2024, 3, 9));
    ctl<QLineEdit>("EditCNPJFabricante")->setText("57.507.378/0003-65");
    auto* branches = ctl<QComboBox>("cmbFilial");
    branches->setCurrentIndex(branches->findText(q(" 5 - Loja Cinco")));
    EXPECT_EQ(dm->oFilial.field("filial_id").asInteger(), 5);
    // The group filter is set directly on the request; filling keeps it.
    dm->request.groupFilter = {4};

    window->FillExportRequest(true);
    const ExportRequest& r = dm->request;
    EXPECT_EQ(r.mainQuery, &dm->oConsulta);
    EXPECT_EQ(r.auxQuery, &dm->oConsultaAux);
    EXPECT_EQ(r.firstDay, DateTime::fromDate(2024, 3, 5));
    EXPECT_EQ(r.lastDay, DateTime::fromDate(2024, 3, 9));
    EXPECT_EQ(r.closeUpSigla, "SP");
    EXPECT_EQ(r.imsCode, "X1");
    EXPECT_EQ(r.tivitCityCode, "00012");
    EXPECT_EQ(r.tivitCnpj, "11.222.333/0001-81");
    EXPECT_EQ(r.selectedBranch, 5);
    EXPECT_EQ(r.options.layoutIndex, 0);
    EXPECT_EQ(r.options.branchComboText, " 5 - Loja Cinco");
    EXPECT_EQ(r.options.currentBranchId, 5);
    EXPECT_EQ(r.options.pharmacyCode, "42");
    EXPECT_EQ(r.options.sigla, "SP");
    EXPECT_EQ(r.options.manufacturerCnpj, "57.507.378/0003-65");
    EXPECT_EQ(r.options.firstDayShown, DateTime::fromDate(2024, 3, 5));

    // Passing false clears what expectIdle checks.
    window->FillExportRequest(false);
    expectIdle();
    EXPECT_EQ(r.firstDay, DateTime::fromDate(2024, 3, 5));
    EXPECT_EQ(r.groupFilter, std::vector<int>{4});

    // Choosing the first entry makes selectedBranch 0.
    branches->setCurrentIndex(0);  // "Todas"
    window->FillExportRequest(true);
    EXPECT_EQ(r.selectedBranch, 0);
    EXPECT_EQ(r.options.branchComboText, "Todas");
    EXPECT_EQ(r.options.currentBranchId, 5) << "Todas leaves the branch list where it was";
}

TEST_F(MainWindowTest, TheFilterSummariesComeFromTheMarks) {
    struct Case {
        const char* name;
        bool groups;
        std::vector<int> keys;  // pressed in the dialog; F5 after a row number toggles that row
        std::vector<int> rows;  // rows for the F5 presses, in order
        QString label;
        std::vector<int> filter;
    };
    const Case cases[] = {
        {"closed at once", true, {}, {}, "Todos os grupos selecionados", {}},
        {"none marked", true, {Qt::Key_F7}, {}, "Todos os grupos selecionados", {}},
        {"one marked", true, {Qt::Key_F7, Qt::Key_F5}, {2}, "1 grupos selecionados", {12}},
        {"two marked", true, {Qt::Key_F7, Qt::Key_F5, Qt::Key_F5}, {0, 1}, "2 grupos selecionados", {4, 7}},
        {"reopened, closed at once", true, {}, {}, "2 grupos selecionados", {4, 7}},
        {"one unmarked", true, {Qt::Key_F6, Qt::Key_F5}, {1}, "2 grupos selecionados", {4, 12}},
        {"all marked", true, {Qt::Key_F6}, {}, "Todos os grupos selecionados", {}},
        {"one laboratory", false, {Qt::Key_F7, Qt::Key_F5}, {1}, q("1 laboratórios selecionados"), {5}},
        {"every laboratory", false, {Qt::Key_F6}, {}, q("Todos os laboratórios selecionados"), {}},
    };
    settings("");
    openQuietWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool opened = false;
        robot->onDialog([&](QDialog* d) {
            auto* dialog = static_cast<FilterSelectionDialog*>(d);
            opened = true;
            EXPECT_EQ(dialog->grid()->currentRow(), 0) << "the list starts on its first row";
            std::size_t row = 0;
            for (int key : c.keys) {
                // goToRow moves the grid before F5 so the toggle hits the row the case names.
                if (key == Qt::Key_F5) dialog->grid()->goToRow(c.rows[row++]);
                QTest::keyClick(dialog->grid(), static_cast<Qt::Key>(key));
            }
            QTest::keyClick(dialog->grid(), Qt::Key_F3);
        });
        ctl<QPushButton>(c.groups ? "btnFiltro" : "btnLaboratorio")->click();
        EXPECT_TRUE(opened);
        EXPECT_EQ(ctl<QLabel>(c.groups ? "lblGrupos" : "lblLaboratorio")->text(), c.label);
        EXPECT_EQ(c.groups ? dm->request.groupFilter : dm->request.labFilter, c.filter);
    }
    // No dialog opened that the robot had no handler for.
    EXPECT_TRUE(robot->unexpectedDialogs.isEmpty());
}

TEST_F(MainWindowTest, TheBranchDialogOfImsKeepsItsMarksWhicheverButtonClosesIt) {
    settings("[exportacao]\r\ndefault=2\r\n");
    openQuietWindow();
    robot->onDialog([](QDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Selecione a Filial");
        auto* grid = dialog->findChild<SelectionGrid*>("DBGrid1");
        grid->goToRow(1);
        QTest::keyClick(grid, Qt::Key_F5);
        Child<QPushButton>(dialog, "BtnCancelar")->click();
    });
    ctl<QPushButton>("BtnSelFilial")->click();
    // Row 1 of the branch dataset is the row toggled in the dialog; row 0 keeps its N.
    dm->oFilial.moveTo(1);
    EXPECT_EQ(dm->oFilial.field("marcado").asString(), "S");
    dm->oFilial.moveTo(0);
    EXPECT_EQ(dm->oFilial.field("marcado").asString(), "N");
}

// The run writes one file in the layout subfolder of the destination, named from the two-letter
// code, with the product name unaccented and the content ending in CRLF.
TEST_F(MainWindowTest, ACloseUpRunWritesItsFileWithTheButtonsDisabledMeanwhile) {
    settings("[close]\r\nsigla=SP\r\n");
    openQuietWindow();
    fs::create_directories(dir.path() + "saida");
    setDestination(dir.path() + "saida");
    setDates(QDate(2024, 3, 5), QDate(2024, 3, 5));
    // One entry per box shown during the run: OK enabled, Fechar enabled, running flag.
    std::vector<std::array<bool, 3>> duringRun;
    // onBox runs while the success box is up, still inside the run, so it sees the buttons and the
    // running flag as the export leaves them.
    robot->onBox = [&](QMessageBox*) {
        duringRun.push_back({ctl<QPushButton>("btnOK")->isEnabled(), ctl<QPushButton>("btnCancelar")->isEnabled(),
                             window->isRunning()});
    };
    pressOK();

    const std::string folder = dir.path() + "saida/CLOSE-UP/";
    const auto files = filesIn(folder);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].substr(0, 2), "SP");
    EXPECT_EQ(fs::path(files[0]).extension(), ".txt") << "no .kel left behind";
    const std::string content = test::ReadFileBytes(folder + files[0]);
    EXPECT_NE(content.find("Agua Oxigenada"), std::string::npos) << content;
    EXPECT_EQ(content.size() >= 2 ? content.substr(content.size() - 2) : content, "\r\n");

    // The message names the path with a .kel extension, though the folder holds only the .txt
    // file.
    expectOnlyBox(q("Arquivo Gerado com Sucesso!.\n--> ") + QString::fromStdString(folder + files[0].substr(0, files[0].size() - 4) + ".kel"),
                  q("Informação"), QMessageBox::Information);
    ASSERT_EQ(duringRun.size(), 1u);
    EXPECT_EQ(duringRun[0], (std::array<bool, 3>{false, false, true})) << "disabled while the exporter runs";
    expectIdle();
    // The gauge is back to 0 once the run is over.
    EXPECT_EQ(ctl<QProgressBar>("oProgresso")->value(), 0);
    EXPECT_EQ(config("close", "sigla"), "SP");
    EXPECT_EQ(config("exportacao", "destino"), dir.path() + "saida");
}

// A second session locks the sales table so the run's statement waits; the ticker, firing every 20
// ms through the window's event loop, counts how often the loop turns meanwhile and tries to close
// the window once the gauge is busy.
TEST_F(MainWindowTest, TheWindowLivesWhileTheServerHoldsTheSalesStatement) {
    settings("[close]\r\nsigla=SP\r\n");
    openQuietWindow();
    window->show();
    setDestination(dir.path());
    setDates(QDate(2024, 3, 5), QDate(2024, 3, 5));
    auto* gauge = ctl<QProgressBar>("oProgresso");

    // Another session holds the sales table for a second, as a long
    // statement would; a timer of the window's own keeps ticking meanwhile.
    test::TableLock lock(database(), "movment");
    int ticks = 0, ticksWhileHeld = 0, busyTicks = 0;
    bool closeRefused = false;
    QTimer ticker;
    ticker.setInterval(20);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        ++ticks;
        // A range of 0 to 0 is QProgressBar's busy indicator, so these ticks fall inside the wait.
        if (gauge->minimum() == 0 && gauge->maximum() == 0) {
            // Only the first busy tick tries to close; close() returning false means the window
            // refused.
            if (++busyTicks == 1) closeRefused = !window->close();
        }
    });
    ticker.start();
    // After one second the count so far is kept and the lock released; at 20 ms a freely turning
    // loop could count up to 50 ticks, and the test asks for 10.
    QTimer::singleShot(1000, [&] {
        ticksWhileHeld = ticks;
        lock.release();
    });
    // pressOK returns only once the run has ended, so everything below sees its final state.
    pressOK();
    ticker.stop();

    EXPECT_FALSE(lock.held()) << "the run waited for the statement";
    // The window handles its events every 50 ms or so: about 20 turns in the
    // second, against one for a window that blocks.
    EXPECT_GE(ticksWhileHeld, 10) << "the event loop ran all through the wait";
    EXPECT_GE(busyTicks, 5) << "the gauge showed it was busy";
    EXPECT_LT(interaction->longestEventGap(), std::chrono::milliseconds(1000)) << "never one long gap";
    EXPECT_TRUE(closeRefused) << "closing stays refused during the wait";
    EXPECT_TRUE(window->isVisible());
    EXPECT_NE(gauge->maximum(), 0) << "a count again after the run";

    const auto files = filesIn(dir.path() + "CLOSE-UP/");
    ASSERT_EQ(files.size(), 1u);
    const std::string content = test::ReadFileBytes(dir.path() + "CLOSE-UP/" + files[0]);
    EXPECT_NE(content.find("Agua Oxigenada"), std::string::npos) << content;
    ASSERT_EQ(robot->boxes.size(), 1u) << robot->texts().join(" | ").toStdString();
    EXPECT_TRUE(robot->boxes[0].text.startsWith("Arquivo Gerado com Sucesso!."));
    expectIdle();
}

TEST_F(MainWindowTest, OkPressedAgainWhileTheChecksWaitForTheServerStartsNothing) {
    settings("[exportacao]\r\ndefault=2\r\n");
    openQuietWindow();
    setDestination(dir.path());
    // The IMS registration check reads the branches: held, OK's checks wait.
    test::TableLock lock(database(), "filial");
    bool pressedAgain = false;
    QTimer again;
    again.setInterval(10);
    QObject::connect(&again, &QTimer::timeout, [&] {
        // Only ticks inside the first click's handling come here.
        if (pressedAgain) return;
        pressedAgain = true;
        // invokeMethod calls the slot by name, so btnOKClick must stay an invokable slot; the lock
        // is released right after, letting the first check finish.
        QMetaObject::invokeMethod(window.get(), "btnOKClick");
        lock.release();
    });
    again.start();
    pressOK();
    again.stop();
    EXPECT_TRUE(pressedAgain);
    // One check and its one message (the registration window follows); no
    // refused statement, no second check.
    ASSERT_EQ(robot->boxes.size(), 1u) << robot->texts().join(" | ").toStdString();
    EXPECT_TRUE(robot->boxes[0].text.contains(q("sem código do IMS."))) << robot->boxes[0].text.toStdString();
    expectIdle();
}

TEST_F(MainWindowTest, SendingToFebrafarIsAskedBeforeACloseUpRun) {
    settings("[close]\r\nsigla=SP\r\nenviar_febrafar=1\r\n");
    int automaticLoads = 0;
    // The first hook runs when the window enters automatic mode; with sending on in the file,
    // creation enters it, which also sets both dates to yesterday.
    openQuietWindow({[&] { ++automaticLoads; }, {}});
    EXPECT_EQ(automaticLoads, 1);
    EXPECT_EQ(ctl<QDateEdit>("dtInicial")->date(), QDate::currentDate().addDays(-1)) << "automatic mode: yesterday";
    EXPECT_EQ(ctl<QDateEdit>("dtFinal")->date(), QDate::currentDate().addDays(-1));
    setDestination(dir.path());
    setDates(QDate(2024, 3, 5), QDate(2024, 3, 5));
    // Declining the upload question does not stop the file being written.
    robot->answer(q("&Não"));
    pressOK();
    ASSERT_EQ(robot->boxes.size(), 2u) << robot->texts().join(" | ").toStdString();
    EXPECT_EQ(robot->boxes[0].text, "Deseja enviar o arquivo para o Servidor FTP da FEBRAFAR?");
    EXPECT_EQ(robot->boxes[0].caption, q("Atenção"));
    EXPECT_EQ(robot->boxes[0].icon, QMessageBox::Question);
    EXPECT_TRUE(robot->boxes[1].text.startsWith("Arquivo Gerado com Sucesso!."));
    EXPECT_EQ(filesIn(dir.path() + "CLOSE-UP").size(), 1u);
}

// The error surfaces as one critical box, the run still ends, and the settings saved before the
// run stay saved.
TEST_F(MainWindowTest, AnErrorEscapingTheExporterIsShownAndTheRunStillEnds) {
    settings("[close]\r\nsigla=SP\r\n");
    openQuietWindow();
    setDestination(dir.path());
    dm->connection.close();  // the exporter's first statement fails
    pressOK();
    ASSERT_EQ(robot->boxes.size(), 1u) << robot->texts().join(" | ").toStdString();
    EXPECT_EQ(robot->boxes[0].icon, QMessageBox::Critical);
    EXPECT_FALSE(robot->boxes[0].text.isEmpty());
    expectIdle();
    EXPECT_EQ(config("close", "sigla"), "SP") << "the settings were saved";
}

// Whatever a handler meets (a settings file it cannot write, as under a
// read-only installation folder; a database that went away), the error is
// one box and the window is still there for the next press.
TEST_F(MainWindowTest, AnErrorInAHandlerIsOneBoxAndTheWindowGoesOn) {
    struct Case {
        const char* name;
        std::string ini;
        bool settingsUnwritable;
        bool connectionLost;
        std::function<void()> act;
        QString textPart;
    };
    // Each case fails at a different point: writing the prescription key, writing the settings on
    // OK, or reaching the database after the connection was closed.
    const Case cases[] = {
        {"ticking prescriptions only, settings unwritable", "", true, false,
         [this] { ctl<QCheckBox>("chkReceita")->click(); }, q("Não foi possível gravar o arquivo")},
        {"OK, settings unwritable", "[close]\r\nsigla=SP\r\n", true, false,
         [this] { pressOK(); }, q("Não foi possível gravar o arquivo")},
        {"IMS OK after the connection was lost", "[exportacao]\r\ndefault=2\r\n", false, true,
         [this] { pressOK(); }, q("Sem conexão com o banco de dados.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings(c.ini);
        openQuietWindow();
        setDestination(dir.path());
        if (c.settingsUnwritable) {
            // Root writes into a read-only folder; a folder where the file
            // should be replaced refuses everybody.
            fs::remove(dir.file("ConfigIMPORT.ini"));
            fs::create_directory(dir.file("ConfigIMPORT.ini"));
        }
        if (c.connectionLost) dm->connection.close();
        c.act();
        ASSERT_EQ(robot->boxes.size(), 1u) << robot->texts().join(" | ").toStdString();
        // Every handler error comes with the same caption and a critical icon.
        EXPECT_EQ(robot->boxes[0].caption, q("Geração de Arquivos"));
        EXPECT_EQ(robot->boxes[0].icon, QMessageBox::Critical);
        EXPECT_TRUE(robot->boxes[0].text.contains(c.textPart)) << robot->boxes[0].text.toStdString();
        expectIdle();
        // No run got far enough to create the layout subfolder.
        EXPECT_TRUE(filesIn(dir.path() + "CLOSE-UP").empty()) << "nothing was exported";
        window.reset();
        robot->clear();
        // remove_all because in two cases the settings path is a directory.
        fs::remove_all(dir.file("ConfigIMPORT.ini"));
    }
}

TEST_F(MainWindowTest, TivitRunsFromOkWithThePanelsInputs) {
    // The suite's one sale, given what Tivit needs: a branch postcode, a
    // manufacturer CNPJ and a buyer.
    database().exec("update filial set cep = '30110-000' where filial_id = 3;\n"
                    "update fabricantes set cgc = '57507378000365' where fabricantes_id = 2;\n"
                    "insert into clientes (clientes_id, nome, fis_jur, cpf) values (80, 'Ana', 'F', '123.456.789-01');\n"
                    "update movment set clientes_id = 80 where movment_id = 1;\n");
    // The destructor puts the suite's rows back even when an assertion below returns early.
    struct Restore {
        test::TestDatabase& db;
        ~Restore() {
            db.exec("update filial set cep = '' where filial_id = 3;\n"
                    "update fabricantes set cgc = '' where fabricantes_id = 2;\n"
                    "delete from clientes where clientes_id = 80;\n"
                    "update movment set clientes_id = NULL where movment_id = 1;\n");
        }
    } restore{database()};
    std::vector<std::vector<std::string>> logs;
    // The log presenter is replaced so any divergence lines are collected instead of opening a
    // window; it is restored straight after the run.
    const auto savedPresenter = GuiInteraction::errorLogPresenter;
    GuiInteraction::errorLogPresenter = [&logs](QWidget*, const std::vector<std::string>& lines) { logs.push_back(lines); };

    settings("[exportacao]\r\ndefault=3\r\n[tivit]\r\ncidade=3550\r\nCNPJ=11.222.333/0001-81\r\n");
    openQuietWindow();
    setDestination(dir.path());
    setDates(QDate(2024, 3, 5), QDate(2024, 3, 5));
    // The manufacturer box's text appears in the file's first record right after the stored
    // distributor number.
    ctl<QLineEdit>("EditCNPJFabricante")->setText("57.507.378/0003-65");
    pressOK();
    GuiInteraction::errorLogPresenter = savedPresenter;

    ASSERT_EQ(robot->boxes.size(), 1u) << robot->texts().join(" | ").toStdString();
    EXPECT_TRUE(robot->boxes[0].text.startsWith(q("Arquivo Gerado com Sucesso!.")));
    const std::string content = test::ReadFileBytes(dir.path() + "TIVIT/tivit.txt");
    const std::string start = "I11.222.333/0001-8157.507.378/0003-65\r\nV123.456.789-01    Loja Tres";
    EXPECT_EQ(content.substr(19, start.size()), start) << "accents stripped";
    EXPECT_EQ(content.substr(19 + 39 + 59, 9 + 5), "30110-000" "03550") << content;
    // No divergence lines were reported for the updated sale.
    EXPECT_TRUE(logs.empty());
    expectIdle();
    // The output file name is saved to the settings.
    EXPECT_EQ(config("tivit", "file"), "tivit.txt");
}

TEST_F(MainWindowTest, ClosingWantsTheSiglaForCloseUpAndAsksTheAutomaticLock) {
    settings("[close]\r\nsigla=\r\n");
    int asked = 0;
    bool allow = false;
    // The second hook is the lock asked before closing in automatic mode; it is consulted only
    // once the window's sending flag is set, and closing goes ahead only when it returns true.
    openQuietWindow({{}, [&] {
                         ++asked;
                         return allow;
                     }});
    window->show();
    // Closing checks the two-letter code first, as OK does, and stays open while it is blank.
    ctl<QPushButton>("btnCancelar")->click();
    expectOnlyBox(q("Preencha o campo \"Sigla\"."), q("Geração de Arquivos"), QMessageBox::NoIcon);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(asked, 0) << "the lock is only for automatic mode";

    ctl<QLineEdit>("EditSiglaClose")->setText("sp");
    window->SendToFebrafar = true;
    ctl<QPushButton>("btnCancelar")->click();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(window->isVisible());
    allow = true;
    ctl<QPushButton>("btnCancelar")->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(config("close", "sigla"), "SP") << "closing saves the settings";
}

// Of the two days chosen only the one with a sale gets files, written under year and month
// subfolders.
TEST_F(MainWindowTest, GenexisFromOKWritesTheFilesOfTheDayWithSales) {
    settings("[exportacao]\r\ndefault=1\r\n");
    openQuietWindow();
    setDestination(dir.path());
    setDates(QDate(2024, 3, 4), QDate(2024, 3, 5));
    pressOK();
    expectOnlyBox(q("Arquivo gerado com sucesso!"), q("Informação"), QMessageBox::Information);
    EXPECT_EQ(filesIn(dir.path() + "GENEXIS/2024/03"),
              (std::vector<std::string>{"estoque05032024000000.txt", "produto05032024000000.txt",
                                        "vendas05032024000000.txt"}));
    // The day area shown during the run is hidden again at its end.
    EXPECT_TRUE(ctl<QProgressBar>("oProgressoAux")->isHidden()) << "the day area goes with the run";
    expectIdle();
}

// With no branch carrying a registration code, OK shows the message first and then opens the
// registration window; cancelling it ends the press idle.
TEST_F(MainWindowTest, AnIncompleteImsRegistrationStopsTheRunAndOpensTheRegistration) {
    settings("[exportacao]\r\ndefault=2\r\n");
    openQuietWindow();
    setDestination(dir.path());
    QStringList opened;
    robot->onDialog([&](QDialog* dialog) {
        opened << dialog->windowTitle();
        EXPECT_EQ(robot->boxes.size(), 1u) << "the registration window comes after the message";
        Child<QPushButton>(dialog, "cmdCancelar")->click();
    });
    pressOK();
    ASSERT_EQ(robot->boxes.size(), 1u) << robot->texts().join(" | ").toStdString();
    EXPECT_TRUE(robot->boxes[0].text.contains(q("sem código do IMS."))) << robot->boxes[0].text.toStdString();
    EXPECT_EQ(robot->boxes[0].caption, q("Atenção"));
    EXPECT_EQ(robot->boxes[0].icon, QMessageBox::Information);
    EXPECT_EQ(opened, QStringList{q("Dados Cadastrais IMS")});
    EXPECT_TRUE(robot->unexpectedDialogs.isEmpty());
    expectIdle();
}

TEST_F(MainWindowTest, AnImsRunTakesTheWindowsProfileSummaryAndMarkedBranches) {
    database().exec(
        "update filial set codigo_ims = 12 where filial_id in (1, 3); "
        "update filial set loja_padrao_ims = 'S' where filial_id = 3; "
        "insert into entradas (entradas_id, filial_id, produto_id, data_hora, quantiuni, valorit) values "
        "(901, 3, 200, '2024-03-05 08:00:00', 1, 10)");
    // Two shell scripts are given to the program through environment variables as the text viewer
    // and the archiver; each writes its arguments to a temporary file and renames it, so the .args
    // file appears complete and the poll below never reads it half written.
    const std::string viewer = dir.file("viewer"), archiver = dir.file("rar");
    for (const std::string& program : {viewer, archiver}) {
        dir.write(fs::path(program).filename().string(), "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + program + ".tmp'\nmv '" + program + ".tmp' '" +
                                                            program + ".args'\n");
        // owner_all makes the scripts executable.
        fs::permissions(program, fs::perms::owner_all);
    }
    // The last argument 1 overwrites any value already set.
    setenv("KEL_TEXT_VIEWER", viewer.c_str(), 1);
    setenv("KEL_ARCHIVER", archiver.c_str(), 1);
    settings("[exportacao]\r\ndefault=2\r\n");
    openQuietWindow();
    setDestination(dir.path());
    setDates(QDate(2024, 3, 5), QDate(2024, 3, 5));
    ctl<QComboBox>("cbPerfil")->setCurrentIndex(kProfileDistributor);
    ctl<QCheckBox>("chkResumoVendas")->setChecked(true);

    // Nothing marked: the branch selection opens and the run ends.
    QString opened;
    robot->onDialog([&opened](QDialog* dialog) {
        opened = dialog->objectName();
        // Rejecting the selection leaves every branch unmarked, so the run ends with the message
        // below.
        dialog->reject();
    });
    pressOK();
    EXPECT_EQ(opened, "FSelecaoFilial");
    ASSERT_EQ(robot->boxes.size(), 1u) << robot->texts().join(" | ").toStdString();
    EXPECT_EQ(robot->boxes[0].text, q("É necessário selecionar pelo menos uma filial."));
    // The registration button stays enabled after each run.
    EXPECT_TRUE(ctl<QPushButton>("cmdIMS")->isEnabled());
    expectIdle();

    // Branch 3 marked: the distributor profile writes no purchases file, the
    // summary is written and handed to the viewer.
    robot->clear();
    // Branch 3 is marked straight in the data module's branch dataset, and the cursor goes back to
    // the first row.
    for (dm->oFilial.first(); !dm->oFilial.eof(); dm->oFilial.next())
        dm->oFilial.setValue("marcado", std::string(dm->oFilial.field("filial_id").asInteger() == 3 ? "S" : "N"));
    dm->oFilial.first();
    pressOK();
    // The suite rows and environment are put back before any assertion can end the test early.
    database().exec("update filial set codigo_ims = NULL, loja_padrao_ims = 'N'; delete from entradas");
    unsetenv("KEL_TEXT_VIEWER");
    unsetenv("KEL_ARCHIVER");
    ASSERT_FALSE(robot->boxes.empty());
    EXPECT_EQ(robot->boxes.back().text, q("Arquivo gerado com sucesso!")) << robot->texts().join(" | ").toStdString();
    const std::string month = dir.path() + "IMS/2024/03/";
    for (const char* name : {"C0012M03.D05", "P0012M03.D05", "V0012M03.D05", "S0012M03.D05", "ListaProduto.txt"})
        EXPECT_TRUE(fs::exists(month + name)) << name;
    EXPECT_FALSE(fs::exists(month + "B0012M03.D05"));
    // The viewer may finish after OK returns, so the test polls for its output, for at most 200
    // turns of 25 ms, five seconds.
    for (int i = 0; i < 200 && !fs::exists(viewer + ".args"); ++i) QTest::qWait(25);
    EXPECT_EQ(dir.read("viewer.args"), month + "ListaProduto.txt\n");
    EXPECT_TRUE(ctl<QPushButton>("cmdIMS")->isEnabled());
    expectIdle();
}

// Two handlers are queued, one for each window the buttons open, and each cancels its window.
TEST_F(MainWindowTest, PanelButtonsOpenTheRegistrationWindows) {
    settings("");
    openQuietWindow();
    QStringList opened;
    for (int i = 0; i < 2; ++i)
        robot->onDialog([&](QDialog* dialog) {
            opened << dialog->windowTitle();
            Child<QPushButton>(dialog, "cmdCancelar")->click();
        });
    ctl<QPushButton>("cmdCloseUp")->click();
    chooseLayout(2);
    ctl<QPushButton>("cmdIMS")->click();
    EXPECT_EQ(opened, QStringList({q("Dados Cadastrais Close-Up"), q("Dados Cadastrais IMS")}));
    EXPECT_TRUE(robot->boxes.empty()) << robot->texts().join(" | ").toStdString();
    EXPECT_TRUE(robot->unexpectedDialogs.isEmpty());
}

// The boxes filter keys as typed: the city box keeps up to five digits, so "1a2-b3 4567" gives
// "12345"; the two-letter box keeps letters upper-cased, "rjx" giving "RJ"; the code box takes
// four characters, "123456" giving "1234".
TEST_F(MainWindowTest, KeyboardRulesOfTheBoxes) {
    settings("[tivit]\r\ncidade=\r\n");
    openQuietWindow();
    window->show();
    chooseLayout(3);
    auto* city = ctl<QLineEdit>("EditCidadeTivit");
    QTest::keyClicks(city, "1a2-b3 4567");
    EXPECT_EQ(city->text(), "12345") << "digits only, five at most";
    QTest::keyClick(city, Qt::Key_Backspace);
    EXPECT_EQ(city->text(), "1234");
    EXPECT_EQ(ctl<QLineEdit>("EditCNPJFabricante")->displayText(), "  .   .   /    -  ");
    // The input mask shows its blanks; typing from the start fills it with digits.
    ctl<QLineEdit>("EditCNPJFabricante")->home(false);
    QTest::keyClicks(ctl<QLineEdit>("EditCNPJFabricante"), "11222333000181");
    EXPECT_EQ(ctl<QLineEdit>("EditCNPJFabricante")->displayText(), "11.222.333/0001-81");

    chooseLayout(0);
    QTest::keyClicks(ctl<QLineEdit>("EditSiglaClose"), "rjx");
    EXPECT_EQ(ctl<QLineEdit>("EditSiglaClose")->text(), "RJ");
    QTest::keyClicks(ctl<QLineEdit>("EditCodClose"), "123456");
    EXPECT_EQ(ctl<QLineEdit>("EditCodClose")->text(), "1234");

    // Return in the first date moves the focus to the second, and focus moves need the active
    // window.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ctl<QDateEdit>("dtInicial")->setFocus();
    QTest::keyClick(ctl<QDateEdit>("dtInicial"), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), ctl<QDateEdit>("dtFinal"));
    EXPECT_EQ(ctl<QDateEdit>("dtInicial")->displayFormat(), "dd/MM/yyyy");
}

TEST_F(MainWindowTest, TheFolderButtonBrowsesForTheDestination) {
    settings("");
    openQuietWindow();
    QString offered;
    // The chooser is handed the box's current text, and its answer gets a trailing slash.
    FolderEdit::folderChooser = [&](QWidget*, const QString& current) {
        offered = current;
        return QString("/srv/escolhida");
    };
    setDestination("/srv/antiga/");
    ctl<FolderEdit>("dirDestino")->browseButton()->click();
    EXPECT_EQ(offered, "/srv/antiga/");
    EXPECT_EQ(ctl<FolderEdit>("dirDestino")->text(), "/srv/escolhida/");
}

// Saving in the settings dialog turned sending on; closing it makes the window reload, which now
// enters automatic mode: the hook runs and the dates become yesterday.
TEST_F(MainWindowTest, ClosingTheSettingsDialogReloadsTheWindow) {
    settings("[close]\r\nsigla=SP\r\n");
    int automaticLoads = 0;
    openQuietWindow({[&] { ++automaticLoads; }, {}});
    EXPECT_EQ(automaticLoads, 0);
    robot->onDialog([](QDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), q("Configurações"));
        Child<QCheckBox>(dialog, "chkEnviarFEBRAFAR")->click();
        Child<QPushButton>(dialog, "btnSalvar")->click();
        Child<QPushButton>(dialog, "btnCancelar")->click();
    });
    ctl<QToolButton>("SpeedButton1")->click();
    EXPECT_TRUE(robot->unexpectedDialogs.isEmpty());
    EXPECT_EQ(config("close", "enviar_febrafar"), "1");
    EXPECT_TRUE(window->SendToFebrafar);
    EXPECT_EQ(automaticLoads, 1) << "the reload enters automatic mode";
    EXPECT_EQ(ctl<QDateEdit>("dtInicial")->date(), QDate::currentDate().addDays(-1));
}

}  // namespace
