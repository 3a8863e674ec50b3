#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <thread>

#include "app/cipher.h"
#include "app/encoding.h"
#include "app/maker.h"
#include "app/text.h"
#include "process_runner.h"
#include "settings/ini_file.h"
#include "table_lock.h"
#include "temp_dir.h"
#include "test_database.h"

using namespace kel;
using kel::test::ProcessResult;
using kel::test::RunProcess;

namespace {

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

std::string cli() { return KEL_CLI; }

class CliTest : public test::DatabaseTest {
protected:
    static void SetUpTestSuite() { SetUpTestSuiteWith(kFixture); }

    void SetUp() override {
        DatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        database().writeSystemIni(config.path(), "[FilialMatriz]\r\nCodFisica=1\r\n");
        writeConfig("");
    }

    // ConfigIMPORT.ini with the destination and the Close-Up sigla; `extra` is appended.
    void writeConfig(const std::string& extra) {
        config.write("ConfigIMPORT.ini", "[exportacao]\r\ndestino=" + dest() + "\r\n[close]\r\nsigla=" + sigla +
                                             "\r\n" + extra);
    }

    std::string dest() const { return config.path() + "saida/"; }

    ProcessResult run(std::vector<std::string> args, const std::string& input = {}) {
        args.insert(args.begin(), {cli(), "--config-dir", config.path()});
        return RunProcess(args, input);
    }

