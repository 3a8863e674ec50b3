// Program start: the data module first; without a database the start ends
// with its one error box and a non-zero status.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <cstdlib>
#include <filesystem>

#include "modal_robot.h"
#include "process_runner.h"
#include "program.h"
#include "temp_dir.h"

using kel::test::ModalRobot;

namespace {

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

TEST(ProgramStart, AFailedConnectionShowsTheErrorAndEnds) {
    kel::test::TempDir config;
    config.write("sistema_kel.ini", "[ip]\r\ndatabase=loja\r\nlocal=127.0.0.1:1\r\n");
    ModalRobot robot;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    int status = kel::gui::RunProgram(*app, {"geracao-arquivos", "--config-dir", QString::fromStdString(config.path())});
    EXPECT_EQ(status, 1);
    ASSERT_EQ(robot.boxes.size(), 1u) << robot.texts().join(" | ").toStdString();
    EXPECT_EQ(robot.boxes[0].caption, q("Erro"));
    EXPECT_EQ(robot.boxes[0].icon, QMessageBox::Critical);
    EXPECT_EQ(robot.boxes[0].text, q("Erro ao tentar conectar no banco de dados.\nVerifique as configurações de "
                                     "conexão.\nHost: 127.0.0.1:1 - Banco: loja\nArquivo de configuração: ") +
                                       QString::fromStdString(config.path()) + q("sistema_kel.ini"));
}

// Started from the menu, without --config-dir and with no sistema_kel.ini
// beside the executable: the user's folder is made on the first start, and
// the error says which file is missing from it.
TEST(ProgramStart, WithoutConfigDirTheUserFolderIsUsedAndNamed) {
    kel::test::TempDir xdg;
    const char* previous = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = previous ? previous : "";
    setenv("XDG_CONFIG_HOME", xdg.path().c_str(), 1);
    ModalRobot robot;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // The built-in default is this machine on port 3306; nothing there knows the built-in password.
    int status = kel::gui::RunProgram(*app, {"geracao-arquivos"});
    if (previous) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    if (status != 1) GTEST_SKIP() << "a local server accepted the built-in password";
    ASSERT_EQ(robot.boxes.size(), 1u);
    EXPECT_TRUE(robot.boxes[0].text.endsWith(q("\nArquivo de configuração: ") + QString::fromStdString(xdg.path()) +
                                             q("geracao-arquivos/sistema_kel.ini (não encontrado)")))
        << robot.boxes[0].text.toStdString();
    EXPECT_TRUE(std::filesystem::is_directory(xdg.path() + "geracao-arquivos"));
}

TEST(ProgramStart, AnUndecipherablePasswordEndsTheStartToo) {
    kel::test::TempDir config;
    config.write("sistema_kel.ini", "[ip]\r\nsenha=XYZ\r\n");
    ModalRobot robot;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    EXPECT_EQ(kel::gui::RunProgram(*app, {"geracao-arquivos", "--config-dir", QString::fromStdString(config.path())}), 1);
    ASSERT_EQ(robot.boxes.size(), 1u);
    EXPECT_TRUE(robot.boxes[0].text.contains(q("não pode ser decifrada"))) << robot.boxes[0].text.toStdString();
}

TEST(ProgramStart, UnknownArgumentsAreRefused) {
    ModalRobot robot;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    EXPECT_EQ(kel::gui::RunProgram(*app, {"geracao-arquivos", "--nada"}), 2);
    ASSERT_EQ(robot.boxes.size(), 1u);
    EXPECT_TRUE(robot.boxes[0].text.contains(q("--nada")));
}

// Installed in a folder whose name has accents, the program finds the
// settings beside it. This test runs a copy of its own executable placed in
// such a folder; the copy, told so by the environment, starts the program
// without --config-dir and looks at the box it shows.
TEST(ProgramStart, TheSettingsBesideAProgramInAFolderWithAccentsAreRead) {
    if (std::getenv("KEL_TEST_INSTALLED_COPY")) {
        ModalRobot robot;
        auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
        EXPECT_EQ(kel::gui::RunProgram(*app, {"geracao-arquivos"}), 1);
        ASSERT_EQ(robot.boxes.size(), 1u);
        EXPECT_TRUE(robot.boxes[0].text.contains(q("Host: 127.0.0.1:1 - Banco: instalada")))
            << robot.boxes[0].text.toStdString();
        return;
    }
    namespace fs = std::filesystem;
    kel::test::TempDir root;
    const fs::path folder = fs::path(root.path()) / "Farmácia São João";
    fs::create_directories(folder);
    const fs::path copy = folder / "gui_program_test";
    fs::copy_file("/proc/self/exe", copy);
    fs::permissions(copy, fs::perms::owner_all);
    kel::test::WriteFileBytes((folder / "sistema_kel.ini").string(),
                              "[ip]\r\ndatabase=instalada\r\nlocal=127.0.0.1:1\r\n");
    const std::string self = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    auto r = kel::test::RunProcess({copy.string(), "--gtest_filter=ProgramStart." + self}, {},
                                   {{"KEL_TEST_INSTALLED_COPY", "1"}});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("[  PASSED  ] 1 test"), std::string::npos) << r.out;
}

}  // namespace
