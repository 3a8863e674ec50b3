/*
 * Tests the export run helpers against a test database. RunExportQuery opens the main query,
 * reports SQL errors and empty results through the scripted window, and streams rows while the
 * auxiliary query serves lookups; an optional estimate statement sizes the progress gauge until
 * the real count is known. ExportFile writes Windows-1252 text with CR LF to a hidden ".name.part"
 * file and puts it under its final name only on a completed close or publish, so a file that is
 * abandoned, dropped or fails leaves any earlier file as it was. Other tests cover the overwrite
 * question, the day gauge labels, the head-office fallback and which error texts reach the user.
 */
#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>

#include "data/data_module.h"
#include "base/encoding.h"
#include "base/errors.h"
#include "run/export_run.h"
#include "data/lookups.h"
#include "db/query.h"
#include "scripted_interaction.h"
#include "table_lock.h"
#include "temp_dir.h"
#include "test_database.h"

using namespace kel;
using namespace kel::literals;

// Each test gets a temp folder holding a system INI whose head-office CodLogica is 9, a DataModule
// connected through the scripted window, and the request's two query pointers set.
class ExportRunTest : public test::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // A skipped test or a failed base setup stops here, so no DataModule is built without a
        // database.
        if (IsSkipped() || HasFatalFailure()) return;
        database().writeSystemIni(dir.path(), "[FilialMatriz]\r\nCodLogica=9\r\n");
        dm = std::make_unique<DataModule>(dir.path(), ui);
        ASSERT_TRUE(dm->connectDatabase());
        // The request reaches the queries through these pointers: oConsulta carries the exported
        // rows and oConsultaAux the lookups, which the streaming test needs to run side by side.
        dm->request.mainQuery = &dm->oConsulta;
        dm->request.auxQuery = &dm->oConsultaAux;
    }
    test::TempDir dir;
    test::ScriptedInteraction ui;
    std::unique_ptr<DataModule> dm;
};

TEST_F(ExportRunTest, QueryErrorsAndEmptyResults) {
    dm->oConsulta.setSql("select * from tabela_inexistente");
    // A failed statement gives one Error alert whose text starts with a fixed line ended by a bare
    // CR, followed by the server's own message.
    EXPECT_FALSE(RunExportQuery(*dm, true));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Erro");
    EXPECT_EQ(ui.messages[0].kind, AlertKind::Error);
    EXPECT_EQ(ui.messages[0].text.rfind("Erro ao executar SQL!\r", 0), 0u);
    EXPECT_NE(ui.messages[0].text.find("tabela_inexistente' doesn't exist"), std::string::npos) << ui.messages[0].text;

    ui.messages.clear();
    dm->oConsulta.setSql("select 1 from filial where 1 = 0");
    // With the flag false an empty result fails without a message. With true, the same result
    // shows the "no records" warning, so the flag governs at least this message.
    EXPECT_FALSE(RunExportQuery(*dm, false));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FALSE(RunExportQuery(*dm, true));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Não existem registros para esta seleção!"_w);
    EXPECT_EQ(ui.messages[0].caption, "Atenção"_w);

    ui.messages.clear();
    dm->oConsulta.setSql("select 1 as um");
    // A query with a row succeeds without any message.
    EXPECT_TRUE(RunExportQuery(*dm, true));
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ExportRunTest, RowsStreamWhileLookupsUseTheFirstSession) {
    database().exec("insert into cidade (cidade_id, nome_cidade) values (1, 'A'), (2, 'B'), (3, 'C')");
    dm->oConsulta.setSql("select cidade_id from cidade order by cidade_id");
    // The third argument is a statement whose single value is the row estimate for the gauge, here
    // 10, until streaming reaches the end and the real count, 3, replaces it.
    ASSERT_TRUE(RunExportQuery(*dm, true, "select 10"));
    db::Query& rows = dm->oConsulta;
    EXPECT_TRUE(rows.isStreaming());
    EXPECT_EQ(rows.progressTotal(), 10);  // the estimate until the last row is read
    std::vector<std::string> names;
    for (rows.first(); !rows.eof(); rows.next())
        names.push_back(CityName(dm->oConsultaAux, rows.field("cidade_id").asInt64()));
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(rows.progressTotal(), 3);
    // Resetting the gauge with the estimate and then finishing it against the streamed query sets
    // both maximum and position to the real count, 3.
    ResetMainProgress(*dm, 10);
    FinishMainProgress(*dm, rows);
    EXPECT_EQ(ui.mainMaximum, 3);
    EXPECT_EQ(ui.mainPosition, 3);

    // A broken estimate costs only the gauge's end.
    dm->oConsulta.setSql("select cidade_id from cidade");
    // An estimate statement that fails does not fail the run; right after it the total reads 1.
    ASSERT_TRUE(RunExportQuery(*dm, true, "select nada from lugar_nenhum"));
    EXPECT_EQ(dm->oConsulta.progressTotal(), 1);
    // The inserted cities are removed, so later tests start from an empty table.
    database().exec("delete from cidade");
}

