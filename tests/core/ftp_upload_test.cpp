// The FEBRAFAR upload against a real FTP server (pyftpdlib, started by
// scripts/test): user "kel" may do everything, "norename" everything but
// rename; each one's login directory is KEL_TEST_FTP_ROOT/<user>.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/cipher.h"
#include "data/data_module.h"
#include "base/encoding.h"
#include "base/errors.h"
#include "platform/platform.h"
#include "scripted_interaction.h"
#include "temp_dir.h"
#include "transfer/ftp_upload.h"

using namespace kel;
using namespace kel::literals;
using test::ScriptedInteraction;
using test::TempDir;

namespace {

const std::string kPassword = "kelsenha";

std::string SendErrorPrefix() {
    return "Ocorreu um erro ao enviar arquivo de exportação de vendas ao Servidor FTP."_w + "\r\n";
}

// Bytes that a text-mode transfer or a careless copy would change.
std::string BinaryContent(std::size_t size) {
    std::string bytes;
    bytes.reserve(size);
    for (std::size_t i = 0; i < size; ++i) {
        switch (i % 7) {
        case 0: bytes += '\r'; break;
        case 1: bytes += '\n'; break;
        case 2: bytes += '\0'; break;
        case 3: bytes += '\xFF'; break;
        default: bytes += static_cast<char>('A' + i % 26);
        }
    }
    return bytes;
}

class FtpUploadTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* port = std::getenv("KEL_TEST_FTP_PORT");
        const char* root = std::getenv("KEL_TEST_FTP_ROOT");
        if (!port || !*port || !root || !*root) {
            const char* req = std::getenv("KEL_REQUIRE_SERVICES");
            if (req && std::string(req) == "1") FAIL() << "no test FTP server (KEL_TEST_FTP_PORT, KEL_TEST_FTP_ROOT)";
            GTEST_SKIP() << "no test FTP server (run ./scripts/test)";
        }
        server_ = std::string("127.0.0.1:") + port;
        root_ = root;
        // Names of this process only, so that other suites on the same
        // server never meet these files.
        tag_ = "T" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }

    void TearDown() override {
        std::error_code ec;
        for (const auto& file : serverFiles_) std::filesystem::remove(file, ec);
    }

    // Section written in lower case, as the main window writes it.
    void writeAccount(const std::string& host, const std::string& user, const std::string& passwordEnciphered) {
        dir.write("ConfigIMPORT.ini", "[close]\r\nenviar_febrafar=1\r\nftp_febrafar=" + host +
                                          "\r\nftp_usuario=" + user + "\r\nftp_senha=" + passwordEnciphered +
                                          "\r\n");
    }
    // The data module's key, whatever it is: never connected here, so not
    // the one of a sistema_kel.ini.
    std::string cipher(const std::string& password) const { return CipherText("E", password, dm.cipherKey()); }
    void writeAccount(const std::string& user) { writeAccount(server_, user, cipher(kPassword)); }

    // A local export file (Windows-1252 path) with these bytes.
    std::string localFile(const std::string& folder, const std::string& name, const std::string& bytes) {
        const std::string path = dir.path() + folder + "/" + name;
        test::WriteFileBytes(FsPath(path).string(), bytes);
        return path;
    }

    // Path of a file in a user's login directory; removed after the test.
    std::string onServer(const std::string& user, const std::string& name) {
        std::string path = root_ + "/" + user + "/" + name;
        serverFiles_.push_back(path);
        return path;
    }
    static bool exists(const std::string& path) { return std::filesystem::exists(path); }

    FtpAccount account(const std::string& user, const std::string& password) const {
        return {server_, user, password};
    }

    TempDir dir;
    ScriptedInteraction ui;
    DataModule dm{dir.path(), ui};
    std::string server_;
    std::string root_;
    std::string tag_;
    std::vector<std::string> serverFiles_;
};

