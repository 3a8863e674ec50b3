/*
 * Drives the group, manufacturer and branch selection dialogs over a small fixture database. The
 * tests cover titles and column widths, the F3, F5, F6 and F7 keys from the grid or the search
 * box, search by id digits or by text, the painting of marked rows, and the branch dialog's marks
 * after Cancel and OK. Each test builds a dialog over a data module query and reads the marks
 * straight back from that query. So the checks see what the dialog wrote into the data, not only
 * what the grid shows.
 */
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "branch_selection_dialog.h"
#include "filter_selection_dialog.h"
#include "gui_fixture.h"
#include "qt_text.h"
#include "query_table_model.h"
#include "selection_grid.h"

using namespace kel;
using namespace kel::gui;
using test::Child;

namespace {

// Listed in id order: the group ids start alike (1, 12, 120) so a search by
// digits must take the first id that begins with them.
const char* kFixture = R"(
insert into grupo (grupo_id, descricao, apagado) values
  (1, 'Medicamentos', 'N'), (4, 'Genéricos', 'N'), (7, 'Perfumaria', 'N'), (9, 'Apagado', 'S'),
  (12, 'Vitamina B12', 'N'), (120, 'Antigripais', 'N'), (130, 'anti-inflamatórios', 'N');
insert into fabricantes (fabricantes_id, descricao, apagado) values
  (2, 'EMS', 'N'), (5, 'Antibióticos do Brasil', 'N'), (8, 'antigo Laboratório', 'N'), (11, 'Aché', 'N');
insert into filial (filial_id, nome, cgc, escritorio, apagado) values
  (1, 'Matriz', '11.222.333/0001-81', 'N', 'N'), (3, 'Loja Três', '', 'N', 'N'), (5, 'Loja Cinco', '', 'N', 'N'),
  (6, 'Escritório', '', 'S', 'N');
)";

class SelectionDialogsTest : public test::GuiDatabaseTest {
protected:
    // The fixture rows are loaded once for the whole suite; each test then gets its own data
    // module from SetUp.
    static void SetUpTestSuite() { SetUpTestSuiteWith(kFixture); }
    void SetUp() override {
        GuiDatabaseTest::SetUp();
        // A skipped or failed base setup means there is no database, so openDataModule is not
        // tried.
        if (IsSkipped() || HasFatalFailure()) return;
        openDataModule();
    }

    // The marks of a list in list order, e.g. "SNNS".
    static std::string marks(db::Query& list, const char* column) {
        std::string out;
        // The saved record is restored after the walk, so reading the marks does not move the
        // grid's current row.
        std::int64_t keep = list.recNo();
        for (list.first(); !list.eof(); list.next()) out += list.field(column).asString();
        list.moveTo(keep);
        return out;
    }
    // Writes a mark into the query at a row without going through the dialog, then returns to the
    // saved record. Tests use it to plant values such as X.
    static void setMark(db::Query& list, int row, const char* column, const std::string& mark) {
        std::int64_t keep = list.recNo();
        list.moveTo(row);
        list.setValue(column, mark);
        list.moveTo(keep);
    }
    // Reads the id of the query's current record, which is where the dialog's grid has moved it.
    static int currentId(db::Query& list, const char* column) { return list.field(column).asInteger(); }
};