TEST_F(ExportRunTest, AHeldStatementKeepsTheGaugeBusyUntilItsFirstRow) {
    database().exec("insert into cidade (cidade_id, nome_cidade) values (1, 'A'), (2, 'B'), (3, 'C')");
    using Clock = std::chrono::steady_clock;
    auto since = [](Clock::time_point start) { return Clock::now() - start; };

    // Held until both the estimate and the main statement have waited.
    ui.databaseWaits = 0;  // connecting may have waited too
    {
        // While the table lock is held, each database wait calls back into the window. The
        // callback releases the lock once 400 ms have passed, so both the count statement and the
        // main statement wait on it.
        test::TableLock lock(database(), "cidade");
        const auto start = Clock::now();
        ui.onDatabaseWait = [&] {
            if (since(start) >= std::chrono::milliseconds(400)) lock.release();
        };
        dm->oConsulta.setSql("select cidade_id from cidade order by cidade_id");
        ASSERT_TRUE(RunExportQuery(*dm, true, "select count(*) from cidade"));
        EXPECT_FALSE(lock.held());
        // The window is told once that rows are awaited and once that the wait ended. Every
        // database wait in between is counted as a wait while awaiting rows.
        EXPECT_EQ(ui.awaitingRowsBegun, 1);
        EXPECT_EQ(ui.awaitingRowsEnded, 1);
        EXPECT_GE(ui.waitsAwaitingRows, 20) << "the window was called all through the wait";
        EXPECT_EQ(ui.waitsAwaitingRows, ui.databaseWaits);
        EXPECT_TRUE(ui.messages.empty());
        db::Query& rows = dm->oConsulta;
        // The total is 3, the value the count statement returns.
        EXPECT_EQ(rows.progressTotal(), 3);
        std::vector<std::int64_t> ids;
        for (rows.first(); !rows.eof(); rows.next()) ids.push_back(rows.field(0).asInt64());
        EXPECT_EQ(ids, (std::vector<std::int64_t>{1, 2, 3}));
    }

    // The server ends the session while the statement waits: the usual error,
    // and the busy gauge ends with it.
    {
        test::TableLock lock(database(), "cidade");
        const auto start = Clock::now();
        bool killed = false;
        // After 200 ms the callback looks up the waiting statement's session in the server's
        // process list, by the start of its text and the test database name, and kills it from the
        // test's own connection. The flag limits this to one kill.
        ui.onDatabaseWait = [&] {
            if (killed || since(start) < std::chrono::milliseconds(200)) return;
            killed = true;
            db::Query waiting(database().connection());
            waiting.setSql("select id from information_schema.processlist where info like 'select cidade_id, 2%' and db = " +
                           database().connection().quote(database().name()));
            waiting.open();
            ASSERT_FALSE(waiting.eof());
            database().connection().execute("KILL " + waiting.field(0).asString());
        };
        // The ", 2" makes this statement's text distinct, so the process-list search matches it
        // alone.
        dm->oConsulta.setSql("select cidade_id, 2 from cidade");
        EXPECT_FALSE(RunExportQuery(*dm, true));
        EXPECT_TRUE(killed);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text.rfind("Erro ao executar SQL!\r", 0), 0u);
        EXPECT_GT(ui.messages[0].text.size(), std::string("Erro ao executar SQL!\r").size());
        // The busy state ends on failure too: the end count reaches 2, awaitingRows is false
        // again, and the main query is left closed.
        EXPECT_EQ(ui.awaitingRowsEnded, 2);
        EXPECT_FALSE(ui.awaitingRows);
        EXPECT_FALSE(dm->oConsulta.isOpen());
    }
    ui.onDatabaseWait = {};
    // The next run finds a session again.
    dm->oConsulta.setSql("select cidade_id from cidade");
    // After the killed session a further run succeeds, so a lost session does not leave the module
    // unusable.
    EXPECT_TRUE(RunExportQuery(*dm, true));
    database().exec("delete from cidade");
}