    std::vector<std::string> exported(const std::string& extension = ".txt") {
        std::vector<std::string> out;
        std::error_code ec;
        for (auto& e : std::filesystem::directory_iterator(dest() + "CLOSE-UP", ec))
            if (e.path().extension() == extension) out.push_back(e.path().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    static bool haveFtp() { return std::getenv("KEL_TEST_FTP_PORT") && std::getenv("KEL_TEST_FTP_ROOT"); }
    static std::string ftpAccount(const std::string& password) {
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
    EXPECT_EQ(std::count(version.out.begin(), version.out.end(), '.'), 3) << version.out;

    auto layout = RunProcess({cli(), "export", "sinapse", "--from", "2024-03-05", "--to", "2024-03-05"});
    EXPECT_EQ(layout.exitCode, 2);
    EXPECT_NE(layout.err.find("Layout desconhecido: sinapse"), std::string::npos) << layout.err;

    for (const char* bad : {"2024-02-30", "05-03-2024", "ontem", "31/13/2024"}) {
        auto date = RunProcess({cli(), "export", "closeup", "--from", bad, "--to", "2024-03-05"});
        EXPECT_EQ(date.exitCode, 2) << bad;
        EXPECT_NE(date.err.find("Data inválida"), std::string::npos) << date.err;
    }
    auto order = RunProcess({cli(), "export", "closeup", "--from", "06/03/2024", "--to", "05/03/2024"});
    EXPECT_EQ(order.exitCode, 2);

    auto missing = RunProcess({cli(), "export", "closeup"});
    EXPECT_EQ(missing.exitCode, 2);
    auto unknown = RunProcess({cli(), "--nao-existe"});
    EXPECT_EQ(unknown.exitCode, 2);
    auto groups = RunProcess({cli(), "export", "closeup", "--from", "2024-03-05", "--to", "2024-03-05", "--groups", "4;DROP"});
    EXPECT_EQ(groups.exitCode, 2);
}

TEST(CliWithoutDatabase, FailedConnectionIsExitThree) {
    test::TempDir config;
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
    auto r = RunProcess({cli(), "--config-dir", config.path(), "encipher"}, "segredo ç\n");
    ASSERT_EQ(r.exitCode, 0);
    std::string enciphered = Trim(r.out);
    EXPECT_EQ(CipherText("D", enciphered, builtin::kCipherKey), utf8ToCp1252("segredo ç"));
    config.write("sistema_kel.ini", "[kel]\r\nchave=OUTRA\r\n");
    r = RunProcess({cli(), "--config-dir", config.path(), "encipher"}, "segredo\n");
    EXPECT_EQ(CipherText("D", Trim(r.out), "OUTRA"), "segredo");
}

TEST_F(CliTest, CloseUpExportWithTheWindowsDefaults) {
    auto r = run({"--yes", "export", "closeup", "--from", "2024-03-05", "--to", "05/03/2024"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto files = exported();
    ASSERT_EQ(files.size(), 1u);
    std::string content = test::ReadFileBytes(files[0]);
    EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), 2);
    EXPECT_EQ(content.substr(0, 4), "0033");
    EXPECT_NE(r.err.find("O diretório \"" + dest() + "\" não existe, deseja cria-lo? Sim"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Informação: Arquivo Gerado com Sucesso!.\n--> " + dest() + "CLOSE-UP/C1"), std::string::npos)
        << r.err;
    // Flags apply to one run: the settings keep what they had.
    IniFile ini(config.file("ConfigIMPORT.ini"));
    EXPECT_EQ(ini.readString("close", "sigla", ""), "C1");
}

TEST_F(CliTest, TheProgressLineCountsTheSecondsWhileTheServerHoldsTheStatement) {
    test::TableLock lock(database(), "movment");
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2200));
        lock.release();
    });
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
    EXPECT_LT(std::stoi(gap[1]), 2000) << "the wait was not one long gap";
}

TEST_F(CliTest, QuestionsAreDeclinedWithoutYes) {
    auto r = run({"export", "closeup", "--from", "2024-03-05", "--to", "2024-03-05"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("não existe, deseja cria-lo? Não"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Geração de Arquivos: Erro ao criar diretório."), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dest()));
}

TEST_F(CliTest, InputChecksOfTheWindow) {
    std::filesystem::create_directories(dest());
    writeConfig("");
    auto noSigla = run({"export", "closeup", "--from", "2024-03-05", "--to", "2024-03-05", "--sigla", " "});
    EXPECT_EQ(noSigla.exitCode, 2);
    EXPECT_NE(noSigla.err.find("Geração de Arquivos: Preencha o campo \"Sigla\"."), std::string::npos) << noSigla.err;

    auto noCode = run({"export", "closeup", "--from", "2024-03-05", "--to", "2024-03-05", "--new-layout"});
    EXPECT_EQ(noCode.exitCode, 2);
    EXPECT_NE(noCode.err.find("Preencha o campo \"Código da Farmácia\"."), std::string::npos) << noCode.err;

    writeConfig("[RECEITA]\r\nCLOSE-UP=1\r\n");
    auto rx = run({"export", "closeup", "--from", "2024-03-05", "--to", "2024-03-05"});
    EXPECT_EQ(rx.exitCode, 2);
    EXPECT_NE(rx.err.find("Atenção: Este layout só pode ser gerado para vendas com receita"), std::string::npos);

    auto later = run({"export", "genexis", "--from", "2024-03-05", "--to", "2024-03-05"});
    EXPECT_EQ(later.exitCode, 2);
    EXPECT_NE(later.err.find("GENEXIS ainda não está disponível"), std::string::npos) << later.err;
}

TEST_F(CliTest, NothingToExportIsExitOne) {
    auto r = run({"--yes", "export", "closeup", "--from", "2024-02-01", "--to", "2024-02-01"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Atenção: Não existem registros para esta seleção!"), std::string::npos) << r.err;
    auto filtered = run({"--yes", "export", "closeup", "--from", "2024-03-05", "--to", "2024-03-05", "--groups", "99"});
    EXPECT_EQ(filtered.exitCode, 1);
    auto office = run({"--yes", "export", "closeup", "--from", "2024-03-05", "--to", "2024-03-05", "--branch", "9"});
    EXPECT_EQ(office.exitCode, 1);
    EXPECT_NE(office.err.find("Aviso: Filial não localizada."), std::string::npos) << office.err;
}

TEST_F(CliTest, DivergenceLinesGoToTheLogFile) {
    config.write("Obrigatorios.ini", "[CLOSE-UP]\r\ndesc_prod=1\r\n");
    const std::string log = config.path() + "divergencias.txt";
    auto r = run({"--yes", "--log", log, "export", "closeup", "--from", "2024-03-05", "--to", "2024-03-05"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(test::ReadFileBytes(log), "NumLanc......: 78\r\nProduto ID...: 0000000000201 - Produto sem descri\xE7\xE3o\r\n");

    auto quiet = run({"--yes", "--quiet", "export", "closeup", "--from", "2024-03-05", "--to", "2024-03-05"});
    ASSERT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(quiet.err, "");
    auto plain = run({"--yes", "export", "closeup", "--from", "2024-03-05", "--to", "2024-03-05", "--groups", "11"});
    EXPECT_NE(plain.err.find("Produto ID...: 0000000000201 - Produto sem descrição"), std::string::npos) << plain.err;
}

TEST_F(CliTest, DeclinedOverwriteIsAFailure) {
    // A name that cannot be cleared away (a folder) makes the run ask.
    std::filesystem::create_directories(dest() + "CLOSE-UP");
    const DateTime now = DateTime::now();
    for (int s = 0; s < 8; ++s)
        test::WriteFileBytes(dest() + "CLOSE-UP/C1" + FormatDateText("yymmdd_hhmmss", now.addSeconds(s)) + ".kel/x", "x");
    auto r = run({"export", "closeup", "--from", "2024-03-05", "--to", "2024-03-05"});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.err.find("já existe, deseja substitui-lo? Não"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Erro: Não foi possível gerar o arquivo."), std::string::npos) << r.err;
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
    EXPECT_EQ(failed.exitCode, 4);
    EXPECT_NE(failed.err.find("Erro: Ocorreu um erro ao enviar arquivo de exportação de vendas ao Servidor FTP."),
              std::string::npos)
        << failed.err;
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
    EXPECT_EQ(IniFile(config.file("ConfigIMPORT.ini")).readString("close", "data_ult_envio", ""), "15/04/2024");

    // A failed upload leaves the stored date where it was.
    writeConfig(ftpAccount("errada") + "enviar_febrafar=1\r\ndata_ult_envio=01/04/2024\r\n");
    auto failed = run({"febrafar-catchup", "--today", "2024-04-16"});
    EXPECT_EQ(failed.exitCode, 4);
    EXPECT_EQ(IniFile(config.file("ConfigIMPORT.ini")).readString("close", "data_ult_envio", ""), "01/04/2024");

    writeConfig(ftpAccount("kelsenha") + "enviar_febrafar=0\r\ndata_ult_envio=01/04/2024\r\n");
    auto modeOff = run({"febrafar-catchup", "--today", "2024-04-16"});
    EXPECT_EQ(modeOff.exitCode, 1);
}

TEST_F(CliTest, ImsRegistrationCheck) {
    auto r = run({"check-ims-registration"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Filial Matriz sem código do IMS."), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Filial Drogaria São José sem código do IMS."), std::string::npos) << r.err;
    database().exec("update filial set codigo_ims = 7");
    auto ok = run({"check-ims-registration", "--branch", "3"});
    database().exec("update filial set codigo_ims = NULL");
    EXPECT_EQ(ok.exitCode, 0) << ok.err;
}

}  // namespace
