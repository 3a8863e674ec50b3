/*
 * Checks the branch registration window, a grid over the filial table of a test database that is
 * emptied and loaded with six branches before each test. Tests read the table back with column(),
 * type into cells with type() as a user would, and judge painting by the share of a cell's pixels
 * in a given colour. The window lists the branches that pass the check digits and marks the one
 * that fails as not taking part when it opens. It blocks saving while a shown row is inconsistent,
 * and a save writes the codes, the upper-cased roles and a mark in lojas_leram.
 */
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "db/query.h"
#include "gui_fixture.h"
#include "ims_registration_window.h"
#include "registration_grid.h"

using namespace kel;
using namespace kel::gui;
using test::Child;

namespace {

// Listed in this order: 1 complete, 2 without code, 3 not taking part, 4 not
// taking part and without code, 5 with a role that is no role. 6 fails the
// check digits and is left out.
const char* kFixture = R"(
insert into filial (filial_id, nome, cgc, codigo_ims, loja_padrao_ims, apagado, escritorio) values
  (1, 'Matriz', '11.222.333/0001-81', 101, 'S', 'N', 'N'),
  (2, 'Loja Dois', '11444777000161', NULL, 'N', 'N', 'N'),
  (3, 'Fora', '22333444000181', 103, 'P', 'N', 'N'),
  (4, 'Fora sem código', '33444555000181', NULL, 'P', 'N', 'N'),
  (5, 'Letra', '44555666000181', 105, 'X', 'N', 'N'),
  (6, 'Inválida', '123', 106, 'N', 'N', 'N')
)";

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

class ImsRegistrationWindowTest : public test::GuiDatabaseTest {
protected:
    // The base fixture may skip the test or fail; nothing else is set up then.
    void SetUp() override {
        GuiDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        database().truncateAll();
        database().exec(kFixture);
        openDataModule("[FilialMatriz]\r\nCodFisica=1\r\n");
    }

    // NULL is read as '-' and each row ends in '|': the fixture's codigo_ims gives
    // "101|-|103|-|105|106|".
    std::string column(const std::string& name) {
        db::Query query(database().connection());
        query.setSql("select ifnull(" + name + ", '-') from filial order by filial_id");
        query.open();
        std::string out;
        for (; !query.eof(); query.next()) out += query.field(0).asString() + "|";
        return out;
    }

    // Types into a cell as the user does: the first key opens the editor
    // over the old value, Enter stores the row.
    static void type(TFCadastroIMS& window, int row, int column, const QString& keys) {
        RegistrationGrid* grid = window.grid();
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(row, column));
        // The first key goes to the grid, which opens the cell's editor starting from that key;
        // the rest go to the editor.
        QTest::keyClicks(grid, keys.left(1));
        QWidget* editor = grid->indexWidget(grid->currentIndex());
        ASSERT_NE(editor, nullptr) << "typing opens the cell";
        QTest::keyClicks(editor, keys.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::qWait(10);  // the grid stores the cell from its event loop
    }

    // Keyboard focus and key events need the active window, so the test waits for it.
    static void showActive(TFCadastroIMS& window) {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    static QImage cell(TFCadastroIMS& window, int row, int column) {
        RegistrationGrid* grid = window.grid();
        return grid->viewport()->grab(grid->visualRect(grid->model()->index(row, column))).toImage();
    }
    // The share of a cell's pixels in that colour.
    static double share(const QImage& image, const QColor& colour) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == colour;
        // A null image gives 0 instead of dividing by zero; a 10 by 20 cell with 150 matching
        // pixels gives 0.75.
        return image.isNull() ? 0 : double(n) / (image.width() * image.height());
    }
};

TEST_F(ImsRegistrationWindowTest, ShowsTheValidBranchesAndMarksTheOthersEvenWhenCancelled) {
    TFCadastroIMS window(*dm);
    EXPECT_EQ(window.windowTitle(), "Dados Cadastrais IMS");
    EXPECT_EQ(Child<QLabel>(&window, "Label1")->text(), "Cadastro IMS");
    EXPECT_EQ(Child<QLabel>(&window, "Label6")->text(),
              q("* Valores permitidos para o campo \"Padrão\":\n"
                "   S - Loja padrão  |  N - Loja normal  |  P - Não participa da geração do arquivo"));
    for (const char* legend : {"Não participa da geração de arquivos", "Registro com inconsistência",
                               "Campos Alteráveis"}) {
        bool found = false;
        for (QLabel* label : window.findChildren<QLabel*>()) found |= label->text() == q(legend);
        EXPECT_TRUE(found) << legend;
    }
    auto* model = window.model();
    const QStringList titles{q("Código IMS"), q("Padrão"), "Nome Filial", "CNPJ"};
    const int widths[] = {61, 50, 313, 99};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), titles[c]);
        EXPECT_GE(window.grid()->columnWidth(c), widths[c]);
        EXPECT_EQ(bool(model->flags(model->index(0, c)) & Qt::ItemIsEditable), c < 2) << c;
    }
    ASSERT_EQ(model->rowCount(), 5);
    // The branch without a code is listed with 0.
    EXPECT_EQ(model->index(1, 0).data().toString(), "0");
    EXPECT_EQ(model->index(1, 2).data().toString(), "2 - Loja Dois");
    EXPECT_EQ(model->index(1, 3).data().toString(), "11444777000161");
    EXPECT_FALSE(model->insertRows(0, 1)) << "the user adds no rows";
    QFont bold = window.grid()->font();
    bold.setBold(true);
    EXPECT_GT(window.grid()->columnWidth(3), QFontMetrics(bold).horizontalAdvance("11444777000161"))
        << "a CNPJ is never cut, even in the bold selected cell";

    // Cancelling saves nothing typed, yet branch 6, left out of the grid, was already marked P in
    // the table when the window opened.
    Child<QPushButton>(&window, "cmdCancelar")->click();
    EXPECT_EQ(window.result(), QDialog::Rejected);
    EXPECT_EQ(column("loja_padrao_ims"), "S|N|P|P|X|P|") << "branch 6 marked at the opening";
    EXPECT_EQ(column("lojas_leram"), "-|-|-|-|-|-|");
    EXPECT_TRUE(robot->boxes.empty());
}

