/*
 * End-to-end tests of the command-line program, started as a child process through RunProcess at
 * the path KEL_CLI gives. The CliWithoutDatabase tests need no server and cover the version, usage
 * errors, a failed connection, enciphering and the settings folder. The CliTest fixture loads
 * kFixture into a test database and writes the system ini and ConfigIMPORT.ini into a temporary
 * config folder. Its tests check exported files, stderr messages and exit codes, which range from
 * 0 to 4 across success, nothing found, refused input or declined question, failures around the
 * run, and failed uploads. CliRegistrationTest has its own fixture, because saving changes the
 * branches.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <thread>

#include "base/cipher.h"
#include "base/encoding.h"
#include "base/maker.h"
#include "base/text.h"
#include "db/query.h"
#include "process_runner.h"
#include "settings/ini_file.h"
#include "table_lock.h"
#include "temp_dir.h"
#include "test_database.h"

using namespace kel;
using kel::test::ProcessResult;
using kel::test::RunProcess;

namespace {

// Branch 3 is the only branch with a layout code, 33, which is why exports begin with 0033. Branch
// 4 is an office. Product 201 has an empty description, which feeds the divergence tests. Sales 77
// and 78 fall on one day, and sales 101 and 102 fall in two later weeks that the catch-up test
// sends. The estoque_minimo insert gives every product a row for every branch.
const char* kFixture = R"(
insert into filial (filial_id, nome, reduz, cgc, escritorio, apagado) values
  (1, 'Matriz', 'Matriz', '11222333000181', 'N', 'N'),
  (3, 'Drogaria São José', 'São José', '11222333000181', 'N', 'N'),
  (4, 'Escritório', 'Escr', '11222333000181', 'S', 'N');
insert into filial_config_layout (filial_id, cod_closeup, apagado) values (3, 33, 'N');
insert into grupo (grupo_id, descricao, apagado) values (10, 'Geral', 'N'), (11, 'Outro', 'N');
insert into fabricantes (fabricantes_id, descricao, cgc, apagado) values (20, 'Laboratório Ação', '11222333000181', 'N');
insert into produto (produto_id, descricao, barras, grupo_id, fabricantes_id, apagado, tipo) values
  (200, 'Água Oxigenada', '7891000100103', 10, 20, 'N', 'P'), (201, '', '7891000100110', 11, 20, 'N', 'P');
insert into estoque_minimo (produto_id, filial_id, estoque) select p.produto_id, f.filial_id, 5 from produto p, filial f;
insert into movment (filial_id, produto_id, data_hora, quanti_uni, numlanc, usuario_id, oper) values
  (3, 200, '2024-03-05 11:00:00', 1, '77', 7, 2),
  (3, 201, '2024-03-05 12:00:00', 2, '78', 7, 2),
  (3, 200, '2024-04-03 11:00:00', 1, '101', 7, 2),
  (3, 200, '2024-04-10 11:00:00', 1, '102', 7, 2);
)";

// KEL_CLI is a macro holding the path of the program under test.
std::string cli() { return KEL_CLI; }

class CliTest : public test::DatabaseTest {
protected:
    static void SetUpTestSuite() { SetUpTestSuiteWith(kFixture); }

    void SetUp() override {
        DatabaseTest::SetUp();
        // A skipped or failed base setup leaves no database, so nothing more is prepared.
        if (IsSkipped() || HasFatalFailure()) return;
        database().writeSystemIni(config.path(), "[FilialMatriz]\r\nCodFisica=1\r\n");
        writeConfig("");
    }

    // ConfigIMPORT.ini with the destination and the Close-Up sigla; `extra` is appended.
    void writeConfig(const std::string& extra) {
        // The lines end in CRLF as in the program's ini files. The destination is a subfolder of
        // the config folder that no test has created yet, so the first export has to ask about
        // creating it.
        config.write("ConfigIMPORT.ini", "[exportacao]\r\ndestino=" + dest() + "\r\n[close]\r\nsigla=" + sigla +
                                             "\r\n" + extra);
    }

    std::string dest() const { return config.path() + "saida/"; }

    ProcessResult run(std::vector<std::string> args, const std::string& input = {}) {
        // Every run is pointed at the temporary config folder, so it reads and writes only that
        // folder's settings.
        args.insert(args.begin(), {cli(), "--config-dir", config.path()});
        return RunProcess(args, input);
    }

    // Lists the files with the given extension in the export subfolder, sorted by name. When the
    // folder is missing, the error code swallows the failure and the result is an empty list.
    std::vector<std::string> exported(const std::string& extension = ".txt") {
        std::vector<std::string> out;
        std::error_code ec;
        for (auto& e : std::filesystem::directory_iterator(dest() + "CLOSE-UP", ec))
            if (e.path().extension() == extension) out.push_back(e.path().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    // Both variables must be set. The FTP tests check haveFtp before ftpAccount or ftpHome read
    // them with getenv.
    static bool haveFtp() { return std::getenv("KEL_TEST_FTP_PORT") && std::getenv("KEL_TEST_FTP_ROOT"); }
    static std::string ftpAccount(const std::string& password) {
        // The password is stored enciphered with the built-in key, in the same form the settings
        // hold it.
        return std::string("ftp_febrafar=127.0.0.1:") + std::getenv("KEL_TEST_FTP_PORT") +
               "\r\nftp_usuario=kel\r\nftp_senha=" + CipherText("E", password, builtin::kCipherKey) + "\r\n";
    }
    static std::string ftpHome() { return std::string(std::getenv("KEL_TEST_FTP_ROOT")) + "/kel/"; }

    test::TempDir config;
    std::string sigla = "C1";
};

TEST(CliWithoutDatabase, VersionAndUsageErrors) {
    auto version = RunProcess({cli(), "--version"});
    EXPECT_EQ(version.exitCode, 0);
    // Three dots means the version has four dot-separated parts.
    EXPECT_EQ(std::count(version.out.begin(), version.out.end(), '.'), 3) << version.out;

    auto layout = RunProcess({cli(), "export", "sinapse", "--from", "2024-03-05", "--to", "2024-03-05"});
    EXPECT_EQ(layout.exitCode, 2);
    EXPECT_NE(layout.err.find("Layout desconhecido: sinapse"), std::string::npos) << layout.err;

    // The bad dates are an impossible day, a dashed day-first order, a word, and a month of 13.
    for (const char* bad : {"2024-02-30", "05-03-2024", "ontem", "31/13/2024"}) {
        auto date = RunProcess({cli(), "export", "closeup", "--from", bad, "--to", "2024-03-05"});
        EXPECT_EQ(date.exitCode, 2) << bad;
        EXPECT_NE(date.err.find("Data inválida"), std::string::npos) << date.err;
    }
    // Slash dates are accepted elsewhere, so this refusal comes only from the from date lying
    // after the to date.
    auto order = RunProcess({cli(), "export", "closeup", "--from", "06/03/2024", "--to", "05/03/2024"});
    EXPECT_EQ(order.exitCode, 2);

    auto missing = RunProcess({cli(), "export", "closeup"});
    EXPECT_EQ(missing.exitCode, 2);
    auto unknown = RunProcess({cli(), "--nao-existe"});
    EXPECT_EQ(unknown.exitCode, 2);
    // These runs have no database, yet the answer is 2 rather than 3. So a groups entry that is
    // not a number is refused before any connection is tried.
    auto groups = RunProcess({cli(), "export", "closeup", "--from", "2024-03-05", "--to", "2024-03-05", "--groups", "4;DROP"});
    EXPECT_EQ(groups.exitCode, 2);
}

TEST(CliWithoutDatabase, FailedConnectionIsExitThree) {
    test::TempDir config;
    // The test relies on nothing listening on port 1 of the loopback address.
    config.write("sistema_kel.ini", "[ip]\r\nlocal=127.0.0.1:1\r\n");
    auto r = RunProcess({cli(), "--config-dir", config.path(), "export", "closeup", "--from", "2024-03-05", "--to",
                         "2024-03-05"});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.err.find("Erro: Erro ao tentar conectar no banco de dados.\nVerifique as configurações de conexão.\n"
                         "Host: 127.0.0.1:1 - Banco: gerente"),
              std::string::npos)
        << r.err;
}

TEST(CliWithoutDatabase, EncipherUsesTheInstallationKey) {
    test::TempDir config;
    // The input ends in a newline and holds a non-ASCII letter. Deciphering gives the single-byte
    // form of that letter, so the program converts from UTF-8 before enciphering.
    auto r = RunProcess({cli(), "--config-dir", config.path(), "encipher"}, "segredo ç\n");
    ASSERT_EQ(r.exitCode, 0);
    std::string enciphered = Trim(r.out);
    EXPECT_EQ(CipherText("D", enciphered, builtin::kCipherKey), utf8ToCp1252("segredo ç"));
    // A chave entry in sistema_kel.ini replaces the built-in key for later runs.
    config.write("sistema_kel.ini", "[kel]\r\nchave=OUTRA\r\n");
    r = RunProcess({cli(), "--config-dir", config.path(), "encipher"}, "segredo\n");
    EXPECT_EQ(CipherText("D", Trim(r.out), "OUTRA"), "segredo");
}

// Without --config-dir (and with no sistema_kel.ini beside the executable)
// every command works on the user's folder, which config-path and --help
// name and the connection error points into.
TEST(CliWithoutDatabase, TheUserSettingsFolderIsTheOneEveryCommandUses) {
    test::TempDir xdg;
    // XDG_CONFIG_HOME moves the user's settings folder into the temporary directory, as
    // geracao-arquivos under cfg.
    const std::vector<std::pair<std::string, std::string>> env = {{"XDG_CONFIG_HOME", xdg.path() + "cfg"}};
    const std::string folder = xdg.path() + "cfg/geracao-arquivos";

    auto path = RunProcess({cli(), "config-path"}, "", env);
    EXPECT_EQ(path.exitCode, 0);
    EXPECT_EQ(path.out, folder + "\n");
    // config-path creates the folder as well as printing it.
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    auto help = RunProcess({cli(), "--help"}, "", env);
    EXPECT_NE(help.out.find(folder + "/"), std::string::npos) << help.out;

    test::WriteFileBytes(folder + "/sistema_kel.ini", "[ip]\r\nlocal=127.0.0.1:1\r\n[kel]\r\nchave=OUTRA\r\n");
    auto encipher = RunProcess({cli(), "encipher"}, "segredo\n", env);
    EXPECT_EQ(CipherText("D", Trim(encipher.out), "OUTRA"), "segredo");
    auto run = RunProcess({cli(), "export", "closeup", "--from", "2024-03-05", "--to", "2024-03-05"}, "", env);
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_NE(run.err.find("Arquivo de configuração: " + folder + "/sistema_kel.ini"), std::string::npos) << run.err;
    // The error names the file that was read and does not report it as missing.
    EXPECT_EQ(run.err.find("não encontrado"), std::string::npos) << run.err;

    // --config-dir still wins, taken relative to the current folder.
    auto given = RunProcess({cli(), "--config-dir", "kel-elsewhere", "config-path"}, "", env);
    // A relative --config-dir is resolved against the test's current folder.
    EXPECT_EQ(given.out, (std::filesystem::current_path() / "kel-elsewhere").string() + "\n");
}

TEST_F(CliTest, CloseUpExportWithTheWindowsDefaults) {
    // --yes answers the question about creating the folder. The slash-form to date names the same
    // day as the from date.
    auto r = run({"--yes", "export", "closeup", "--from", "2024-03-05", "--to", "05/03/2024"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto files = exported();
    ASSERT_EQ(files.size(), 1u);
    std::string content = test::ReadFileBytes(files[0]);
    // The file has two line breaks and begins with branch 3's code, 33, padded to four digits.
    EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), 2);
    EXPECT_EQ(content.substr(0, 4), "0033");
    // The question is echoed together with the answer that --yes supplied.
    EXPECT_NE(r.err.find("O diretório \"" + dest() + "\" não existe, deseja cria-lo? Sim"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Informação: Arquivo Gerado com Sucesso!.\n--> " + dest() + "CLOSE-UP/C1"), std::string::npos)
        << r.err;
    // Flags apply to one run: the settings keep what they had.
    IniFile ini(config.file("ConfigIMPORT.ini"));
    EXPECT_EQ(ini.readString("close", "sigla", ""), "C1");
}

TEST_F(CliTest, TheProgressLineCountsTheSecondsWhileTheServerHoldsTheStatement) {
    // The lock on movment stalls the export's query until the releaser thread frees it, 2200 ms
    // later.
    test::TableLock lock(database(), "movment");
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2200));
        lock.release();
    });
    // Running on a terminal makes the program redraw its progress line in place. That is a
    // carriage return, an erase-to-end-of-line escape and a 30-dot bar. KEL_EVENT_GAP_REPORT asks
    // for the longest gap between event handling to be reported at the end.
    auto r = test::RunProcessOnTerminal({cli(), "--config-dir", config.path(), "--yes", "export", "closeup", "--from",
                                         "2024-03-05", "--to", "2024-03-05"},
                                        {{"KEL_EVENT_GAP_REPORT", "1"}});
    releaser.join();
    ASSERT_EQ(r.exitCode, 0) << r.out;
    // Redrawn in place on the terminal, the seconds going up.
    for (const char* waited : {"Aguardando o banco de dados: 0 s", "Aguardando o banco de dados: 1 s"})
        EXPECT_NE(r.out.find(std::string("\r\x1b[K[") + std::string(30, '.') + "] " + waited), std::string::npos)
            << waited << "\n" << r.out;
    auto files = exported();
    ASSERT_EQ(files.size(), 1u);
    const std::string content = test::ReadFileBytes(files[0]);
    EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), 2);
    EXPECT_EQ(content.substr(0, 4), "0033");
    // The measure the benchmark reads: asked for, it closes the output.
    std::smatch gap;
    ASSERT_TRUE(std::regex_search(r.out, gap, std::regex("Maior intervalo sem atender eventos: ([0-9]+) ms")))
        << r.out;
    // A gap under 2000 ms shows the program kept handling events through the 2.2 s wait instead of
    // blocking on it.
    EXPECT_LT(std::stoi(gap[1]), 2000) << "the wait was not one long gap";
}

TEST_F(CliTest, QuestionsAreDeclinedWithoutYes) {
    // Without --yes, the folder question is answered no. The run is refused with 2 and no folder
    // is created.
    auto r = run({"export", "closeup", "--from", "2024-03-05", "--to", "2024-03-05"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("não existe, deseja cria-lo? Não"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Geração de Arquivos: Erro ao criar diretório."), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dest()));
}

TEST_F(CliTest, InputChecksOfTheWindow) {
    // The destination exists here, so no question comes before the input checks.
    std::filesystem::create_directories(dest());
    writeConfig("");
    // A sigla of a single space counts as empty.
    auto noSigla = run({"export", "closeup", "--from", "2024-03-05", "--to", "2024-03-05", "--sigla", " "});
    EXPECT_EQ(noSigla.exitCode, 2);
    EXPECT_NE(noSigla.err.find("Geração de Arquivos: Preencha o campo \"Sigla\"."), std::string::npos) << noSigla.err;

    // --new-layout requires a pharmacy code, and the settings hold none.
    auto noCode = run({"export", "closeup", "--from", "2024-03-05", "--to", "2024-03-05", "--new-layout"});
    EXPECT_EQ(noCode.exitCode, 2);
    EXPECT_NE(noCode.err.find("Preencha o campo \"Código da Farmácia\"."), std::string::npos) << noCode.err;

    // This setting limits the layout to sales with a prescription, and the run stops with a
    // warning and exit code 2.
    writeConfig("[RECEITA]\r\nCLOSE-UP=1\r\n");
    auto rx = run({"export", "closeup", "--from", "2024-03-05", "--to", "2024-03-05"});
    EXPECT_EQ(rx.exitCode, 2);
    EXPECT_NE(rx.err.find("Atenção: Este layout só pode ser gerado para vendas com receita"), std::string::npos);
}

// Under --quiet a run that fails says why, in one line, and nothing else.
TEST_F(CliTest, QuietFailuresStillSayWhy) {
    struct Case {
        const char* name;
        bool destinationExists;
        std::string extraConfig;
        std::vector<std::string> args;
        int exitCode;
        std::string line;  // UTF-8
    };
    const std::vector<std::string> march5 = {"--from", "2024-03-05", "--to", "2024-03-05"};
    // Appends the same one-day range to each case's command.
    auto with = [&](std::vector<std::string> args) {
        args.insert(args.end(), march5.begin(), march5.end());
        return args;
    };
    const Case cases[] = {
        {"folder declined", false, "", with({"export", "closeup"}), 2,
         "Geração de Arquivos: Erro ao criar diretório."},
        {"no sigla", true, "", with({"export", "closeup", "--sigla", " "}), 2,
         "Geração de Arquivos: Preencha o campo \"Sigla\"."},
        {"prescriptions only", true, "[RECEITA]\r\nCLOSE-UP=1\r\n", with({"export", "closeup"}), 2,
         "Atenção: Este layout só pode ser gerado para vendas com receita"},
        {"nothing to export", true, "", {"export", "closeup", "--from", "2024-02-01", "--to", "2024-02-01"}, 1,
         "Atenção: Não existem registros para esta seleção!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a clean destination, recreated only when the case needs it.
        std::filesystem::remove_all(dest());
        if (c.destinationExists) std::filesystem::create_directories(dest());
        writeConfig(c.extraConfig);
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), "--quiet");
        auto r = run(args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        // The whole of stderr must equal the one line, so any other output fails the case.
        EXPECT_EQ(r.err, c.line + "\n");
    }
}

// What escaped before a run could start (a settings file that cannot be
// written, a database without the ERP's tables) is a printed failure, never
// an aborted process.
TEST_F(CliTest, FailuresAroundTheRunPrintTheirMessageAndExitThree) {
    std::filesystem::create_directories(dest());
    std::filesystem::remove(config.file("ConfigIMPORT.ini"));
    // Root writes into a read-only folder; a folder in the file's place
    // refuses everybody.
    std::filesystem::create_directory(config.file("ConfigIMPORT.ini"));
    // The program writes ConfigIMPORT.ini before the export. When that write fails, the run ends
    // with 3 and the message names the path.
    auto unwritable = run({"--quiet", "export", "closeup", "--from", "2024-03-05", "--to", "2024-03-05"});
    EXPECT_EQ(unwritable.exitCode, 3);
    EXPECT_NE(unwritable.err.find("Erro: Não foi possível gravar o arquivo " + config.path() + "ConfigIMPORT.ini"),
              std::string::npos)
        << unwritable.err;

    const auto server = database().server();
    // The entry holds the test server's own host, port and password but names no database. The
    // connection succeeds, and the server's complaint about the filial table has to reach the
    // message.
    config.write("sistema_kel.ini", "[ip]\r\ndatabase=mysql\r\nlocal=" + server.host + ":" +
                                        std::to_string(server.port) + "\r\nsenha=" +
                                        CipherText("E", server.password, builtin::kCipherKey) + "\r\n");
    // The export and the registration check both fail the same way on this database.
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"export", "closeup", "--from", "2024-03-05", "--to", "2024-03-05"},
          std::vector<std::string>{"check-ims-registration"}}) {
        auto r = run(command);
        EXPECT_EQ(r.exitCode, 3) << command[0];
        EXPECT_NE(r.err.find("Erro: Erro ao tentar conectar no banco de dados."), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("filial"), std::string::npos) << "the server's words: " << r.err;
    }
}

// Sigla and pharmacy code reach the file as the window's boxes would hold
// them; what the window cannot send is refused.
TEST_F(CliTest, TheCommandLineSendsWhatTheWindowWould) {
    std::filesystem::create_directories(dest());
    // The sigla goes in lower case and the pharmacy code as six digits, just as typed.
    auto r = run({"export", "closeup", "--from", "2024-03-05", "--to", "2024-03-05", "--sigla", "rjx", "--codigo",
                  "123456", "--new-layout"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> sales;
    for (const auto& f : exported())
        if (std::filesystem::path(f).filename().string().find("Filial") == std::string::npos) sales.push_back(f);
    ASSERT_EQ(sales.size(), 1u);
    // Only the sigla's first two letters, upper-cased, reach the file names. The content begins
    // with the first four digits of the code (1234) followed by 0033.
    EXPECT_EQ(std::filesystem::path(sales[0]).filename().string().substr(0, 3), "RJ2");
    EXPECT_EQ(test::ReadFileBytes(sales[0]).substr(0, 8), "12340033");
    EXPECT_TRUE(std::filesystem::exists(dest() + "CLOSE-UP/RJFilial.txt"));
    std::filesystem::remove_all(dest() + "CLOSE-UP");

    struct Refused {
        std::vector<std::string> args;
        std::string message;
    };
    // Siglas that could leave the export folder are refused, and so is the office branch.
    const Refused refused[] = {
        {{"--sigla", "../x"}, "Sigla inválida: \"../x\""},
        {{"--sigla", "a/"}, "Sigla inválida: \"a/\""},
        {{"--sigla", ".."}, "Sigla inválida: \"..\""},
        {{"--branch", "4"}, "A filial 4 é um escritório"},
    };
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> args = {"--quiet", "export", "closeup", "--from", "2024-03-05", "--to", "2024-03-05"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto refusal = run(args);
        EXPECT_EQ(refusal.exitCode, 2);
        EXPECT_NE(refusal.err.find(c.message), std::string::npos) << refusal.err;
        // The destination stays empty, so each refusal happens before anything is written.
        EXPECT_TRUE(std::filesystem::is_empty(dest())) << "refused before anything was written";
    }
    // A sigla stored in the settings is held to the same rule.
    sigla = "A/";
    writeConfig("");
    EXPECT_EQ(run({"export", "closeup", "--from", "2024-03-05", "--to", "2024-03-05"}).exitCode, 2);
    EXPECT_TRUE(exported().empty());
}

TEST_F(CliTest, NothingToExportIsExitOne) {
    // A day without sales ends with 1 and a warning.
    auto r = run({"--yes", "export", "closeup", "--from", "2024-02-01", "--to", "2024-02-01"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Atenção: Não existem registros para esta seleção!"), std::string::npos) << r.err;
    // Group 99 holds no product, so the filter leaves nothing to export.
    auto filtered = run({"--yes", "export", "closeup", "--from", "2024-03-05", "--to", "2024-03-05", "--groups", "99"});
    EXPECT_EQ(filtered.exitCode, 1);
    // No branch 9 exists, so the run warns that the branch was not found and ends with 1.
    auto office = run({"--yes", "export", "closeup", "--from", "2024-03-05", "--to", "2024-03-05", "--branch", "9"});
    EXPECT_EQ(office.exitCode, 1);
    EXPECT_NE(office.err.find("Aviso: Filial não localizada."), std::string::npos) << office.err;
}

TEST_F(CliTest, DivergenceLinesGoToTheLogFile) {
    // The description becomes required for this layout, so product 201 with its empty description
    // is reported as a divergence.
    config.write("Obrigatorios.ini", "[CLOSE-UP]\r\ndesc_prod=1\r\n");
    const std::string log = config.path() + "divergencias.txt";
    auto r = run({"--yes", "--log", log, "export", "closeup", "--from", "2024-03-05", "--to", "2024-03-05"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The log gets CRLF lines in the single-byte encoding, while the plain run below shows the
    // same text on stderr in UTF-8.
    EXPECT_EQ(test::ReadFileBytes(log), "NumLanc......: 78\r\nProduto ID...: 0000000000201 - Produto sem descri\xE7\xE3o\r\n");

    // A successful quiet run prints nothing at all.
    auto quiet = run({"--yes", "--quiet", "export", "closeup", "--from", "2024-03-05", "--to", "2024-03-05"});
    ASSERT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(quiet.err, "");
    // Without --log the divergence goes to stderr. Group 11 holds only product 201.
    auto plain = run({"--yes", "export", "closeup", "--from", "2024-03-05", "--to", "2024-03-05", "--groups", "11"});
    EXPECT_NE(plain.err.find("Produto ID...: 0000000000201 - Produto sem descrição"), std::string::npos) << plain.err;
}

TEST_F(CliTest, GenexisWritesTheFilesOfEachDayWithSales) {
    // The same required-description rule, applied to this layout's section.
    config.write("Obrigatorios.ini", "[GENEXIS]\r\ndesc_prod=1\r\n");
    const std::string log = config.path() + "divergencias.txt";
    auto r = run({"--yes", "--log", log, "export", "genexis", "--from", "2024-03-04", "--to", "2024-03-05",
                  "--branch", "3"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("Arquivo gerado com sucesso!"), std::string::npos) << r.err;
    // Files go under year and month folders, with one set of three files for each day that has
    // sales.
    const std::string month = dest() + "GENEXIS/2024/03/";
    for (const char* kind : {"estoque", "produto", "vendas"})
        EXPECT_TRUE(std::filesystem::exists(month + kind + "05032024000000.txt")) << kind;
    // The first day of the range has no sales, so no file is written for it.
    EXPECT_FALSE(std::filesystem::exists(month + "vendas04032024000000.txt"));
    // The product without description is left out and reported.
    const std::string sales = test::ReadFileBytes(month + "vendas05032024000000.txt");
    EXPECT_EQ(std::count(sales.begin(), sales.end(), '\n'), 3) << sales;
    EXPECT_EQ(test::ReadFileBytes(log), "NumLanc......: 78\r\nProduto ID...: 0000000000201 - Produto sem descri\xE7\xE3o\r\n");

    // A range without sales for branch 3 ends with 1.
    auto nothing = run({"export", "genexis", "--from", "2024-02-01", "--to", "2024-02-03", "--branch", "3"});
    EXPECT_EQ(nothing.exitCode, 1);
    EXPECT_NE(nothing.err.find("Atenção: Não existem registros para esta seleção!"), std::string::npos) << nothing.err;
}

TEST_F(CliTest, DeclinedOverwriteIsAFailure) {
    // A name that cannot be cleared away (a folder) makes the run ask.
    std::filesystem::create_directories(dest() + "CLOSE-UP");
    const DateTime now = DateTime::now();
    // The run names its file after the sigla and the clock, to the second. Blocking the next eight
    // seconds of names turns whatever name it picks into a folder.
    for (int s = 0; s < 8; ++s)
        test::WriteFileBytes(dest() + "CLOSE-UP/C1" + FormatDateText("yymmdd_hhmmss", now.addSeconds(s)) + ".kel/x", "x");
    auto r = run({"export", "closeup", "--from", "2024-03-05", "--to", "2024-03-05"});
    // Without --yes, the overwrite question is answered no, and here that counts as a failure with
    // exit code 3.
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.err.find("já existe, deseja substitui-lo? Não"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Erro: Não foi possível gerar o arquivo."), std::string::npos) << r.err;
}

TEST_F(CliTest, TivitAndInestraFromTheCommandLine) {
    // Sale 77 gets what Tivit needs (a branch postcode and a buyer); sale 78
    // stays without a buyer.
    database().exec("update filial set cep = '30110-000' where filial_id = 3;\n"
                    "insert into clientes (clientes_id, nome, fis_jur, cpf) values (80, 'Ana', 'F', '123.456.789-01');\n"
                    "update movment set clientes_id = 80 where numlanc = '77';\n");
    // The destructor undoes the test's database changes even when an ASSERT returns early, so
    // later tests in the suite see the fixture unchanged.
    struct Restore {
        test::TestDatabase& db;
        ~Restore() {
            db.exec("update filial set cep = '' where filial_id = 3;\n"
                    "delete from clientes where clientes_id = 80;\n"
                    "update movment set clientes_id = NULL where numlanc = '77';\n");
        }
    } restore{database()};
    const std::vector<std::string> day = {"--from", "2024-03-05", "--to", "2024-03-05"};
    auto args = [&day](std::vector<std::string> a, std::vector<std::string> more) {
        a.insert(a.end(), day.begin(), day.end());
        a.insert(a.end(), more.begin(), more.end());
        return a;
    };

    auto noCity = run(args({"--yes", "export", "tivit"}, {"--tivit-city", " "}));
    EXPECT_EQ(noCity.exitCode, 2);
    EXPECT_NE(noCity.err.find("Preencha o campo \"Cod Cidade BMS\"."), std::string::npos) << noCity.err;
    // Six digits and a letter are both refused. The four-digit code used below is accepted and
    // written padded as 03550.
    for (const char* city : {"123456", "35A0"}) {
        auto badCity = run(args({"--yes", "export", "tivit"}, {"--tivit-city", city}));
        EXPECT_EQ(badCity.exitCode, 2) << city;
        EXPECT_NE(badCity.err.find("Código de cidade inválido em --tivit-city"), std::string::npos) << badCity.err;
    }
    // A CNPJ one digit short counts as not filled in.
    auto shortCnpj = run(args({"--yes", "export", "tivit"}, {"--tivit-city", "3550", "--tivit-cnpj", "11.222.333/0001-8"}));
    EXPECT_EQ(shortCnpj.exitCode, 2);
    EXPECT_NE(shortCnpj.err.find("Preencha o campo \"CNPJ Distribuidor\""), std::string::npos) << shortCnpj.err;

    const std::string log = config.path() + "tivit-log.txt";
    const std::vector<std::string> inputs = {"--tivit-city", "3550", "--tivit-cnpj", "99.888.777/0001-66"};
    std::vector<std::string> filtered = inputs;
    // The manufacturer filter matches the fixture's manufacturer CNPJ.
    filtered.insert(filtered.end(), {"--tivit-fabricante", "11.222.333/0001-81"});
    auto tivit = run(args({"--yes", "--log", log, "export", "tivit"}, filtered));
    ASSERT_EQ(tivit.exitCode, 0) << tivit.err;
    const std::string content = test::ReadFileBytes(dest() + "TIVIT/tivit.txt");
    const std::string lines = "I99.888.777/0001-6611.222.333/0001-81\r\nV123.456.789-01    Drogaria Sao Jose" +
                              std::string(23, ' ') + "30110-000" "03550" "7891000100103";
    EXPECT_EQ(content.substr(19, lines.size()), lines) << content;
    EXPECT_EQ(content.size(), 19u + 39 + 144 + 3);
    // The sale without a buyer goes to the log, followed by a line of 76 dashes.
    EXPECT_EQ(test::ReadFileBytes(log), "Cliente ID....: 000000000 - Cliente sem CPF ou RG\r\n" + std::string(76, '-') + "\r\n");

    // A manufacturer CNPJ that matches no product leaves nothing to export.
    filtered.back() = "57.507.378/0003-65";
    auto none = run(args({"--yes", "export", "tivit"}, filtered));
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_NE(none.err.find("Não existem registros para esta seleção!"), std::string::npos) << none.err;

    auto inestra = run(args({"--yes", "export", "inestra"}, {}));
    ASSERT_EQ(inestra.exitCode, 0) << inestra.err;
    const std::string rows = test::ReadFileBytes(dest() + "INESTRA/inestra.txt");
    // The file holds two fixed records of 134 bytes, each followed by a CRLF.
    EXPECT_EQ(rows.size(), 2u * (134 + 2)) << "two sales without prescriber or state";
    EXPECT_EQ(rows.substr(130, 4), "0001");
    // Without --yes the existing file is not replaced. The run ends with 3 and the file's content
    // stays as it was.
    auto again = run(args({"export", "inestra"}, {}));
    EXPECT_EQ(again.exitCode, 3);
    EXPECT_NE(again.err.find("já existe, deseja substitui-lo? Não"), std::string::npos) << again.err;
    EXPECT_EQ(test::ReadFileBytes(dest() + "INESTRA/inestra.txt"), rows);
}

TEST_F(CliTest, UploadToFebrafar) {
    if (!haveFtp()) GTEST_SKIP() << "no test FTP server";
    sigla = "C2";
    writeConfig(ftpAccount("kelsenha"));
    auto r = run({"--yes", "export", "closeup", "--from", "2024-03-05", "--to", "2024-03-05", "--send-ftp"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto files = exported();
    ASSERT_EQ(files.size(), 1u);
    const std::string name = std::filesystem::path(files[0]).filename().string();
    EXPECT_EQ(test::ReadFileBytes(ftpHome() + name), test::ReadFileBytes(files[0]));
    EXPECT_EQ(r.err.find("Arquivo Gerado com Sucesso"), std::string::npos);  // no success box when sending
    std::filesystem::remove(ftpHome() + name);

    writeConfig(ftpAccount("errada"));
    auto failed = run({"--yes", "export", "closeup", "--from", "2024-03-05", "--to", "2024-03-05", "--send-ftp"});
    // The wrong password makes the upload fail, and the run ends with 4.
    EXPECT_EQ(failed.exitCode, 4);
    EXPECT_NE(failed.err.find("Erro: Ocorreu um erro ao enviar arquivo de exportação de vendas ao Servidor FTP."),
              std::string::npos)
        << failed.err;
    // The first run's local file is still there, so there are two .txt files in all.
    EXPECT_EQ(exported().size(), 2u);  // the local file still takes its .txt name
    EXPECT_TRUE(exported(".kel").empty());
}

TEST_F(CliTest, FebrafarCatchUpSendsEveryCompleteWeek) {
    if (!haveFtp()) GTEST_SKIP() << "no test FTP server";
    sigla = "C3";
    writeConfig(ftpAccount("kelsenha") + "enviar_febrafar=1\r\n");
    std::filesystem::create_directories(dest());

    auto off = run({"febrafar-catchup", "--today", "2024-04-16"});
    EXPECT_EQ(off.exitCode, 0);  // no stored date: today's week has not ended
    EXPECT_TRUE(exported().empty());

    // With a stored last date, every complete week from that date up to today is exported and
    // sent. That gives two files, one holding sale 101 and the other sale 102.
    writeConfig(ftpAccount("kelsenha") + "enviar_febrafar=1\r\ndata_ult_envio=01/04/2024\r\n");
    auto r = run({"febrafar-catchup", "--today", "2024-04-16"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto files = exported();
    ASSERT_EQ(files.size(), 2u);
    for (const auto& f : files) {
        const std::string name = std::filesystem::path(f).filename().string();
        EXPECT_TRUE(std::filesystem::exists(ftpHome() + name)) << name;
        std::filesystem::remove(ftpHome() + name);
    }
    EXPECT_NE(test::ReadFileBytes(files[0]).find("0000000101"), std::string::npos);
    EXPECT_NE(test::ReadFileBytes(files[1]).find("0000000102"), std::string::npos);
    // The stored date moves to the first day of the week after the last week sent, two weeks on
    // from where it was.
    EXPECT_EQ(IniFile(config.file("ConfigIMPORT.ini")).readString("close", "data_ult_envio", ""), "15/04/2024");

    // A failed upload leaves the stored date where it was.
    writeConfig(ftpAccount("errada") + "enviar_febrafar=1\r\ndata_ult_envio=01/04/2024\r\n");
    auto failed = run({"febrafar-catchup", "--today", "2024-04-16"});
    EXPECT_EQ(failed.exitCode, 4);
    EXPECT_EQ(IniFile(config.file("ConfigIMPORT.ini")).readString("close", "data_ult_envio", ""), "01/04/2024");

    // enviar_febrafar=0 turns the catch-up off, and the run ends with 1.
    writeConfig(ftpAccount("kelsenha") + "enviar_febrafar=0\r\ndata_ult_envio=01/04/2024\r\n");
    auto modeOff = run({"febrafar-catchup", "--today", "2024-04-16"});
    EXPECT_EQ(modeOff.exitCode, 1);
}

TEST_F(CliTest, ImsExportWithItsOptions) {
    // A fake archiver and text viewer write their arguments down.
    for (const char* name : {"rar", "viewer"}) {
        const std::string path = config.file(name);
        // Each fake writes its arguments one per line to a .tmp file and then renames it. The test
        // therefore never reads a half-written .args file.
        test::WriteFileBytes(path, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + config.file(name) + ".tmp'\nmv '" +
                                       config.file(name) + ".tmp' '" + config.file(name) + ".args'\n");
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
    // These are set in the test process, so the child inherits them.
    setenv("KEL_ARCHIVER", config.file("rar").c_str(), 1);
    setenv("KEL_TEXT_VIEWER", config.file("viewer").c_str(), 1);
    // Every branch gets codigo_ims 7, and branch 3 is marked as the default store.
    database().exec("update filial set codigo_ims = 7; update filial set loja_padrao_ims = 'S' where filial_id = 3");

    // No branch marked: the run cannot start.
    auto none = run({"--yes", "export", "ims", "--from", "2024-03-05", "--to", "2024-03-05"});
    EXPECT_EQ(none.exitCode, 3);
    EXPECT_NE(none.err.find("É necessário selecionar pelo menos uma filial."), std::string::npos) << none.err;

    auto r = run({"--yes", "export", "ims", "--from", "2024-03-05", "--to", "2024-03-05", "--ims-branches", "3",
                  "--profile", "distribuidor", "--resumo"});
    // The database and environment are restored right after the run, before any ASSERT could
    // return early.
    database().exec("update filial set codigo_ims = NULL, loja_padrao_ims = 'N'");
    unsetenv("KEL_ARCHIVER");
    unsetenv("KEL_TEXT_VIEWER");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("Arquivo gerado com sucesso!"), std::string::npos) << r.err;
    // The files go under year and month folders, and their names carry the code 7 as 0007.
    const std::string month = dest() + "IMS/2024/03/";
    // The distributor profile has no purchases file.
    for (const char* name : {"C0007M03.D05", "P0007M03.D05", "V0007M03.D05", "S0007M03.D05", "ListaProduto.txt"})
        EXPECT_TRUE(std::filesystem::exists(month + name)) << name;
    EXPECT_FALSE(std::filesystem::exists(month + "B0007M03.D05"));
    const std::string sales = test::ReadFileBytes(month + "V0007M03.D05");
    EXPECT_EQ(std::count(sales.begin(), sales.end(), '\n'), 2) << "header and trailer: no customer document";
    const std::string listing = test::ReadFileBytes(month + "ListaProduto.txt");
    EXPECT_NE(listing.find("Total Geral Arquivo 3\r\n"), std::string::npos) << listing;
    // The viewer's file can appear after the run has ended, so the test polls for up to 200 times
    // 25 ms.
    for (int i = 0; i < 200 && !std::filesystem::exists(config.file("viewer.args")); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    EXPECT_EQ(test::ReadFileBytes(config.file("viewer.args")), month + "ListaProduto.txt\n");
}

TEST_F(CliTest, ACatchUpStoppedByAWeekWithoutSalesSaysSoOnce) {
    sigla = "C4";
    // 11 to 17 March has no sale; it stops the catch-up before any upload.
    writeConfig("enviar_febrafar=1\r\ndata_ult_envio=11/03/2024\r\n");
    std::filesystem::create_directories(dest());
    const std::string line = "Envio à FEBRAFAR parado na semana de 11/03/2024 a 17/03/2024, que não tem vendas a enviar.";
    // Under --quiet the stop line is the only output. The plain run must also print it exactly
    // once, and it must leave the stored date and the export folder untouched.
    auto quiet = run({"--quiet", "febrafar-catchup", "--today", "2024-03-19"});
    EXPECT_EQ(quiet.exitCode, 1);
    EXPECT_EQ(quiet.err, line + "\n");
    auto plain = run({"febrafar-catchup", "--today", "2024-03-19"});
    EXPECT_EQ(plain.exitCode, 1);
    std::size_t first = plain.err.find(line);
    ASSERT_NE(first, std::string::npos) << plain.err;
    EXPECT_EQ(plain.err.find(line, first + 1), std::string::npos) << plain.err;
    EXPECT_EQ(IniFile(config.file("ConfigIMPORT.ini")).readString("close", "data_ult_envio", ""), "11/03/2024");
    EXPECT_TRUE(exported().empty());
}

TEST_F(CliTest, ImsRegistrationCheck) {
    // Both branches without a code are reported, and the run ends with 1.
    auto r = run({"check-ims-registration"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Filial Matriz sem código do IMS."), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Filial Drogaria São José sem código do IMS."), std::string::npos) << r.err;
    database().exec("update filial set codigo_ims = 7");
    // --branch limits the check to branch 3, which now has a code.
    auto ok = run({"check-ims-registration", "--branch", "3"});
    database().exec("update filial set codigo_ims = NULL");
    EXPECT_EQ(ok.exitCode, 0) << ok.err;
}

// The registration grids have a suite of their own: saving changes the
// branches the export tests above rely on.
const char* kRegistrationFixture = R"(
insert into filial (filial_id, nome, cgc, codigo_ims, loja_padrao_ims, escritorio, apagado) values
  (1, 'Matriz', '11222333000181', 101, 'S', 'N', 'N'),
  (2, 'Loja São José', '11444777000161', NULL, 'N', 'N', 'N'),
  (3, 'Inválida', '123', 5, 'N', 'N', 'N');
insert into filial_config_layout (filial_id, cod_closeup, apagado) values (1, 501, 'N');
)";

class CliRegistrationTest : public test::DatabaseTest {
protected:
    static void SetUpTestSuite() { SetUpTestSuiteWith(kRegistrationFixture); }

    void SetUp() override {
        DatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        database().writeSystemIni(config.path(), "[FilialMatriz]\r\nCodFisica=1\r\n");
    }

    ProcessResult run(std::vector<std::string> args) {
        args.insert(args.begin(), {cli(), "--config-dir", config.path()});
        return RunProcess(args, {});
    }

    // Joins column 0 of each row, each followed by '|', so three rows give "a|b|c|".
    std::string values(const std::string& sql) {
        db::Query q(database().connection());
        q.setSql(sql);
        q.open();
        std::string out;
        for (; !q.eof(); q.next()) out += q.field(0).asString() + "|";
        return out;
    }

    test::TempDir config;
};

TEST_F(CliRegistrationTest, ImsGridIsListedChangedAndSavedAsInTheWindow) {
    auto list = run({"ims-registration"});
    EXPECT_EQ(list.exitCode, 0) << list.err;
    EXPECT_NE(list.out.find("Código IMS Padrão Nome Filial"), std::string::npos) << list.out;
    // Each line has the code right-aligned, the role letter, then the branch id and name. A NULL
    // code is listed as 0.
    EXPECT_NE(list.out.find("       101 S      1 - Matriz"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("         0 N      2 - Loja São José"), std::string::npos) << list.out;
    // Branch 2's line ends with its CNPJ and the word inconsistente.
    EXPECT_NE(list.out.find("11444777000161  inconsistente"), std::string::npos) << list.out;
    EXPECT_EQ(list.out.find("Inválida"), std::string::npos) << list.out;
    // Branch 3's three-digit CNPJ keeps it off the list, and listing alone stores P as its role.
    EXPECT_EQ(values("select loja_padrao_ims from filial order by filial_id"), "S|N|P|")
        << "listing marks the invalid CNPJ as opening the window does";

    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* err;
    };
    // The refusals are a save while branch 2 still has no code, a branch missing from the listing,
    // a code containing a letter, and a branch given by name.
    const Case refused[] = {
        {{"--role", "2=s", "--save"}, 2, "Existem divergências no cadastro do IMS."},
        {{"--set", "3=7"}, 2, "A filial 3 não está no cadastro"},
        {{"--set", "2=12a"}, 2, "código inválido: 12a"},
        {{"--set", "dois=12"}, 2, "use FILIAL=VALOR"},
    };
    for (const Case& c : refused) {
        std::vector<std::string> args{"ims-registration"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto r = run(args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    // None of the refused runs changed a code.
    EXPECT_EQ(values("select ifnull(codigo_ims, '-') from filial order by filial_id"), "101|-|5|");

    // With every listed branch coded, the save writes the codes and roles and marks lojas_leram
    // with *. Branch 3 keeps its P and gets no mark.
    auto saved = run({"ims-registration", "--set", "2=102", "--role", "1=n", "--save"});
    EXPECT_EQ(saved.exitCode, 0) << saved.err;
    EXPECT_NE(saved.err.find("Dados salvo com sucesso!!!"), std::string::npos) << saved.err;
    EXPECT_EQ(values("select concat(codigo_ims, loja_padrao_ims, ifnull(lojas_leram, '-')) from filial "
                     "order by filial_id"),
              "101N*|102N*|5P-|");
}

TEST_F(CliRegistrationTest, CloseUpGridSavesOnlyWithEveryCode) {
    // Branch 2 has no code, so --save is refused, though the grid is still printed to stdout.
    auto refused = run({"closeup-registration", "--save"});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.err.find("Existem divergências no cadastro do Close-Up."), std::string::npos) << refused.err;
    EXPECT_NE(refused.out.find("            0 2 - Loja São José"), std::string::npos) << refused.out;
    // --role is also refused with 2 for this grid.
    EXPECT_EQ(run({"closeup-registration", "--role", "2=S"}).exitCode, 2);

    // Giving branch 2 a code lets the save through. Branch 2 gains its own filial_config_layout
    // row, and both rows get the * mark.
    auto saved = run({"closeup-registration", "--set", "2=502", "--save"});
    EXPECT_EQ(saved.exitCode, 0) << saved.err;
    EXPECT_EQ(values("select concat_ws(':', filial_id, cod_closeup, lojas_leram) from filial_config_layout "
                     "order by filial_config_layout_id"),
              "1:501:*|2:502:*|");
}

}  // namespace