TEST_F(FtpUploadTest, StoresUnderKelNameAndRenamesToTxtKeepingEveryByte) {
    writeAccount("kel");
    // Large enough for several progress events; the folder name is not ASCII.
    const std::string bytes = BinaryContent(600 * 1024);
    const std::string path = localFile("Exportação"_w, tag_ + ".kel", bytes);
    const std::string stored = onServer("kel", tag_ + ".kel");
    const std::string renamed = onServer("kel", tag_ + ".txt");
    // A week sent again: both the leftover upload and the earlier file give way.
    test::WriteFileBytes(stored, "leftover");
    test::WriteFileBytes(renamed, "sent last hour");

    EXPECT_TRUE(TEnviarFTP::SendFile(dm, "<B>aviso</B>", path));

    EXPECT_TRUE(ui.messages.empty()) << (ui.messages.empty() ? "" : ui.messageTexts()[0]);
    ASSERT_TRUE(exists(renamed));
    EXPECT_TRUE(test::ReadFileBytes(renamed) == bytes) << "the server's copy differs from the local file";
    EXPECT_FALSE(exists(stored));
    EXPECT_GT(ui.breaths, 0);
    // The local file is the exporter's to rename; the upload leaves it alone.
    EXPECT_TRUE(exists(FsPath(path).string()));
}

TEST_F(FtpUploadTest, OnlyTheFirstLowerCaseKelBecomesTxt) {
    // The host as a user might type it; the prefix is dropped in any case.
    writeAccount("fTp://" + server_, "kel", cipher(kPassword));
    struct Case {
        std::string local;
        std::string expectedOnServer;
    };
    const Case cases[] = {
        {tag_ + "_A.KEL", tag_ + "_A.KEL"},          // no match: "renamed" to itself
        {tag_ + "_B.kel.kel", tag_ + "_B.txt.kel"},  // only the first occurrence
        {tag_ + "_C.dat", tag_ + "_C.dat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.local);
        const std::string path = localFile("out", c.local, "linha\r\n");
        const std::string expected = onServer("kel", c.expectedOnServer);
        onServer("kel", c.local);
        EXPECT_TRUE(TEnviarFTP::SendFile(dm, "", path));
        ASSERT_TRUE(exists(expected));
        EXPECT_EQ(test::ReadFileBytes(expected), "linha\r\n");
        if (c.local != c.expectedOnServer) {
            EXPECT_FALSE(exists(root_ + "/kel/" + c.local));
        }
    }
    EXPECT_TRUE(ui.messages.empty()) << (ui.messages.empty() ? "" : ui.messageTexts()[0]);
}

TEST_F(FtpUploadTest, RefusedLoginShowsTheErrorBoxAndStoresNothing) {
    writeAccount(server_, "kel", cipher("senhaerrada"));
    const std::string path = localFile("out", tag_ + ".kel", "x");
    const std::string stored = onServer("kel", tag_ + ".kel");

    EXPECT_FALSE(TEnviarFTP::SendFile(dm, "", path));

    ASSERT_EQ(ui.messages.size(), 1u);
    const auto& box = ui.messages[0];
    EXPECT_EQ(box.kind, AlertKind::Error);
    EXPECT_EQ(box.caption, "Erro");
    ASSERT_EQ(box.text.rfind(SendErrorPrefix(), 0), 0u) << ui.messageTexts()[0];
    const std::string detail = box.text.substr(SendErrorPrefix().size());
    EXPECT_NE(detail.find("530"), std::string::npos) << detail;  // the server's refusal is named
    EXPECT_EQ(box.text.find("senhaerrada"), std::string::npos);
    EXPECT_FALSE(exists(stored));
}

TEST_F(FtpUploadTest, RefusedRenameFailsAndLeavesTheUploadOnTheServer) {
    writeAccount("norename");
    const std::string path = localFile("out", tag_ + ".kel", "conteudo\r\n");
    const std::string stored = onServer("norename", tag_ + ".kel");
    const std::string renamed = onServer("norename", tag_ + ".txt");

    EXPECT_FALSE(TEnviarFTP::SendFile(dm, "", path));

    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].kind, AlertKind::Error);
    EXPECT_EQ(ui.messages[0].caption, "Erro");
    ASSERT_EQ(ui.messages[0].text.rfind(SendErrorPrefix(), 0), 0u);
    const std::string detail = ui.messages[0].text.substr(SendErrorPrefix().size());
    // The rename is what failed, and the text says so rather than a
    // leftover curl message about the data connection.
    EXPECT_NE(detail.find("RNFR " + tag_ + ".kel: 550"), std::string::npos) << detail;
    EXPECT_EQ(detail.find("inet_ntop"), std::string::npos) << detail;
    ASSERT_TRUE(exists(stored));
    EXPECT_EQ(test::ReadFileBytes(stored), "conteudo\r\n");
    EXPECT_FALSE(exists(renamed));
}

