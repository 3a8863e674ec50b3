/*
 * Base dialog for marking rows of a db::Query list; TfrmGrupos and TfrmLaboratorios only choose
 * the id column, its title and the caption. A QueryTableModel shows the id and description columns
 * and keeps each row's mark in the MARCADO field, which the SelectionGrid displays. An event
 * filter placed on every child sends F3, F5, F6 and F7 to FormKeyDown before the focused control
 * sees them. Typing in the search box moves the grid to the first matching row, and F3 or Concluir
 * accepts the dialog.
 */
#include "filter_selection_dialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/text.h"
#include "qt_text.h"
#include "query_table_model.h"
#include "selection_grid.h"
#include "window_helpers.h"

namespace kel::gui {

namespace {

// The list field holding each row's mark. ToggleCurrentMark and MarkAll write "S" for marked and
// "N" for unmarked.
constexpr const char* kMarkField = "MARCADO";

}  // namespace

FilterSelectionDialog::FilterSelectionDialog(db::Query& list, const QString& caption, const std::string& idField,
                                             const QString& idTitle, QWidget* parent)
    : QDialog(parent), idField_(idField) {
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    // Id column 76 wide and right-aligned, description column 280 wide.
    model_ = new QueryTableModel(list,
                                 {{idField, idTitle, 76, Qt::AlignRight | Qt::AlignVCenter},
                                  {"descricao", ui("Descrição"), 280}},
                                 kMarkField, this);

    Label1 = new QLabel(ui("Localizar:"), this);
    Label1->setObjectName("Label1");
    EditPesquisa = new QLineEdit(this);
    EditPesquisa->setObjectName("EditPesquisa");
    Label1->setBuddy(EditPesquisa);
    oGrid = new SelectionGrid(model_, true, this);
    oGrid->setObjectName("oGrid");
    Label3 = new QLabel(ui("F5 - Marca/Desmarca   F6 - Todos   F7 - Nenhum"), this);
    Label3->setObjectName("Label3");
    Label4 = new QLabel(ui("Marcados para Seleção"), this);
    Label4->setObjectName("Label4");
    btnOK = new QPushButton(ui("Concluir (F3)"), this);
    btnOK->setObjectName("btnOK");
    btnOK->setAutoDefault(false);

    auto* search = new QHBoxLayout;
    search->addWidget(Label1);
    search->addWidget(EditPesquisa, 1);
    auto* legend = new QHBoxLayout;
    legend->addWidget(NewMarkColourSquare(this));
    legend->addWidget(Label4);
    legend->addStretch(1);
    legend->addWidget(btnOK);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(5);
    layout->addLayout(search);
    layout->addWidget(oGrid, 1);
    layout->addWidget(Label3);
    layout->addLayout(legend);

    connect(EditPesquisa, &QLineEdit::textChanged, this, &FilterSelectionDialog::EditPesquisaChange);
    connect(btnOK, &QPushButton::clicked, this, &FilterSelectionDialog::btnOKClick);
    // The filter is placed on every child that exists at this point, including the grid's inner
    // widgets, so function keys are caught whichever one has focus.
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);

    FixWindowSize(this, QSize(410, 241));
    EditPesquisa->setFocus();
}

bool FilterSelectionDialog::eventFilter(QObject* watched, QEvent* event) {
    // Returning true swallows F3, F5, F6 and F7, so the focused control never gets them; every
    // other key goes on as usual.
    if (event->type() == QEvent::KeyPress && FormKeyDown(static_cast<QKeyEvent*>(event)->key())) return true;
    return QDialog::eventFilter(watched, event);
}

bool FilterSelectionDialog::FormKeyDown(int key) {
    switch (key) {
    case Qt::Key_F3: btnOK->click(); return true;
    case Qt::Key_F5: ToggleCurrentMark(); return true;
    case Qt::Key_F6: MarkAll(true); return true;
    case Qt::Key_F7: MarkAll(false); return true;
    default: return false;
    }
}

void FilterSelectionDialog::ToggleCurrentMark() {
    int row = oGrid->currentRow();
    // With no current row (-1) no mark changes, but AllMarked still becomes false.
    if (row >= 0) model_->setMark(row, model_->markOf(row) != "S" ? "S" : "N");
    AllMarked = false;
}

void FilterSelectionDialog::MarkAll(bool mark) {
    // Repainting is off while every row changes, so the grid redraws once rather than once per
    // row.
    oGrid->setUpdatesEnabled(false);
    model_->setAllMarks(mark ? "S" : "N");
    oGrid->setUpdatesEnabled(true);
    AllMarked = mark;
}

void FilterSelectionDialog::EditPesquisaChange(const QString& text) {
    // Blank or whitespace-only text leaves the grid where it is.
    if (text.trimmed().isEmpty()) return;
    // Example: "ab12c" keeps "12" and looks for ids that start with "12". "dipi" has no digits and
    // looks for descriptions starting with "dipi", ignoring case.
    std::string digits = KeepDigits(fromQt(text));
    // A text with digits looks for an id, however many letters come with it.
    const std::string& field = digits.empty() ? std::string("descricao") : idField_;
    QString wanted = digits.empty() ? text : toQt(digits);
    // A linear scan stops at the first match; with no match the current row stays put.
    for (int row = 0; row < model_->rowCount(); ++row) {
        if (toQt(model_->text(row, field)).startsWith(wanted, Qt::CaseInsensitive)) {
            oGrid->goToRow(row);
            return;
        }
    }
}

void FilterSelectionDialog::btnOKClick() { accept(); }

// Groups are keyed by grupo_id and laboratories by fabricantes_id; each name is both the model
// column and the search field.
TfrmGrupos::TfrmGrupos(db::Query& oGrupo, QWidget* parent)
    : FilterSelectionDialog(oGrupo, ui("Filtrar Grupos"), "grupo_id", ui("Grupos ID"), parent) {
    setObjectName("frmGrupos");
}

TfrmLaboratorios::TfrmLaboratorios(db::Query& oLaboratorio, QWidget* parent)
    : FilterSelectionDialog(oLaboratorio, ui("Filtrar Laboratórios"), "fabricantes_id", ui("Fabricantes ID"),
                            parent) {
    setObjectName("frmLaboratorios");
}

}  // namespace kel::gui