TEST_F(ImsRegistrationWindowTest, BlockedSavesKeepTheWindowOpenAndWriteNothing) {
    TFCadastroIMS window(*dm);
    showActive(window);
    auto* salvar = Child<QPushButton>(&window, "cmdSalvar");

    // Code 0 on branch 2, then only the unknown role of branch 5 is left.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_FALSE(window.GridIsConsistent());
        salvar->setFocus();
        // Salvar takes the focus before the click, so the focus moving back to the grid can be
        // seen.
        salvar->click();
        ASSERT_EQ(robot->boxes.size(), 1u);
        EXPECT_EQ(robot->boxes[0].text, q("Existem divergências no cadastro do IMS."));
        EXPECT_EQ(robot->boxes[0].caption, q("Atenção"));
        EXPECT_EQ(robot->boxes[0].icon, QMessageBox::Warning);
        EXPECT_TRUE(window.isVisible());
        EXPECT_TRUE(window.isEnabled());
        EXPECT_EQ(window.focusWidget(), window.grid()) << "the focus goes to the grid";
        // A blocked save leaves the table untouched.
        EXPECT_EQ(column("codigo_ims"), "101|-|103|-|105|106|");
        // The recorded boxes are cleared so the next round again expects exactly one.
        robot->clear();
        // Rows 1 and 3 are branches 2 and 4, the two without a code.
        type(window, 1, 0, "102");
        type(window, 3, 0, "104");
    }
}

TEST_F(ImsRegistrationWindowTest, TypedValuesAreSavedWithTheRoleUpperCased) {
    TFCadastroIMS window(*dm);
    showActive(window);
    type(window, 1, 0, "102");
    type(window, 3, 0, "104");
    // Roles are upper-cased as they go into the model.
    type(window, 4, 1, "s");
    EXPECT_EQ(window.model()->index(4, 1).data().toString(), "S");
    type(window, 0, 0, "7x8");  // letters never reach a code
    EXPECT_EQ(window.model()->index(0, 0).data().toString(), "78");
    // An edit still open when Salvar is pressed counts.
    window.grid()->setCurrentIndex(window.model()->index(0, 1));
    // The key opens the editor with N and no Enter follows, so Salvar itself must commit the open
    // edit.
    QTest::keyClick(window.grid(), Qt::Key_N);
    bool enabledWhileSaving = true;
    // onBox runs while the success box is open, inside the save, so it sees the window as the save
    // leaves it.
    robot->onBox = [&](QMessageBox*) { enabledWhileSaving = window.isEnabled(); };
    Child<QPushButton>(&window, "cmdSalvar")->click();
    EXPECT_FALSE(enabledWhileSaving) << "no second save can start inside the first";
    ASSERT_EQ(robot->boxes.size(), 1u) << robot->texts().join(" | ").toStdString();
    EXPECT_EQ(robot->boxes[0].text, "Dados salvo com sucesso!!!");
    EXPECT_EQ(robot->boxes[0].icon, QMessageBox::Information);
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(column("codigo_ims"), "78|102|103|104|105|106|");
    // Row 0's pending N was saved, branch 5's typed S replaced its X, and branch 6 stays P.
    EXPECT_EQ(column("loja_padrao_ims"), "N|N|P|P|S|P|");
    // Every listed branch gets the mark; branch 6, not listed, keeps NULL.
    EXPECT_EQ(column("lojas_leram"), "*|*|*|*|*|-|");
}

TEST_F(ImsRegistrationWindowTest, RowsArePaintedByTheirState) {
    TFCadastroIMS window(*dm);
    showActive(window);
    // The wait lets the grid repaint before pixels are grabbed.
    window.grid()->setCurrentIndex(window.model()->index(0, 0));
    QTest::qWait(20);
    struct Case {
        int row;
        int column;
        QColor colour;
        const char* what;
    };
    const Case cases[] = {
        {0, 2, AlternateRowColor(), "first row, an odd one"},
        {1, 2, InconsistentRowColor(), "no code"},
        {2, 2, NotTakingPartColor(), "P and complete"},
        {2, 0, NotTakingPartColor(), "P over the editable colour"},
        {3, 2, InconsistentRowColor(), "P without code"},
        {4, 2, AlternateRowColor(), "an unknown role is not drawn red"},
        {4, 1, EditableCellColor(), "editable column"},
        {0, 0, EditableCellColor(), "the selected editable cell"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // More than half the cell's pixels in the expected colour is enough to ignore text and
        // grid lines.
        EXPECT_GT(share(cell(window, c.row, c.column), c.colour), 0.5);
    }

    window.grid()->setCurrentIndex(window.model()->index(0, 2));
    QTest::qWait(20);
    EXPECT_GT(share(cell(window, 0, 2), QColor(Qt::darkBlue)), 0.5) << "the selected cell is navy";
    EXPECT_GT(share(cell(window, 0, 2), Qt::white), 0.0) << "with white text";

    type(window, 1, 0, "102");
    // Once branch 2 has a code its row is painted in the palette's base colour.
    EXPECT_GT(share(cell(window, 1, 2), window.grid()->palette().color(QPalette::Base)), 0.5) << "red goes once the row is fixed";
}

}  // namespace
