/*
 * Tests how DataModule starts against the test database: reading sistema_kel.ini for server,
 * database, enciphered password and head-office codes, connecting, then opening the branch, group
 * and manufacturer lists. Any failure to decipher the password, connect or open a list must show
 * exactly one error box naming host, database and the settings file that was read, and leave the
 * connection closed. The fixture empties the tables and inserts branches, groups, a manufacturer
 * and a prescriber address. One test uses a database of its own to check that sessions the server
 * drops on the main and stream connections are reopened.
 */
#include <gtest/gtest.h>

#include "base/cipher.h"
#include "data/data_module.h"
#include "base/encoding.h"
#include "scripted_interaction.h"
#include "temp_dir.h"
#include "test_database.h"

using namespace kel;
using namespace kel::literals;
using test::ScriptedInteraction;
using test::TempDir;

class DataModuleTest : public test::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        database().truncateAll();
        // Branch 4 is an office, and branch 5 and group 7 are marked deleted, so the lists must
        // leave them out.
        database().exec(R"(
insert into filial (filial_id, nome, cgc, escritorio, apagado) values (1, 'Matriz', '11.222.333/0001-81', 'N', 'N');
insert into filial (filial_id, nome, cgc, escritorio, apagado) values (3, 'Loja Três', '', 'N', 'N');
insert into filial (filial_id, nome, cgc, escritorio, apagado) values (4, 'Escritório', '', 'S', 'N');
insert into filial (filial_id, nome, cgc, escritorio, apagado) values (5, 'Fechada', '', 'N', 'S');
insert into grupo (grupo_id, descricao, apagado) values (4, 'Genéricos', 'N'), (7, 'Apagado', 'S');
insert into fabricantes (fabricantes_id, descricao, apagado) values (9, 'Laboratório Sul', 'N');
insert into medico_enderecos (enderecos_id, medico_id, uf) values (20, 1, 'RJ');
)");
    }
    TempDir dir;
    ScriptedInteraction ui;
};

// Branches are listed as their id padded to two characters, " - " and the name, starting unmarked;
// groups and manufacturers start marked.
TEST_F(DataModuleTest, CreationOpensTheThreeListsWithTheirMarks) {
    database().writeSystemIni(dir.path(), "[FilialMatriz]\r\nCodFisica=1\r\nCodLogica=3\r\n");
    DataModule dm(dir.path(), ui);
    ASSERT_TRUE(dm.create());
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(dm.request.codFisica, 1);
    EXPECT_EQ(dm.request.codLogica, 3);
    EXPECT_EQ(dm.appFolder(), dir.path());

    ASSERT_EQ(dm.oFilial.recordCount(), 2);  // offices and deleted branches are not listed
    EXPECT_EQ(dm.oFilial.field("nome").asString(), " 1 - Matriz");
    EXPECT_EQ(dm.oFilial.field("marcado").asString(), "N");
    dm.oFilial.next();
    EXPECT_EQ(dm.oFilial.field("filial_id").asInteger(), 3);
    EXPECT_EQ(dm.oFilial.field("nome").asString(), " 3 - Loja Três"_w);

    ASSERT_EQ(dm.oGrupo.recordCount(), 1);
    EXPECT_EQ(dm.oGrupo.field("marcado").asString(), "S");
    ASSERT_EQ(dm.oLaboratorio.recordCount(), 1);
    EXPECT_EQ(dm.oLaboratorio.field("MARCADO").asString(), "S");
}

