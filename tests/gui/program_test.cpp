// Program start: the data module first; without a database the start ends
// with its one error box and a non-zero status.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>

#include "modal_robot.h"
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
                                     "conexão.\nHost: 127.0.0.1:1 - Banco: loja"));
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

}  // namespace
