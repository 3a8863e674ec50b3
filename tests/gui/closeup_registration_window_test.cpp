/*
 * Tests the branch registration dialog TFCadastroCloseUp against a per-test database fixture. The
 * dialog lists branches in a RegistrationGrid where only the code column can be edited. It saves
 * only when every listed branch has a nonzero code. table() reads back each configuration row as
 * branch:code:lojas_leram in id order to show what saving wrote. share() measures how much of a
 * grid cell is painted in a given colour, to check row highlighting.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "closeup_registration_window.h"
#include "db/query.h"
#include "gui_fixture.h"
#include "registration_grid.h"

using namespace kel;
using namespace kel::gui;
using test::Child;

namespace {

// 1 has its Close-Up row, 2 none, 3 fails the check digits, 4 is an office.
const char* kFixture = R"(
insert into filial (filial_id, nome, cgc, apagado, escritorio) values
  (1, 'Matriz', '11.222.333/0001-81', 'N', 'N'),
  (2, 'Loja Dois', '11444777000161', 'N', 'N'),
  (3, 'Inválida', '11444777000162', 'N', 'N'),
  (4, 'Escritório', '22333444000181', 'N', 'S');
insert into filial_config_layout (filial_config_layout_id, filial_id, cod_closeup, apagado, dtcadastro, dtalteracao)
  values (10, 1, 501, 'N', '2020-01-01 08:00:00', '2020-01-01 08:00:00')
)";

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

class CloseUpRegistrationWindowTest : public test::GuiDatabaseTest {
protected:
    // The tables are truncated and reloaded for every test, because saving writes to them.
    void SetUp() override {
        GuiDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        database().truncateAll();
        database().exec(kFixture);
        openDataModule("[FilialMatriz]\r\nCodFisica=1\r\n");
    }

    // "branch:code:lojas_leram" of every configuration row.
    std::string table() {
        db::Query query(database().connection());
        // ifnull shows '-' for an unset lojas_leram, which lets the test see the '*' that saving
        // writes.
        query.setSql("select concat_ws(':', filial_id, cod_closeup, ifnull(lojas_leram, '-')) "
                     "from filial_config_layout order by filial_config_layout_id");
        query.open();
        std::string out;
        for (; !query.eof(); query.next()) out += query.field(0).asString() + "|";
        return out;
    }

    static double share(TFCadastroCloseUp& window, int row, int column, const QColor& colour) {
        RegistrationGrid* grid = window.grid();
        // Grabs only the cell's rectangle from the viewport, so the measurement covers that one
        // cell.
        QImage image = grid->viewport()->grab(grid->visualRect(grid->model()->index(row, column))).toImage();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == colour;
        // A null image returns 0 instead of dividing by a zero area. For example, 600 matching
        // pixels out of 1000 gives 0.6.
        return image.isNull() ? 0 : double(n) / (image.width() * image.height());
    }
};

TEST_F(CloseUpRegistrationWindowTest, ListsTheBranchesAndSavesOnlyWhenEveryRowHasItsCode) {
    TFCadastroCloseUp window(*dm);
    EXPECT_EQ(window.windowTitle(), "Dados Cadastrais Close-Up");
    EXPECT_EQ(Child<QLabel>(&window, "Label1")->text(), "Cadastro Close-Up");
    EXPECT_EQ(Child<QLabel>(&window, "Label3")->text(),
              q("*As filiais que tiverem inconsistência \nno cadastro terão seus arquivos\nrecusados pela Close-Up"));
    auto* model = window.model();
    const QStringList titles{q("Cód. Close-Up"), "Nome da Filial", "CNPJ"};
    const int widths[] = {76, 353, 112};
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), titles[c]);
        EXPECT_GE(window.grid()->columnWidth(c), widths[c]);
        EXPECT_EQ(bool(model->flags(model->index(0, c)) & Qt::ItemIsEditable), c == 0) << c;
    }
    // Of the four branches in the fixture, only branches 1 and 2 are listed. Branch 2 has no row
    // yet, so it shows code 0.
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->index(0, 0).data().toString(), "501");
    EXPECT_EQ(model->index(1, 0).data().toString(), "0");
    EXPECT_EQ(model->index(1, 1).data().toString(), "2 - Loja Dois");

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The current cell is moved to row 0 and the grid gets time to paint, before the colours of
    // rows 0 and 1 are measured.
    window.grid()->setCurrentIndex(model->index(0, 0));
    QTest::qWait(20);
    EXPECT_GT(share(window, 1, 1, InconsistentRowColor()), 0.5) << "the branch without a code";
    EXPECT_GT(share(window, 0, 1, AlternateRowColor()), 0.5);

    auto* salvar = Child<QPushButton>(&window, "cmdSalvar");
    // Branch 2 still has code 0, so saving is refused with an information box and nothing is
    // written.
    salvar->click();
    ASSERT_EQ(robot->boxes.size(), 1u);
    EXPECT_EQ(robot->boxes[0].text, q("Existem divergências no cadastro do Close-Up."));
    EXPECT_EQ(robot->boxes[0].caption, q("Atenção"));
    EXPECT_EQ(robot->boxes[0].icon, QMessageBox::Information);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(table(), "1:501:-|");
    robot->clear();

    window.grid()->setFocus();
    window.grid()->setCurrentIndex(model->index(1, 0));
    // The first key opens an editor on branch 2's code, and "02" goes into that editor, making
    // 502. The editor stays open. Salvar must commit it before saving, and then both rows are
    // written with '*'.
    QTest::keyClicks(window.grid(), "5");
    QWidget* editor = window.grid()->indexWidget(window.grid()->currentIndex());
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "02");  // left open: Salvar stores it first
    salvar->click();
    ASSERT_EQ(robot->boxes.size(), 1u);
    EXPECT_EQ(robot->boxes[0].text, "Dados salvo com sucesso!!!");
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(table(), "1:501:*|2:502:*|");
}

TEST_F(CloseUpRegistrationWindowTest, CancelWritesNothing) {
    TFCadastroCloseUp window(*dm);
    // The change is made only in the model. Cancelar rejects it, writes nothing and shows no box.
    window.model()->setData(window.model()->index(1, 0), "777");
    Child<QPushButton>(&window, "cmdCancelar")->click();
    EXPECT_EQ(window.result(), QDialog::Rejected);
    EXPECT_EQ(table(), "1:501:-|");
    EXPECT_TRUE(robot->boxes.empty());
}

}  // namespace
