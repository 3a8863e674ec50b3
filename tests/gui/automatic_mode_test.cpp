/*
 * Tests the hourly automatic export-and-upload mode against a fixture database and a test FTP
 * server taken from the environment. start() opens the data module and builds AutomaticMode with
 * its clock and tray checks replaced by this fixture's fields. It then builds TFMain with the
 * mode's hooks and attaches the mode. Tests call TimerTimer() directly to run one check. Outcomes
 * are read from finished files in the destination, files starting with the sigla in the FTP home,
 * and close/data_ult_envio. `robot` records and answers boxes and dialogs. expectCheckEnded()
 * asserts the idle state every check must return to.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/autostart.h"
#include "base/cipher.h"
#include "base/encoding.h"
#include "base/maker.h"
#include "automatic_mode.h"
#include "gui_fixture.h"
#include "main_window.h"
#include "settings/ini_file.h"

using namespace kel;
using namespace kel::gui;
using namespace kel::literals;
using test::Child;
using test::IniValue;

namespace {

namespace fs = std::filesystem;

// Branch 3 sells once in each of the weeks from 1 and 8 April 2024 and once
// on 15 April, which no check before 23 April sends.
const char* kFixture = R"(
insert into filial (filial_id, nome, cgc, escritorio, apagado) values
  (1, 'Matriz', '11.222.333/0001-81', 'N', 'N'), (3, 'Loja Três', '11.222.333/0001-81', 'N', 'N');
insert into filial_config_layout (filial_id, cod_closeup, apagado) values (3, 33, 'N');
insert into grupo (grupo_id, descricao, apagado) values (4, 'Genéricos', 'N');
insert into fabricantes (fabricantes_id, descricao, cgc, apagado) values (2, 'EMS', '', 'N');
insert into produto (produto_id, descricao, barras, grupo_id, fabricantes_id, apagado, tipo) values
  (200, 'Água Oxigenada', '7891000100103', 4, 2, 'N', 'P');
insert into estoque_minimo (produto_id, filial_id, estoque) values (200, 3, 5);
insert into movment (movment_id, filial_id, produto_id, data_hora, quanti_uni, numlanc, usuario_id, oper) values
  (1, 3, 200, '2024-04-03 11:00:00', 1, '101', 7, 2),
  (2, 3, 200, '2024-04-10 11:00:00', 1, '102', 7, 2),
  (3, 3, 200, '2024-04-15 11:00:00', 1, '103', 7, 2);
)";

// The files of this suite on the FTP server and in the destination start
// with this sigla (other suites upload to the same account).
const std::string kSigla = "AM";

// The expected texts contain accented characters, so literals are converted from UTF-8 explicitly.
QString q(const char* utf8) { return QString::fromUtf8(utf8); }

class AutomaticModeTest : public test::GuiDatabaseTest {
protected:
    // The fixture is loaded once for the whole suite. No test here writes to those tables.
    static void SetUpTestSuite() { SetUpTestSuiteWith(kFixture); }
    void SetUp() override {
        GuiDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Without both FTP variables the test is skipped. If KEL_REQUIRE_SERVICES is "1" it fails
        // instead, and FAIL() returns before the skip is reached.
        if (!std::getenv("KEL_TEST_FTP_PORT") || !std::getenv("KEL_TEST_FTP_ROOT")) {
            const char* req = std::getenv("KEL_REQUIRE_SERVICES");
            if (req && std::string(req) == "1") FAIL() << "no test FTP server";
            GTEST_SKIP() << "no test FTP server (run ./scripts/test)";
        }
        // Clears an autostart entry and uploads left by earlier runs, so counts start from zero.
        fs::remove(AutostartEntryPath());
        removeUploads();
    }
    void TearDown() override {
        // The window is destroyed before the mode whose hooks it was built with. Uploads are
        // removed again so they do not reach the next test.
        window.reset();
        mode.reset();
        removeUploads();
        GuiDatabaseTest::TearDown();
    }

    static std::string ftpHome() { return std::string(std::getenv("KEL_TEST_FTP_ROOT")) + "/kel/"; }
    // Builds the FTP lines of the close section. The password is stored enciphered with the
    // built-in key, so enciphering a different word is how tests make the login fail.
    static std::string ftpAccount(const std::string& password) {
        return std::string("ftp_febrafar=127.0.0.1:") + std::getenv("KEL_TEST_FTP_PORT") +
               "\r\nftp_usuario=kel\r\nftp_senha=" + CipherText("E", password, builtin::kCipherKey) + "\r\n";
    }
    static void removeUploads() {
        std::error_code ec;
        // The error_code overload keeps a missing directory from throwing. rfind(kSigla, 0) == 0
        // is a starts-with test that limits removal to this suite's files.
        for (auto& e : fs::directory_iterator(ftpHome(), ec))
            if (e.path().filename().string().rfind(kSigla, 0) == 0) fs::remove(e.path(), ec);
    }

    std::string destination() const { return dir.path() + "saida"; }
    // ConfigIMPORT.ini in automatic mode (unless `sending` is off), the
    // destination existing; `closeExtra` goes to the section close.
    void settings(const std::string& closeExtra, bool sending = true) {
        // The destination is created first so the check does not ask whether to create it.
        fs::create_directories(destination());
        // The whole file is rewritten each time. closeExtra is appended after the account lines so
        // it lands in [close]. With `sending` false the program stays out of the mode, as the last
        // tests show.
        dir.write("ConfigIMPORT.ini", "[exportacao]\r\nIniciaAuto=0\r\ndefault=0\r\ndestino=" + destination() +
                                          "\r\n[close]\r\nsigla=" + kSigla + "\r\nenviar_febrafar=" +
                                          (sending ? "1" : "0") + "\r\n" + ftpAccount("kelsenha") + closeExtra);
    }
    // Changes one key in place. This lets a test alter the settings in the middle of a running
    // check.
    void setConfig(const std::string& section, const std::string& key, const std::string& value) {
        IniFile file(dir.file("ConfigIMPORT.ini"));
        file.writeString(section, key, value);
        file.save();
    }
    std::string config(const std::string& section, const std::string& key) {
        return IniValue(dir.file("ConfigIMPORT.ini"), section, key);
    }

    // The program's start: the mode, then the window built with its hooks.
    TFMain& start(const std::string& systemIniExtra = {}) {
        openDataModule("[FilialMatriz]\r\nCodFisica=1\r\n" + systemIniExtra);
        mode = std::make_unique<AutomaticMode>(*dm, *interaction);
        // The lambdas read the fixture's `today` and `tray` at each call, so later assignments to
        // them affect later checks.
        mode->today = [this] { return today; };
        mode->trayAvailable = [this] { return tray; };
        window = std::make_unique<TFMain>(*dm, *interaction, std::string(), mode->hooks());
        mode->attach(*window);
        window->show();
        // Exactly one box is expected at start. It is cleared so each test counts only its own
        // boxes.
        EXPECT_EQ(robot->boxes.size(), 1u) << "the start notice";
        robot->clear();
        return *window;
    }
    template <typename T>
    T* ctl(const char* name) {
        return Child<T>(window.get(), name);
    }

    // Finished files (".txt") in the destination and on the server.
    std::vector<std::string> written() const {
        std::vector<std::string> names;
        std::error_code ec;
        for (auto& e : fs::directory_iterator(destination() + "/CLOSE-UP", ec))
            if (e.path().extension() == ".txt") names.push_back(e.path().string());
        // Sorting makes index i line up with saleNumbers[i] and with the sorted uploaded() names.
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<std::string> uploaded() const {
        std::vector<std::string> names;
        std::error_code ec;
        for (auto& e : fs::directory_iterator(ftpHome(), ec))
            if (e.path().filename().string().rfind(kSigla, 0) == 0) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    void clearWritten() {
        std::error_code ec;
        fs::remove_all(destination() + "/CLOSE-UP", ec);
        removeUploads();
    }
    // The state every check ends in, however it went.
    void expectCheckEnded() {
        EXPECT_TRUE(mode->Timer->isActive()) << "the hourly timer runs again";
        // 3600000 ms is one hour.
        EXPECT_EQ(mode->Timer->interval(), 3600000);
        EXPECT_FALSE(window->isRunning());
        EXPECT_TRUE(ctl<QPushButton>("btnOK")->isEnabled());
        EXPECT_TRUE(ctl<QPushButton>("btnCancelar")->isEnabled());
        // A finished check must leave no pending query or sigla in the request.
        EXPECT_EQ(dm->request.mainQuery, nullptr);
        EXPECT_TRUE(dm->request.closeUpSigla.empty());
    }

    DateTime today = DateTime::fromDate(2024, 4, 16);
    bool tray = true;
    std::unique_ptr<AutomaticMode> mode;
    std::unique_ptr<TFMain> window;
};

// Traces with stored dates as the start of the next unsent week. Stored 08/04, checked 16/04: week
// 8–14 is complete, so sale 102 from 10 April is sent and 15/04 is stored. Stored 01/04, checked
// 14/04: week 8–14 ends today and does not count, so only 101 is sent and 08/04 is stored. With
// nothing stored, nothing is sent and the key stays missing, even years later.
TEST_F(AutomaticModeTest, EachCheckSendsEveryCompleteWeekNotSentYet) {
    struct Case {
        const char* stored;  // close/data_ult_envio, "" for none
        DateTime today;
        std::vector<std::string> saleNumbers;  // one file per week, in order
        const char* storedAfter;
    } cases[] = {
        {"15/04/2024", DateTime::fromDate(2024, 4, 16), {}, "15/04/2024"},              // this week has not ended
        {"08/04/2024", DateTime::fromDate(2024, 4, 16), {"0000000102"}, "15/04/2024"},  // one week
        {"01/04/2024", DateTime::fromDate(2024, 4, 16), {"0000000101", "0000000102"}, "15/04/2024"},
        {"01/04/2024", DateTime::fromDate(2024, 4, 14), {"0000000101"}, "08/04/2024"},  // the 2nd ends today
        {"", DateTime::fromDate(2024, 4, 16), {}, "<missing>"},                         // nothing, ever
        {"", DateTime::fromDate(2031, 1, 1), {}, "<missing>"},
    };
    settings("");
    start();
    EXPECT_TRUE(mode->Timer->isActive()) << "on from start";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " checked on " + FormatDateText("DD/MM/YYYY", c.today));
        // Each case clears earlier output and rewrites its own stored date, so cases do not depend
        // on one another.
        clearWritten();
        settings(*c.stored ? std::string("data_ult_envio=") + c.stored + "\r\n" : std::string());
        today = c.today;
        std::vector<bool> timerDuringWeeks;
        // Each time a week's start date is set, this records whether the hourly timer is running.
        // It is disconnected after the check so connections do not pile up across cases.
        QObject::connect(ctl<QDateEdit>("dtInicial"), &QDateEdit::dateChanged, mode.get(), [&] {
            timerDuringWeeks.push_back(mode->Timer->isActive());
        });
        mode->TimerTimer();
        QObject::disconnect(ctl<QDateEdit>("dtInicial"), nullptr, mode.get(), nullptr);

        EXPECT_TRUE(robot->boxes.empty()) << "no questions: " << robot->texts().join(" | ").toStdString();
        const auto files = written();
        ASSERT_EQ(files.size(), c.saleNumbers.size());
        for (std::size_t i = 0; i < files.size(); ++i)
            EXPECT_NE(test::ReadFileBytes(files[i]).find(c.saleNumbers[i]), std::string::npos) << files[i];
        auto sent = uploaded();
        ASSERT_EQ(sent.size(), files.size());
        // Each uploaded file has the same name as its local copy.
        for (std::size_t i = 0; i < files.size(); ++i) EXPECT_EQ(sent[i], fs::path(files[i]).filename().string());
        EXPECT_EQ(config("close", "data_ult_envio"), c.storedAfter);
        EXPECT_TRUE(std::none_of(timerDuringWeeks.begin(), timerDuringWeeks.end(), [](bool on) { return on; }))
            << "the timer is off while the weeks run";
        expectCheckEnded();
    }
    // The last case that sent anything was 01/04 checked on 14/04, which sent 1–7 April. That is
    // the week the pickers still show.
    EXPECT_EQ(ctl<QDateEdit>("dtInicial")->date(), QDate(2024, 4, 1)) << "the pickers show the last week sent";
    EXPECT_EQ(ctl<QDateEdit>("dtFinal")->date(), QDate(2024, 4, 7));
}

TEST_F(AutomaticModeTest, AFailedUploadStopsAtThatWeekWhichTheNextCheckSendsAgain) {
    settings("data_ult_envio=01/04/2024\r\n");
    start();
    // The account goes wrong just before the second week is exported.
    QObject::connect(ctl<QDateEdit>("dtInicial"), &QDateEdit::dateChanged, mode.get(), [&](const QDate& day) {
        // The password is broken only when the second week (from 8 April) starts. The first week
        // has uploaded by then, and the second week's upload fails.
        if (day == QDate(2024, 4, 8)) setConfig("close", "ftp_senha", CipherText("E", "errada", builtin::kCipherKey));
    });
    struct Moment {
        bool timer, ok, running;
    };
    std::vector<Moment> atBoxes;
    // Takes a snapshot at the moment the error box appears, to show the week is still running with
    // the timer off and OK disabled.
    robot->onBox = [&](QMessageBox*) {
        atBoxes.push_back({mode->Timer->isActive(), ctl<QPushButton>("btnOK")->isEnabled(), window->isRunning()});
    };
    mode->TimerTimer();

    ASSERT_EQ(robot->boxes.size(), 1u) << robot->texts().join(" | ").toStdString();
    EXPECT_TRUE(robot->boxes[0].text.startsWith(
        q("Ocorreu um erro ao enviar arquivo de exportação de vendas ao Servidor FTP.")));
    EXPECT_EQ(robot->boxes[0].caption, "Erro");
    ASSERT_EQ(atBoxes.size(), 1u);
    EXPECT_FALSE(atBoxes[0].timer);
    EXPECT_FALSE(atBoxes[0].ok) << "no OK while a week runs";
    EXPECT_TRUE(atBoxes[0].running);
    // Both weeks were written locally, but only the first reached the server, so the stored date
    // advances only past week 1–7.
    EXPECT_EQ(written().size(), 2u) << "the second file keeps its local copy";
    EXPECT_EQ(uploaded().size(), 1u);
    EXPECT_EQ(config("close", "data_ult_envio"), "08/04/2024") << "moved past the first week only";
    expectCheckEnded();

    setConfig("close", "ftp_senha", CipherText("E", "kelsenha", builtin::kCipherKey));
    robot->clear();
    // With the right password restored, the next check starts again at 8 April. It writes a third
    // local file holding sale 102 and uploads it, reaching 15/04.
    mode->TimerTimer();
    EXPECT_TRUE(robot->boxes.empty()) << robot->texts().join(" | ").toStdString();
    ASSERT_EQ(written().size(), 3u);
    EXPECT_NE(test::ReadFileBytes(written()[2]).find("0000000102"), std::string::npos);
    EXPECT_EQ(uploaded().size(), 2u);
    EXPECT_EQ(config("close", "data_ult_envio"), "15/04/2024");
}

TEST_F(AutomaticModeTest, SessionsTheServerEndedBetweenChecksAreOpenedAgain) {
    settings("data_ult_envio=01/04/2024\r\n");
    start();
    today = DateTime::fromDate(2024, 4, 9);
    mode->TimerTimer();
    ASSERT_EQ(written().size(), 1u);
    // A week idle: the server ends both sessions, the one the lists were
    // read on and the one the export streamed on.
    EXPECT_EQ(database().killSessions(), 2);
    today = DateTime::fromDate(2024, 4, 16);
    mode->TimerTimer();
    EXPECT_TRUE(robot->boxes.empty()) << robot->texts().join(" | ").toStdString();
    ASSERT_EQ(written().size(), 2u);
    EXPECT_NE(test::ReadFileBytes(written()[1]).find("0000000102"), std::string::npos);
    EXPECT_EQ(uploaded().size(), 2u);
    EXPECT_EQ(config("close", "data_ult_envio"), "15/04/2024");
    expectCheckEnded();
}

TEST_F(AutomaticModeTest, AMissingDestinationIsOfferedAtEveryCheckAndNoStopsIt) {
    settings("data_ult_envio=01/04/2024\r\n");
    start();
    fs::remove_all(destination());
    // Run twice to show each check asks again. Answering "&Não" gives the question and then the
    // creation error. The directory stays absent, the stored date is unchanged, and the timer
    // keeps running.
    for (int check = 0; check < 2; ++check) {
        robot->clear();
        robot->answer(q("&Não"));
        mode->TimerTimer();
        ASSERT_EQ(robot->boxes.size(), 2u) << robot->texts().join(" | ").toStdString();
        EXPECT_EQ(robot->boxes[0].text, q("O diretório \"") + QString::fromStdString(destination()) +
                                            q("/\" não existe, deseja cria-lo?"));
        EXPECT_EQ(robot->boxes[1].text, q("Erro ao criar diretório."));
        EXPECT_FALSE(fs::exists(destination()));
        EXPECT_EQ(config("close", "data_ult_envio"), "01/04/2024");
        EXPECT_TRUE(mode->Timer->isActive());
    }
    EXPECT_TRUE(uploaded().empty());
}

TEST_F(AutomaticModeTest, AnErrorEscapingTheExportStillRestartsTheTimer) {
    settings("data_ult_envio=01/04/2024\r\n");
    start();
    // The test closes the connection itself. The export error must still leave the check in its
    // normal ended state.
    dm->connection.close();  // closed by the program: not a dropped session, the export fails
    mode->TimerTimer();
    ASSERT_EQ(robot->boxes.size(), 1u) << robot->texts().join(" | ").toStdString();
    EXPECT_EQ(robot->boxes[0].icon, QMessageBox::Critical);
    EXPECT_EQ(config("close", "data_ult_envio"), "01/04/2024");
    expectCheckEnded();
}

TEST_F(AutomaticModeTest, ACheckFallingDuringARunStartedWithOkIsSkipped) {
    settings("data_ult_envio=01/04/2024\r\n");
    start();
    bool checked = false;
    // The check is started from inside the first box of OK's own run. The flag keeps it from
    // starting again on later boxes.
    robot->onBox = [&](QMessageBox*) {
        if (checked) return;
        checked = true;
        mode->TimerTimer();  // the question of OK's run is open
    };
    robot->answer(q("&Não"));
    ctl<QPushButton>("btnOK")->click();
    ASSERT_TRUE(checked);
    ASSERT_FALSE(robot->boxes.empty());
    EXPECT_EQ(robot->boxes[0].text, "Deseja enviar o arquivo para o Servidor FTP da FEBRAFAR?");
    // OK's question was answered "&Não", and the stored date and the server are unchanged. This
    // shows the nested check did not send anything either.
    EXPECT_EQ(config("close", "data_ult_envio"), "01/04/2024");
    EXPECT_TRUE(uploaded().empty());
    expectCheckEnded();
}

TEST_F(AutomaticModeTest, TheWindowHidesInTheNotificationAreaAndComesBack) {
    settings("");
    start();
    EXPECT_TRUE(mode->Minimizar->isActive()) << "the settings load started it";
    // The settings load armed the 10 ms hide timer. The test calls MinimizarTimer() directly
    // instead of waiting for it.
    EXPECT_EQ(mode->Minimizar->interval(), 10);
    EXPECT_FALSE(mode->Tray->isVisible()) << "inactive at start";
    int lastWindowClosed = 0;
    // Counts lastWindowClosed signals, which would mean a box shown while the window is hidden
    // could end the program.
    QObject::connect(qApp, &QGuiApplication::lastWindowClosed, mode.get(), [&] { ++lastWindowClosed; });

    mode->MinimizarTimer();
    EXPECT_FALSE(mode->Minimizar->isActive());
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(mode->Tray->isVisible());
    EXPECT_EQ(mode->Tray->toolTip(), "KEL SISTEMAS");
    ASSERT_EQ(mode->Tray->contextMenu()->actions().size(), 2);
    EXPECT_EQ(mode->Tray->contextMenu()->actions()[0]->text(), "Abrir");
    EXPECT_EQ(mode->Tray->contextMenu()->actions()[1]->text(), "Minimizar");

    // A box of the hourly check while hidden must not end the program.
    ShowAlert(dm->ui, "teste", AlertKind::Information);
    test::Settle();
    EXPECT_EQ(lastWindowClosed, 0);

    mode->Abrir1->trigger();
    EXPECT_TRUE(window->isVisible());
    mode->Minimizar1->trigger();
    EXPECT_FALSE(window->isVisible());
    // A Context activation leaves the window hidden, while a DoubleClick restores it.
    emit mode->Tray->activated(QSystemTrayIcon::Context);
    EXPECT_FALSE(window->isVisible());
    emit mode->Tray->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(mode->Tray->isVisible()) << "stays once active";

    // Closing the settings dialog loads the settings again, and hides again.
    robot->onDialog([](QDialog* dialog) { Child<QPushButton>(dialog, "btnCancelar")->click(); });
    Child<QAbstractButton>(window.get(), "SpeedButton1")->click();
    EXPECT_TRUE(mode->Minimizar->isActive());
    EXPECT_EQ(lastWindowClosed, 0);
}

TEST_F(AutomaticModeTest, WithoutANotificationAreaTheWindowIsMinimisedInstead) {
    tray = false;
    settings("");
    start();
    mode->MinimizarTimer();
    // With no notification area, MinimizarTimer minimises the window instead of hiding it, and no
    // tray icon is shown.
    EXPECT_TRUE(window->isMinimized());
    EXPECT_FALSE(mode->Tray->isVisible());
    mode->Abrir1Click();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isMinimized());
}

TEST_F(AutomaticModeTest, OutsideTheModeNothingHidesAndClosingAsksNoPassword) {
    // With sending off the mode is inactive, so no hide timer runs and Cancelar closes without the
    // password dialog.
    settings("", false);
    start();
    EXPECT_FALSE(mode->Minimizar->isActive());
    ctl<QPushButton>("btnCancelar")->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(robot->unexpectedDialogs.isEmpty()) << robot->unexpectedDialogs.join(",").toStdString();
}

TEST_F(AutomaticModeTest, ClosingInTheModeWantsTheAdministratorPassword) {
    settings("");
    // The prefix comes from [kel]/prefixo_admin. With today at 16 April, the valid password is
    // 12345604.
    start("[kel]\r\nprefixo_admin=123456\r\n");
    // The password dialog gets `typed` and OK, again after each message
    // box it raises; no text: Cancelar.
    QPointer<QPushButton> ok;
    auto answer = [&](const char* typed) {
        // The handler fills in the password and clicks OK later. With no text it presses Cancelar.
        robot->onDialog([typed, &ok](QDialog* dialog) {
            EXPECT_EQ(dialog->windowTitle(), "614 Senha Administrador");
            if (!typed) {
                Child<QPushButton>(dialog, "BitBtn2")->click();
                return;
            }
            Child<QLineEdit>(dialog, "EditSenha")->setText(typed);
            ok = Child<QPushButton>(dialog, "BitBtn1");
            test::ClickLater(ok);
        });
    };
    robot->onBox = [&](QMessageBox* box) {
        // When a message box closes, OK is clicked again while the password dialog still exists.
        // The QPointer becomes null once the dialog is gone. This repeats the attempt until the
        // dialog decides.
        QObject::connect(box, &QDialog::finished, mode.get(), [&] {
            if (ok) test::ClickLater(ok);
        });
    };
    // Hidden at start; closing is reached through "Abrir" and Fechar.
    mode->MinimizarTimer();
    mode->Abrir1->trigger();
    ctl<QLineEdit>("EditSiglaClose")->setText("RJ");
    answer(nullptr);
    ctl<QPushButton>("btnCancelar")->click();
    EXPECT_TRUE(window->isVisible()) << "Cancelar";
    EXPECT_EQ(config("close", "sigla"), kSigla) << "nothing saved";

    // The session ending goes through the same rules: last month's
    // password three times, and the program keeps running.
    answer("12345603");
    EXPECT_FALSE(mode->sessionEnding());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(robot->texts(), QStringList(2, q("Senha do administrador inválida.")));
    robot->clear();

    // The surrounding spaces are trimmed, so this is accepted. The window hides and the edited
    // sigla is saved.
    answer(" 12345604 ");
    EXPECT_TRUE(mode->sessionEnding());
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(robot->boxes.empty());
    EXPECT_TRUE(robot->unexpectedDialogs.isEmpty());
    EXPECT_EQ(config("close", "sigla"), "RJ") << "closing saved the settings";
}

}  // namespace