TEST_F(ExportRunTest, FilesAreWindows1252WithCrLfAndStepTheGauge) {
    const std::string path = dir.path() + "saida.txt";
    ExportFile file;
    // The gauge is reset to 2 for the two lines below. Each WriteExportLine steps it once, so it
    // ends at 2 of 2.
    ResetMainProgress(*dm, 2);
    ASSERT_TRUE(OpenExportFile(*dm, path, file, true));
    // The line is converted to Windows-1252, so the accented letter is one byte in the file. Every
    // line, an empty one included, ends in CR LF.
    WriteExportLine(*dm, "Farmácia"_w, file);
    WriteExportLine(*dm, "", file);
    // With the last argument true, closing shows an Information message with the path after a bare
    // CR.
    CloseExportFile(*dm, path, file, true);
    EXPECT_EQ(dir.read("saida.txt"), "Farm\xE1" "cia\r\n\r\n");
    EXPECT_EQ(ui.mainPosition, 2);
    EXPECT_EQ(ui.mainMaximum, 2);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Arquivo Gerado com Sucesso!.\r--> " + path);
    EXPECT_EQ(ui.messages[0].kind, AlertKind::Information);
    EXPECT_EQ(ui.messages[0].caption, "Informação"_w);
}

TEST_F(ExportRunTest, OverwriteQuestion) {
    const std::string path = dir.path() + "velho.txt";
    dir.write("velho.txt", "antigo");

    ExportFile file;
    // The scripted window answers no: the open fails, the old file keeps its content, and an error
    // message follows the question.
    ui.answers = {false};
    EXPECT_FALSE(OpenExportFile(*dm, path, file, true));
    EXPECT_EQ(dir.read("velho.txt"), "antigo");
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0].text, "O Arquivo \"" + path + "\" já existe, deseja substitui-lo?"_w);
    EXPECT_EQ(ui.questions[0].caption, "Confirma");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Não foi possível gerar o arquivo."_w);
    EXPECT_EQ(ui.messages[0].kind, AlertKind::Error);

    // Yes keeps the earlier file until the new one is complete: a run that
    // fails midway leaves it as it was.
    ui.answers = {true};
    ASSERT_TRUE(OpenExportFile(*dm, path, file, true));
    EXPECT_EQ(dir.read("velho.txt"), "antigo");
    // Abandoning after a yes leaves the earlier content, since the new text went to a separate
    // part file.
    file.abandon();
    EXPECT_EQ(dir.read("velho.txt"), "antigo");
    ui.answers = {true};
    ASSERT_TRUE(OpenExportFile(*dm, path, file, true));
    // Closing the empty new file replaces the old one, so the file ends empty.
    file.close();
    EXPECT_EQ(dir.read("velho.txt"), "");

    // Without the question an existing file is simply replaced.
    dir.write("velho.txt", "antigo");
    ui.questions.clear();
    // With the ask flag false no question is asked, and the close replaces the file.
    ASSERT_TRUE(OpenExportFile(*dm, path, file, false));
    file.close();
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_EQ(dir.read("velho.txt"), "");
}

TEST_F(ExportRunTest, FileCreationErrorsReachTheCaller) {
    ExportFile file;
    // A missing folder makes OpenExportFile throw runtime_error rather than return false.
    EXPECT_THROW(OpenExportFile(*dm, dir.path() + "nao/existe.txt", file, true), std::runtime_error);
}

TEST_F(ExportRunTest, DayProgressLabels) {
    dm->request.firstDay = DateTime::fromDate(2024, 3, 5);
    // The day gauge is shown with the given maximum and labelled with the request's first day as
    // dd/mm/yyyy. The later call with 0 and true hides it.
    PrepareDayProgress(*dm, 4, false);
    EXPECT_TRUE(ui.dayVisible);
    EXPECT_EQ(ui.dayMaximum, 4);
    EXPECT_EQ(ui.dayLabelText, "Processando dia: 05/03/2024");
    // A branch text of only blanks leaves the branch label empty, while a name is shown after
    // "Filial: ". Each step adds its amount to the position, so 1 + 1 gives 2.
    StepDayProgress(*dm, 1, "06/03/2024", "   ");
    EXPECT_EQ(ui.dayLabelText, "Processando dia: 06/03/2024");
    EXPECT_EQ(ui.branchLabelText, "");
    StepDayProgress(*dm, 1, "06/03/2024", "Loja 3");
    EXPECT_EQ(ui.branchLabelText, "Filial: Loja 3");
    EXPECT_EQ(ui.dayPosition, 2);
    PrepareDayProgress(*dm, 0, true);
    EXPECT_FALSE(ui.dayVisible);
}