TEST_F(FtpUploadTest, ConnectionFailuresShowTheErrorBox) {
    const std::string path = localFile("out", tag_ + ".kel", "x");
    struct Case {
        std::string host;
        std::string detailPart;
    };
    const Case cases[] = {
        {"127.0.0.1:1", "127.0.0.1"},  // nobody listens there
        {"", "Servidor FTP não informado."_w},
        {"  ", "Servidor FTP não informado."_w},
        {"127.0.0.1:porta", "127.0.0.1:porta"},
        {"127.0.0.1/pasta", "127.0.0.1/pasta"},  // would otherwise change directory
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        ui.messages.clear();
        writeAccount(c.host, "kel", cipher(kPassword));
        EXPECT_FALSE(TEnviarFTP::SendFile(dm, "", path));
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].caption, "Erro");
        EXPECT_EQ(ui.messages[0].kind, AlertKind::Error);
        ASSERT_EQ(ui.messages[0].text.rfind(SendErrorPrefix(), 0), 0u);
        EXPECT_NE(ui.messages[0].text.find(c.detailPart, SendErrorPrefix().size()), std::string::npos)
            << ui.messageTexts()[0];
    }
}

TEST_F(FtpUploadTest, MissingLocalFileShowsTheErrorBox) {
    writeAccount("kel");
    const std::string path = dir.path() + tag_ + ".kel";
    EXPECT_FALSE(TEnviarFTP::SendFile(dm, "", path));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find(path, SendErrorPrefix().size()), std::string::npos);
    EXPECT_FALSE(exists(onServer("kel", tag_ + ".kel")));
}

TEST_F(FtpUploadTest, UndecipherablePasswordThrowsBeforeAnyConnection) {
    const std::string path = localFile("out", tag_ + ".kel", "x");
    const std::string stored = onServer("kel", tag_ + ".kel");
    const std::string renamed = onServer("kel", tag_ + ".txt");
    // Empty, the cipher of an empty password (start byte only), not hexadecimal.
    const std::string passwords[] = {"", cipher(""), "ZZ4A4B"};
    ASSERT_EQ(passwords[1].size(), 2u);
    for (const auto& password : passwords) {
        SCOPED_TRACE("ftp_senha=" + password);
        writeAccount(server_, "kel", password);
        EXPECT_THROW(TEnviarFTP::SendFile(dm, "", path), ConversionError);
    }
    // No ConfigIMPORT.ini at all: ftp_senha defaults to empty.
    std::filesystem::remove(FsPath(dir.file("ConfigIMPORT.ini")));
    EXPECT_THROW(TEnviarFTP::SendFile(dm, "", path), ConversionError);

    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(ui.breaths, 0);  // no transfer was started
    EXPECT_FALSE(exists(stored));
    EXPECT_FALSE(exists(renamed));
}