TEST_F(SelectionDialogsTest, GroupDialogShowsTheListUnderItsTitles) {
    dm->oGrupo.first();
    TfrmGrupos dialog(dm->oGrupo);
    EXPECT_EQ(dialog.objectName(), "frmGrupos");
    EXPECT_EQ(dialog.windowTitle(), "Filtrar Grupos");
    auto* model = dialog.grid()->listModel();
    // Six rows: the fixture's seven groups without the one whose apagado is S.
    ASSERT_EQ(model->rowCount(), 6);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Grupos ID");
    EXPECT_EQ(model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QString::fromUtf8("Descrição"));
    EXPECT_EQ(model->index(1, 1).data().toString(), QString::fromUtf8("Genéricos"));
    EXPECT_EQ(dialog.grid()->columnWidth(0), 76);
    EXPECT_EQ(dialog.grid()->columnWidth(1), 280);
    EXPECT_EQ(Child<QPushButton>(&dialog, "btnOK")->text(), "Concluir (F3)");

    TfrmLaboratorios labs(dm->oLaboratorio);
    EXPECT_EQ(labs.objectName(), "frmLaboratorios");
    EXPECT_EQ(labs.windowTitle(), QString::fromUtf8("Filtrar Laboratórios"));
    EXPECT_EQ(labs.grid()->listModel()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Fabricantes ID");
    const QFontMetrics titles(labs.grid()->horizontalHeader()->font());
    // The manufacturer grid widens its first column to fit the longer title and takes the width
    // from the second, so the two still add up to 356.
    EXPECT_GT(labs.grid()->columnWidth(0), titles.horizontalAdvance("Fabricantes ID")) << "the title is not cut";
    EXPECT_EQ(labs.grid()->columnWidth(0) + labs.grid()->columnWidth(1), 76 + 280) << "the grid keeps its width";
}

TEST_F(SelectionDialogsTest, FunctionKeysMarkAndCloseEvenFromTheSearchBox) {
    dm->oGrupo.first();
    TfrmGrupos dialog(dm->oGrupo);
    dialog.show();
    auto* search = Child<QLineEdit>(&dialog, "EditPesquisa");
    auto* grid = dialog.grid();

    // F7 unmarks every row even while the search box has the focus.
    QTest::keyClick(search, Qt::Key_F7);
    EXPECT_EQ(marks(dm->oGrupo, "MARCADO"), "NNNNNN");
    EXPECT_FALSE(dialog.AllMarked);

    grid->goToRow(2);
    QTest::keyClick(grid, Qt::Key_F5);
    // F5 toggles only the current row: from all N, row 2 becomes S.
    EXPECT_EQ(marks(dm->oGrupo, "MARCADO"), "NNSNNN") << "F7 then F5 leaves exactly that row";
    EXPECT_FALSE(dialog.AllMarked);
    EXPECT_EQ(grid->currentRow(), 2);

    // F6 marks every row and sets AllMarked. A later F5 unmarks the current row and clears
    // AllMarked again.
    QTest::keyClick(search, Qt::Key_F6);
    EXPECT_EQ(marks(dm->oGrupo, "MARCADO"), "SSSSSS");
    EXPECT_TRUE(dialog.AllMarked);
    EXPECT_EQ(grid->currentRow(), 2) << "F6 and F7 keep the current row";

    QTest::keyClick(search, Qt::Key_F5);
    EXPECT_EQ(marks(dm->oGrupo, "MARCADO"), "SSNSSS");
    EXPECT_FALSE(dialog.AllMarked);

    // X is neither S nor N; in this dialog F5 turns it into S.
    setMark(dm->oGrupo, 0, "MARCADO", "X");
    grid->goToRow(0);
    QTest::keyClick(grid, Qt::Key_F5);
    EXPECT_EQ(marks(dm->oGrupo, "MARCADO").substr(0, 1), "S") << "anything but S becomes S";

    QTest::keyClick(search, Qt::Key_F3);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(SelectionDialogsTest, ClosingWithoutAKeyReportsAllMarkedWhateverTheMarks) {
    setMark(dm->oGrupo, 1, "MARCADO", "N");
    dm->oGrupo.first();
    TfrmGrupos dialog(dm->oGrupo);
    dialog.show();
    // F3 closes the dialog. AllMarked is true when neither F6 nor F7 was pressed, even though row
    // 1 holds N, and the marks are left untouched.
    QTest::keyClick(dialog.grid(), Qt::Key_F3);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(dialog.AllMarked);
    EXPECT_EQ(marks(dm->oGrupo, "MARCADO"), "SNSSSS");
}

TEST_F(SelectionDialogsTest, SearchMovesToTheFirstMatchAndTheListFollows) {
    struct Case {
        bool labs;
        const char* typed;
        int expectedId;  // 0: the row stays where it was
    };
    // Digits search the ids by prefix in list order, so 13 finds 130 and 1 finds 1 itself before
    // 12 or 120. Text searches the descriptions by prefix without regard to case or accents. GENÉ
    // finds Genéricos, and antig finds "antigo Laboratório" but not Antibióticos. No match, or
    // only spaces, leaves the row where it was.
    const Case cases[] = {
        {false, "12", 12},
        {false, "Vitamina B12", 12},  // digits make it an id search
        {false, "13", 130},
        {false, "1", 1},
        {false, "perf", 7},
        {false, "ANTI", 120},
        {false, "GENÉ", 4},
        {false, "Zebra", 0},
        {false, "99", 0},
        {false, "   ", 0},
        {true, "ANTI", 5},
        {true, "antig", 8},
        {true, "ACHÉ", 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        db::Query& list = c.labs ? dm->oLaboratorio : dm->oGrupo;
        const char* idField = c.labs ? "fabricantes_id" : "grupo_id";
        list.first();
        std::unique_ptr<FilterSelectionDialog> dialog;
        if (c.labs) dialog = std::make_unique<TfrmLaboratorios>(list);
        else dialog = std::make_unique<TfrmGrupos>(list);
        // Starting on row 1 (id 4 among groups, id 5 among manufacturers) tells a search that
        // found nothing apart from one that landed on the first row.
        dialog->grid()->goToRow(1);
        const int before = currentId(list, idField);
        // Setting the text runs the search at once; no key events are sent.
        Child<QLineEdit>(dialog.get(), "EditPesquisa")->setText(QString::fromUtf8(c.typed));
        const int expected = c.expectedId ? c.expectedId : before;
        EXPECT_EQ(currentId(list, idField), expected);
        // The grid's current row must show the same id the query moved to.
        EXPECT_EQ(dialog->grid()->listModel()->text(dialog->grid()->currentRow(), idField), std::to_string(expected));
    }
}

TEST_F(SelectionDialogsTest, MarkedRowsArePaintedInTheMarkColourWithWhiteTextWhenFocused) {
    dm->oGrupo.first();
    TfrmGrupos dialog(dm->oGrupo);
    dialog.MarkAll(false);
    dialog.grid()->goToRow(1);
    // MarkAll(false) followed by ToggleCurrentMark leaves row 1 as the only marked row, and it is
    // also the current row.
    dialog.ToggleCurrentMark();  // row 1 marked and current
    dialog.show();
    dialog.activateWindow();
    // The focused and unfocused colours are compared below, so the window must be active first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));

    auto rowImage = [&](int row) {
        QRect rect = dialog.grid()->visualRect(dialog.grid()->model()->index(row, 1));
        return dialog.grid()->viewport()->grab(rect).toImage();
    };
    // Compares only the low 24 bits of each pixel, so alpha does not matter.
    auto count = [](const QImage& image, QRgb colour) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
        return n;
    };
    const QRgb markColour = qRgb(255, 128, 128), white = qRgb(255, 255, 255);

    dialog.grid()->setFocus();
    QTest::qWait(20);
    QImage focused = rowImage(1);
    // More than half the cell in the mark colour counts as painted, leaving room for the text
    // pixels.
    EXPECT_GT(count(focused, markColour), focused.width() * focused.height() / 2);
    EXPECT_GT(count(focused, white), 0) << "white text on the selected marked row";

    Child<QLineEdit>(&dialog, "EditPesquisa")->setFocus();
    QTest::qWait(20);
    QImage unfocused = rowImage(1);
    EXPECT_GT(count(unfocused, markColour), unfocused.width() * unfocused.height() / 2);
    // With the focus in the search box, the marked row keeps its colour but draws no white pixels.
    EXPECT_EQ(count(unfocused, white), 0) << "window text colour without the focus";

    EXPECT_EQ(count(rowImage(2), markColour), 0) << "unmarked rows keep the normal look";
}

TEST_F(SelectionDialogsTest, BranchDialogKeysAndBothButtonsKeepTheMarks) {
    TFSelecaoFilial dialog(dm->oFilial);
    EXPECT_EQ(dialog.windowTitle(), "Selecione a Filial");
    auto* model = dialog.grid()->listModel();
    // Three rows: the branch with escritorio S is not listed.
    ASSERT_EQ(model->rowCount(), 3) << "offices are not listed";
    EXPECT_EQ(model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Nome Filial");
    EXPECT_EQ(model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "CNPJ");
    // The name column shows the id before the name, as " 1 - Matriz" for branch 1, and the CNPJ
    // column is right-aligned.
    EXPECT_EQ(model->index(0, 0).data().toString(), " 1 - Matriz");
    EXPECT_EQ(model->index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight, Qt::AlignRight);
    dialog.show();
    auto* grid = dialog.grid();

    grid->goToRow(1);
    QTest::keyClick(grid, Qt::Key_F5);
    // Here F5 toggles between N and S; an X is turned into N, the opposite of the group dialog.
    EXPECT_EQ(marks(dm->oFilial, "marcado"), "NSN");
    QTest::keyClick(grid, Qt::Key_F5);
    EXPECT_EQ(marks(dm->oFilial, "marcado"), "NNN");
    setMark(dm->oFilial, 1, "marcado", "X");
    QTest::keyClick(grid, Qt::Key_F5);
    EXPECT_EQ(marks(dm->oFilial, "marcado"), "NNN") << "anything but N becomes N";
    QTest::keyClick(grid, Qt::Key_F6);
    EXPECT_EQ(marks(dm->oFilial, "marcado"), "SSS");
    QTest::keyClick(grid, Qt::Key_F7);
    EXPECT_EQ(marks(dm->oFilial, "marcado"), "NNN");
    // F3 is not handled in this dialog. The query follows the grid to row 1, which is branch 3.
    QTest::keyClick(grid, Qt::Key_F3);
    EXPECT_TRUE(dialog.isVisible()) << "no F3 here";
    EXPECT_EQ(currentId(dm->oFilial, "filial_id"), 3) << "the branch list is left on the grid's row";

    QTest::keyClick(grid, Qt::Key_F5);
    // Cancel closes the dialog without undoing the F5 just pressed, so row 1 stays S.
    Child<QPushButton>(&dialog, "BtnCancelar")->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(marks(dm->oFilial, "marcado"), "NSN") << "cancel keeps the marks";

    // A new dialog over the same query shows row 1 marked and starts on the query's current row.
    TFSelecaoFilial again(dm->oFilial);
    EXPECT_TRUE(again.grid()->listModel()->isMarked(1)) << "the next opening shows them";
    EXPECT_EQ(again.grid()->currentRow(), 1) << "and starts on the list's current row";
    again.show();
    QTest::keyClick(again.grid(), Qt::Key_F6);
    Child<QPushButton>(&again, "BtnOK")->click();
    EXPECT_EQ(again.result(), QDialog::Accepted);
    EXPECT_EQ(marks(dm->oFilial, "marcado"), "SSS");
}

}  // namespace