TEST_F(ExportRunTest, BranchOrHeadOffice) {
    // A nonzero branch is kept. Zero falls back to the request's head-office code, 9 from the
    // fixture INI, and stays 0 when that code is 0.
    EXPECT_EQ(BranchOrHeadOffice(*dm, 4), 4);
    EXPECT_EQ(BranchOrHeadOffice(*dm, 0), 9);
    dm->request.codLogica = 0;
    EXPECT_EQ(BranchOrHeadOffice(*dm, 0), 0);
}

// Only an ERP value that could not be read says more than the guard's text:
// the others (a lost server, a full disk) say nothing a user could mend.
TEST(ErrorGuardMessage, NamesOnlyTheValueThatCouldNotBeRead) {
    // Only a ConversionError adds its text after a blank line. Database and other errors give the
    // guard's text alone.
    EXPECT_EQ(ErrorGuardMessage("Erro ao gerar arquivo Tivit.", ConversionError("'X1' não é um valor inteiro válido"_w)),
              "Erro ao gerar arquivo Tivit.\n\n'X1' não é um valor inteiro válido"_w);
    EXPECT_EQ(ErrorGuardMessage("Erro ao gerar arquivo Tivit.", DatabaseError("Lost connection")),
              "Erro ao gerar arquivo Tivit.");
    EXPECT_EQ(ErrorGuardMessage("Erro ao gerar arquivo Tivit.", std::runtime_error("disco cheio")),
              "Erro ao gerar arquivo Tivit.");
}