TEST_F(FtpUploadTest, ReadsTheAccountAtEveryCall) {
    const std::string path = localFile("out", tag_ + ".kel", "x");
    const std::string renamed = onServer("kel", tag_ + ".txt");
    onServer("kel", tag_ + ".kel");
    onServer("norename", tag_ + ".kel");

    writeAccount("norename");
    EXPECT_FALSE(TEnviarFTP::SendFile(dm, "", path));
    EXPECT_FALSE(exists(renamed));

    writeAccount("kel");
    EXPECT_TRUE(TEnviarFTP::SendFile(dm, "", path));
    EXPECT_TRUE(exists(renamed));
    EXPECT_EQ(ui.messages.size(), 1u);  // only the first call's box
}

// The window's own failure while it breathes must come out of the send as
// it went in, not be lost inside the transfer.
TEST_F(FtpUploadTest, AnErrorOfTheWindowWhileBreathingReachesTheCaller) {
    struct ClosingWindow : ScriptedInteraction {
        void breathe() override { throw std::runtime_error("janela fechada"); }
    } closing;
    writeAccount("kel");
    const std::string path = localFile("out", tag_ + ".kel", "x");
    onServer("kel", tag_ + ".kel");
    const std::string renamed = onServer("kel", tag_ + ".txt");
    DataModule closingDm(dir.path(), closing);
    EXPECT_THROW(TEnviarFTP::SendFile(closingDm, "", path), std::runtime_error);
    EXPECT_TRUE(closing.messages.empty());
    EXPECT_FALSE(exists(renamed));
}

TEST_F(FtpUploadTest, LoginTestReportsSuccessAsAnEmptyText) {
    EXPECT_EQ(TryFtpLogin(account("kel", kPassword), ui), "");
    EXPECT_EQ(TryFtpLogin({"FTP://" + server_, "norename", kPassword}, ui), "");
    EXPECT_GT(ui.breaths, 0);
    EXPECT_TRUE(ui.messages.empty());  // the dialog shows the boxes
}

TEST_F(FtpUploadTest, LoginTestReportsFailuresAsText) {
    const std::string refused = TryFtpLogin(account("kel", "senhaerrada"), ui);
    EXPECT_NE(refused.find("530"), std::string::npos) << refused;
    EXPECT_EQ(refused.find("senhaerrada"), std::string::npos);

    const std::string unknownUser = TryFtpLogin(account("ninguem", kPassword), ui);
    EXPECT_FALSE(unknownUser.empty());
    EXPECT_EQ(unknownUser.find(kPassword), std::string::npos);

    const std::string unreachable = TryFtpLogin({"127.0.0.1:1", "kel", kPassword}, ui);
    EXPECT_NE(unreachable.find("127.0.0.1"), std::string::npos) << unreachable;

    EXPECT_EQ(TryFtpLogin({"", "kel", kPassword}, ui), "Servidor FTP não informado."_w);
    EXPECT_TRUE(ui.messages.empty());
}

// A server that takes the connection and then never says a word (a hung
// daemon, a firewall that swallows the session) costs the wait bound, not
// libcurl's five minutes; the window breathes meanwhile, often enough to
// answer (libcurl's own progress calls come only once a second then).
TEST(FtpWaits, ASilentServerIsGivenUpAfterTheWaitBound) {
    EXPECT_EQ(FtpAccount{}.waitSeconds, 30);
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
    // The kernel completes the connections; nobody ever accepts or answers.
    ASSERT_EQ(::listen(listener, 4), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string host = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));

    struct TimedBreaths : ScriptedInteraction {
        std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
        std::chrono::steady_clock::duration longest{};
        void breathe() override {
            ScriptedInteraction::breathe();
            const auto now = std::chrono::steady_clock::now();
            longest = std::max(longest, now - last);
            last = now;
        }
    } ui;
    const auto start = std::chrono::steady_clock::now();
    const std::string error = TryFtpLogin({host, "kel", kPassword, 2}, ui);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    ::close(listener);
    EXPECT_FALSE(error.empty());
    EXPECT_GE(elapsed, std::chrono::milliseconds(1500));
    EXPECT_LT(elapsed, std::chrono::seconds(15));
    EXPECT_GT(ui.breaths, 0);
    EXPECT_LT(ui.longest, std::chrono::milliseconds(400));
}

}  // namespace