TEST_F(DataModuleTest, PrescriberAddressQuery) {
    database().writeSystemIni(dir.path());
    DataModule dm(dir.path(), ui);
    ASSERT_TRUE(dm.create());
    // Looks up medico_enderecos by enderecos_id; 21 matches nothing, which leaves the query open
    // and empty with no message shown.
    dm.openPrescriberAddress(20);
    ASSERT_FALSE(dm.oQueryEndereco.eof());
    EXPECT_EQ(dm.oQueryEndereco.field("uf").asString(), "RJ");
    dm.openPrescriberAddress(21);
    EXPECT_TRUE(dm.oQueryEndereco.isOpen());
    EXPECT_TRUE(dm.oQueryEndereco.eof());
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(DataModuleTest, ConnectionFailuresShowOneErrorBoxWithHostAndDatabase) {
    const auto server = database().server();
    const std::string host = server.host + ":" + std::to_string(server.port);
    struct Case { std::string ini; std::string expectedTail; };
    // senha holds the password enciphered by CipherText with the "KEL" key, in the form the module
    // deciphers.
    const Case cases[] = {
        // wrong password
        {"[ip]\r\ndatabase=" + database().name() + "\r\nlocal=" + host + "\r\nsenha=" +
             CipherText("E", "errada", "KEL") + "\r\n",
         "Host: " + host + " - Banco: " + database().name()},
        // unknown database
        {"[ip]\r\ndatabase=nao_existe\r\nlocal=" + host + "\r\nsenha=" + CipherText("E", server.password, "KEL") +
             "\r\n[FilialMatriz]\r\nCodFisica=8\r\n",
         "Host: " + host + " - Banco: nao_existe"},
        // unreachable server
        {"[ip]\r\nlocal=127.0.0.1:1\r\n", "Host: 127.0.0.1:1 - Banco: gerente"},
    };
    for (const auto& c : cases) {
        // A fresh box per case, so each case's single message is counted on its own.
        ScriptedInteraction box;
        dir.write("sistema_kel.ini", c.ini);
        DataModule dm(dir.path(), box);
        EXPECT_FALSE(dm.create());
        ASSERT_EQ(box.messages.size(), 1u);
        EXPECT_EQ(box.messages[0].caption, "Erro");
        EXPECT_EQ(box.messages[0].kind, AlertKind::Error);
        // The last line names the settings file that was read.
        EXPECT_EQ(box.messages[0].text, "Erro ao tentar conectar no banco de dados.\rVerifique as configurações de "
                                        "conexão.\r"_w + c.expectedTail + "\rArquivo de configuração: "_w +
                                            dir.path() + "sistema_kel.ini");
        EXPECT_FALSE(dm.connection.isOpen());
    }
    // The head-office codes are read before the connection is tried.
    DataModule dm(dir.path(), ui);
    // cases[1] sets CodFisica to 8 and cannot connect, yet codFisica must still hold 8 afterwards.
    dir.write("sistema_kel.ini", cases[1].ini);
    dm.create();
    EXPECT_EQ(dm.request.codFisica, 8);
}

TEST_F(DataModuleTest, SessionsDroppedWhileIdleAreReopenedAndAServerAwayIsReportedAtEachTry) {
    // A database of its own, which can go away and come back.
    const std::string name = database().name() + "_idle";
    const auto server = database().server();
    database().exec("CREATE DATABASE " + name);
    dir.write("sistema_kel.ini", "[ip]\r\ndatabase=" + name + "\r\nlocal=" + server.host + ":" +
                                     std::to_string(server.port) + "\r\nsenha=" +
                                     CipherText("E", server.password, "KEL") + "\r\n");
    // Returns the session id and net_write_timeout, to tell a reopened session from the old one
    // and to check its setup.
    auto sessionId = [](db::Connection& c) {
        db::Query q(c);
        q.setSql("select connection_id(), @@SESSION.net_write_timeout");
        q.open();
        return std::pair{q.field(0).asInt64(), q.field(1).asInt64()};
    };
    {
        DataModule dm(dir.path(), ui);
        ASSERT_TRUE(dm.connectDatabase());
        const auto mainBefore = sessionId(dm.connection);
        // The stream connection is a second session on the same database, separate from
        // dm.connection.
        const auto streamBefore = sessionId(dm.streamConnection());
        EXPECT_TRUE(dm.reopenDroppedSessions()) << "both alive";
        EXPECT_EQ(sessionId(dm.connection), mainBefore);
        EXPECT_EQ(sessionId(dm.streamConnection()), streamBefore);

        // Only sessions on this database are ended; 2 means both the main and the stream session
        // were open.
        ASSERT_EQ(database().killSessions(name), 2);
        EXPECT_TRUE(dm.reopenDroppedSessions());
        EXPECT_TRUE(ui.messages.empty()) << ui.messageTexts()[0];
        EXPECT_NE(sessionId(dm.connection).first, mainBefore.first);
        const auto streamAfter = sessionId(dm.streamConnection());
        EXPECT_NE(streamAfter.first, streamBefore.first);
        // The stream connection applies its own net_write_timeout, and a reopen must apply it
        // again.
        EXPECT_EQ(streamAfter.second, 28800) << "the stream keeps its long write timeout";

        // The server stays away (here: the database is gone) for two tries.
        database().killSessions(name);
        database().exec("DROP DATABASE " + name);
        EXPECT_FALSE(dm.reopenDroppedSessions());
        EXPECT_FALSE(dm.reopenDroppedSessions());
        // Each failed try shows its own box instead of staying silent after the first.
        ASSERT_EQ(ui.messages.size(), 2u);
        for (const auto& m : ui.messages) {
            EXPECT_EQ(m.caption, "Erro");
            EXPECT_EQ(m.text, "Erro ao tentar conectar no banco de dados.\rVerifique as configurações de conexão.\r"_w +
                                  "Host: " + server.host + ":" + std::to_string(server.port) + " - Banco: " + name +
                                  "\rArquivo de configuração: "_w + dir.path() + "sistema_kel.ini");
        }
        database().exec("CREATE DATABASE " + name);
        // Once the database is back, the next call reopens both sessions without a message.
        EXPECT_TRUE(dm.reopenDroppedSessions()) << "back";
        EXPECT_NO_THROW(dm.connection.execute("select 1"));
        EXPECT_NO_THROW(dm.streamConnection().execute("select 1"));
    }
    database().exec("DROP DATABASE " + name);
}

TEST_F(DataModuleTest, AHostWrittenWithItsPortIsReachedOnThatPortEvenForLocalhost) {
    // "localhost" alone would go to the local socket; the test server has
    // none at the default place, only its TCP port.
    const auto server = database().server();
    for (const std::string& host : std::vector<std::string>{"localhost", "LocalHost", server.host}) {
        SCOPED_TRACE(host);
        ScriptedInteraction box;
        dir.write("sistema_kel.ini", "[ip]\r\ndatabase=" + database().name() + "\r\nlocal=" + host + ":" +
                                         std::to_string(server.port) + "\r\nsenha=" +
                                         CipherText("E", server.password, "KEL") + "\r\n");
        DataModule dm(dir.path(), box);
        // On failure the message is shown converted to UTF-8 so the test output reads correctly.
        EXPECT_TRUE(dm.create()) << (box.messages.empty() ? "" : cp1252ToUtf8(box.messages[0].text));
        EXPECT_EQ(dm.oFilial.recordCount(), 2);
    }
}

// The mysql database exists on the test server but has none of the ERP's tables. The connection
// succeeds, opening the branch list fails, and create reports that in the same box as a failed
// connection, then closes the connection.
TEST_F(DataModuleTest, StartListsThatCannotBeOpenedEndTheStartWithTheConnectionBox) {
    // A database the server has, without the ERP's tables.
    const auto server = database().server();
    const std::string host = server.host + ":" + std::to_string(server.port);
    dir.write("sistema_kel.ini", "[ip]\r\ndatabase=mysql\r\nlocal=" + host + "\r\nsenha=" +
                                     CipherText("E", server.password, "KEL") + "\r\n");
    DataModule dm(dir.path(), ui);
    EXPECT_FALSE(dm.create());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Erro");
    EXPECT_EQ(ui.messages[0].kind, AlertKind::Error);
    const std::string expected = "Erro ao tentar conectar no banco de dados.\rVerifique as configurações de "
                                 "conexão.\rHost: "_w + host + " - Banco: mysql\r";
    // rfind with position 0 checks that the text starts with the connection lines; the server's
    // error follows them.
    EXPECT_EQ(ui.messages[0].text.rfind(expected, 0), 0u) << cp1252ToUtf8(ui.messages[0].text);
    EXPECT_NE(ui.messages[0].text.find("filial"), std::string::npos) << "the server's words follow";
    EXPECT_NE(dm.lastServerError().find("filial"), std::string::npos);
    EXPECT_FALSE(dm.connection.isOpen());
}

// Each of these senha values fails to decipher, and create reports that in the connection box
// without trying the server.
TEST_F(DataModuleTest, BrokenPasswordIsReportedWithoutConnecting) {
    for (const char* senha : {"ZZ", "1", "", "12XY34"}) {
        ScriptedInteraction box;
        dir.write("sistema_kel.ini", std::string("[ip]\r\nsenha=") + senha + "\r\n");
        DataModule dm(dir.path(), box);
        EXPECT_FALSE(dm.create());
        ASSERT_EQ(box.messages.size(), 1u) << senha;
        EXPECT_EQ(box.messages[0].caption, "Erro");
        EXPECT_EQ(cp1252ToUtf8(box.messages[0].text).rfind("Erro ao tentar conectar no banco de dados.\r", 0), 0u);
        EXPECT_NE(cp1252ToUtf8(box.messages[0].text).find("não pode ser decifrada"), std::string::npos);
        EXPECT_NE(box.messages[0].text.find("\rArquivo de configuração: "_w + dir.path() + "sistema_kel.ini"),
                  std::string::npos);
    }
}

// With no settings file, the host is empty and the database is gerente, and the path in the
// message is marked as not found.
TEST(DataModuleWithoutSettings, TriesGerenteOnThisMachine) {
    TempDir dir;
    ScriptedInteraction ui;
    DataModule dm(dir.path(), ui);
    // No server answers on this machine's default socket in the test setup.
    if (dm.create()) GTEST_SKIP() << "a local server accepted the built-in password";
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "Erro ao tentar conectar no banco de dados.\rVerifique as configurações de conexão.\rHost:  - Banco: gerente"
              "\rArquivo de configuração: "_w + dir.path() + "sistema_kel.ini (não encontrado)"_w);
}