// A full disk, as the file-size limit makes one: the failed line throws, and
// a caller that carries on past it still gets the failure at close, never a
// short file under the final name.
TEST(ExportFile, AWriteThatFailedFailsTheClose) {
    test::TempDir dir;
    rlimit saved{};
    // The file-size limit is lowered to 16 KiB and SIGXFSZ is ignored, so writing past the limit
    // fails with an error instead of ending the process. Both are restored after the block.
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 16 * 1024;
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

    bool writeFailed = false, closeFailed = false;
    {
        ExportFile file;
        file.create(dir.path() + "cheio.txt");
        const std::string line(1000, 'x');
        try {
            // 3000 lines of 1000 characters go far past 16 KiB, so writing must hit the limit.
            for (int i = 0; i < 3000; ++i) file.writeLine(line);
        } catch (const std::runtime_error&) {
            writeFailed = true;
        }
        try {
            // Close is still called after the failed write, and it throws too. Neither the final
            // name nor the part file is left behind.
            file.close();
        } catch (const std::runtime_error&) {
            closeFailed = true;
        }
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_TRUE(writeFailed);
    EXPECT_TRUE(closeFailed);
    EXPECT_FALSE(dir.exists("cheio.txt"));
    EXPECT_FALSE(dir.exists(".cheio.txt.part"));
}

TEST(ExportFile, TheFinalNameAppearsOnlyWhenTheFileIsComplete) {
    test::TempDir dir;
    dir.write("vendas.txt", "arquivo anterior");
    {
        ExportFile file;
        file.create(dir.path() + "vendas.txt");
        file.writeLine("linha 1");
        // Until the close, lines go to ".vendas.txt.part" beside the final name, which keeps the
        // earlier content.
        EXPECT_EQ(dir.read("vendas.txt"), "arquivo anterior");
        EXPECT_TRUE(dir.exists(".vendas.txt.part"));
        file.abandon();
    }
    EXPECT_EQ(dir.read("vendas.txt"), "arquivo anterior");
    EXPECT_FALSE(dir.exists(".vendas.txt.part"));
    {
        ExportFile file;
        file.create(dir.path() + "vendas.txt");
        file.writeLine("linha 1");
    }  // dropped unfinished, as when an exception leaves the run
    // Destroying an unclosed file removes its part file and leaves the earlier file unchanged.
    EXPECT_EQ(dir.read("vendas.txt"), "arquivo anterior");
    EXPECT_FALSE(dir.exists(".vendas.txt.part"));
    {
        // The window failing while it breathed through the wait for the disk
        // (its own error, not the file's) fails the close with that error.
        ExportFile file;
        file.create(dir.path() + "vendas.txt");
        file.writeLine("linha 1");
        // Close takes a callback that runs while waiting for the disk. An exception from it
        // propagates out of close, which leaves the file closed and unpublished.
        EXPECT_THROW(file.close([] { throw std::logic_error("janela fechada"); }), std::logic_error);
        EXPECT_FALSE(file.isOpen());
        file.publish();  // nothing to publish after a failed close
    }
    EXPECT_EQ(dir.read("vendas.txt"), "arquivo anterior");
    EXPECT_FALSE(dir.exists(".vendas.txt.part"));

    ExportFile file;
    file.create(dir.path() + "vendas.txt");
    file.writeLine("linha 1");
    // A plain close moves the part file to the final name, replacing the earlier content.
    file.close();
    EXPECT_EQ(dir.read("vendas.txt"), "linha 1\r\n");
    EXPECT_FALSE(dir.exists(".vendas.txt.part"));
}

TEST(ExportFile, LastTextWithoutLineEndAndACloseInTwoSteps) {
    test::TempDir dir;
    dir.write("estoque.txt", "arquivo anterior");
    ExportFile file;
    file.create(dir.path() + "estoque.txt");
    file.writeLine("H");
    // write adds text without CR LF, so the file ends in "T".
    file.write("T");
    // finish and publish split the close: finish completes the part file, and publish moves it to
    // the final name.
    file.finish();  // complete, but not under its name yet
    EXPECT_EQ(dir.read("estoque.txt"), "arquivo anterior");
    EXPECT_EQ(dir.read(".estoque.txt.part"), "H\r\nT");
    file.publish();
    EXPECT_EQ(dir.read("estoque.txt"), "H\r\nT");
    EXPECT_FALSE(dir.exists(".estoque.txt.part"));

    // Finished, then dropped because another file of its set failed.
    file.create(dir.path() + "estoque.txt");
    file.writeLine("outro");
    file.finish();
    // Abandoning after finish deletes the part file, so the later publish does nothing. After
    // that, write throws runtime_error.
    file.abandon();
    file.publish();  // nothing left to publish
    EXPECT_EQ(dir.read("estoque.txt"), "H\r\nT");
    EXPECT_FALSE(dir.exists(".estoque.txt.part"));
    EXPECT_THROW(file.write("x"), std::runtime_error);
}

TEST(ExportFile, ALargeFileHandedToTheDiskInStepsKeepsEveryLineInOrder) {
    test::TempDir dir;
    ExportFile file;
    file.create(dir.path() + "grande.txt");
    // About 20 MB: more than two of the steps in which it goes to the disk.
    const std::string body(198, 'x');
    const int lines = 100000;
    // Each line is 6 digits, 198 x's and CR LF, 206 bytes in all, so 100000 lines make 20.6 MB.
    for (int i = 0; i < lines; ++i) file.writeLine(std::to_string(100000 + i) + body);
    // The window breathes while the disk catches up.
    int breaths = 0;
    // The callback given to close runs at least once while the data reaches the disk.
    file.close([&breaths] { ++breaths; });
    EXPECT_GE(breaths, 1);
    const std::string content = dir.read("grande.txt");
    ASSERT_EQ(content.size(), static_cast<std::size_t>(lines) * 206);
    for (int i : {0, 40000, lines - 1})
        EXPECT_EQ(content.substr(static_cast<std::size_t>(i) * 206, 6), std::to_string(100000 + i));
    EXPECT_EQ(content.substr(content.size() - 2), "\r\n");
}

TEST(SaveLinesCrLf, WritesAndReportsUnwritableFolders) {
    test::TempDir dir;
    // Each call replaces the file and ends every line with CR LF. The byte in the second text is
    // written unchanged, and a missing folder throws runtime_error.
    SaveLinesCrLf(dir.path() + "log.txt", {"um", "dois"});
    EXPECT_EQ(dir.read("log.txt"), "um\r\ndois\r\n");
    SaveLinesCrLf(dir.path() + "log.txt", {"tr\xEAs"});
    EXPECT_EQ(dir.read("log.txt"), "tr\xEAs\r\n");
    EXPECT_THROW(SaveLinesCrLf(dir.path() + "nao-existe/log.txt", {"x"}), std::runtime_error);
}
