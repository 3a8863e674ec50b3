/*
 * Checks the log window that lists error lines in a read-only memo and saves them to a file chosen
 * through a static hook. SetUp keeps the hook and TearDown restores it, while answerSaveDialog
 * installs a chooser that returns a fixed path and records the start folder it was given. The
 * lines are held in Windows-1252, shown as UTF-8, and the save writes the original bytes back.
 * robot.boxes records the message boxes, and the last test goes through GuiInteraction to open the
 * window modally.
 */
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "base/encoding.h"
#include "error_log_window.h"
#include "gui_fixture.h"
#include "gui_interaction.h"

using namespace kel;
using namespace kel::gui;
using namespace kel::literals;
using test::Child;

namespace {

// Two of the lines carry accented letters, so both the conversion for display and the unchanged
// bytes on saving are exercised.
const std::vector<std::string> kLines = {"NumLanc......: 104233", "Produto ID...: 0000000000017 - Produto sem descrição"_w,
                                         "Medico ID....: 0000000000004Nome do Medico Não Cadastrado;"_w};

class ErrorLogWindowTest : public ::testing::Test {
protected:
    void SetUp() override { savedChooser = TFLog::savePathChooser; }
    void TearDown() override { TFLog::savePathChooser = savedChooser; }

    // The save dialog answers `path` and records the folder it was started in.
    void answerSaveDialog(const std::string& path) {
        TFLog::savePathChooser = [this, path](QWidget*, const QString& start) {
            startFolder = start;
            // The chooser answers in UTF-8, so the Windows-1252 path is converted first; an empty
            // path stands for a cancelled dialog.
            return QString::fromUtf8(cp1252ToUtf8(path));
        };
    }

    test::TempDir dir;
    test::ModalRobot robot;
    TFLog::SavePathChooser savedChooser;
    QString startFolder;
};

TEST_F(ErrorLogWindowTest, ShowsTheLinesReadOnlyInAFixedPitchWithoutWrapping) {
    TFLog window(kLines, dir.path());
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("  Log de Erros"));
    auto* memo = Child<QPlainTextEdit>(&window, "oMemo");
    ASSERT_TRUE(memo);
    EXPECT_EQ(memo->toPlainText(),
              QString::fromUtf8("NumLanc......: 104233\nProduto ID...: 0000000000017 - Produto sem descrição\n"
                                "Medico ID....: 0000000000004Nome do Medico Não Cadastrado;"));
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_TRUE(QFontInfo(memo->font()).fixedPitch());
    EXPECT_EQ(Child<QPushButton>(&window, "btnSalvar")->text(), QString::fromUtf8("&Salvar"));
    EXPECT_EQ(Child<QPushButton>(&window, "btnFechar")->text(), QString::fromUtf8("&Fechar"));
}

TEST_F(ErrorLogWindowTest, SaveWritesWindows1252LinesWithCrLfReplacingTheFile) {
    // The old file is longer than the new text, so a leftover tail would show: the save must
    // replace the file, not overwrite its start.
    dir.write("Log.txt", "old content that is much longer than the new one ............................");
    answerSaveDialog(dir.file("Log.txt"));
    TFLog window(kLines, dir.path());
    window.show();
    Child<QPushButton>(&window, "btnSalvar")->click();

    EXPECT_EQ(startFolder, QString::fromUtf8(cp1252ToUtf8(dir.path())));
    // Each line, the last one included, ends in CRLF.
    EXPECT_EQ(dir.read("Log.txt"), kLines[0] + "\r\n" + kLines[1] + "\r\n" + kLines[2] + "\r\n");
    EXPECT_TRUE(robot.boxes.empty());
    EXPECT_TRUE(window.isVisible());
}

TEST_F(ErrorLogWindowTest, CancellingTheSaveDialogWritesNothing) {
    // An empty answer means the dialog was cancelled: no file and no box.
    answerSaveDialog("");
    TFLog window(kLines, dir.path());
    Child<QPushButton>(&window, "btnSalvar")->click();
    EXPECT_FALSE(dir.exists("Log.txt"));
    EXPECT_TRUE(robot.boxes.empty());
}

TEST_F(ErrorLogWindowTest, AFailedSaveShowsTheErrorAndKeepsTheWindowOpen) {
    // A folder that does not exist fails for every user, root included.
    answerSaveDialog(dir.path() + "missing-folder/Log.txt");
    TFLog window(kLines, dir.path());
    window.show();
    Child<QPushButton>(&window, "btnSalvar")->click();

    ASSERT_EQ(robot.boxes.size(), 1u);
    EXPECT_EQ(robot.boxes[0].caption, "Erro");
    EXPECT_EQ(robot.boxes[0].text, QString::fromUtf8("Erro ao salvar arquivo."));
    EXPECT_EQ(robot.boxes[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(window.isVisible());
    Child<QPushButton>(&window, "btnFechar")->click();
    EXPECT_FALSE(window.isVisible());
}

// InstallAsErrorLogPresenter makes showErrorLog open the log window on the given folder; the
// robot's handler reads it while it is modal and presses Fechar, so showErrorLog can return.
TEST_F(ErrorLogWindowTest, TheRunsDivergenceListOpensTheWindowModally) {
    TFLog::InstallAsErrorLogPresenter(dir.path());
    GuiInteraction interaction;
    QStringList shown;
    robot.onDialog([&](QDialog* dialog) {
        shown << dialog->windowTitle() << Child<QPlainTextEdit>(dialog, "oMemo")->toPlainText();
        Child<QPushButton>(dialog, "btnFechar")->click();
    });
    interaction.showErrorLog({"NumLanc......: 1"});
    EXPECT_EQ(shown, QStringList({QString::fromUtf8("  Log de Erros"), QString::fromUtf8("NumLanc......: 1")}));
}

}  // namespace
