/*
 * Shows the branch query in a SelectionGrid through a QueryTableModel that reads and writes the
 * marcado column as each row's mark. The dialog filters the grid's key presses itself: F5, F6 and
 * F7 change marks through the model and are swallowed, while other keys reach the grid. OK and
 * Cancel only close the dialog. The dialog has a fixed size and gives the grid the focus.
 */
#include "branch_selection_dialog.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "qt_text.h"
#include "query_table_model.h"
#include "selection_grid.h"
#include "window_helpers.h"

namespace kel::gui {

TFSelecaoFilial::TFSelecaoFilial(db::Query& oFilial, QWidget* parent) : QDialog(parent) {
    setObjectName("FSelecaoFilial");
    setWindowTitle(ui("Selecione a Filial"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    // Columns nome (272 px) and cgc (172 px, right-aligned); "marcado" names the column the model
    // uses as the row mark.
    model_ = new QueryTableModel(oFilial,
                                 {{"nome", ui("Nome Filial"), 272},
                                  {"cgc", ui("CNPJ"), 172, Qt::AlignRight | Qt::AlignVCenter}},
                                 "marcado", this);

    auto* Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFrameShape(QFrame::StyledPanel);
    Label1 = new QLabel(ui("Seleção Filial"), Panel1);
    Label1->setObjectName("Label1");
    QFont title(QStringLiteral("Tahoma"));
    title.setPixelSize(19);
    title.setBold(true);
    Label1->setFont(title);
    Label2 = new QLabel(ui("F5 - Marca/Desmarca   F6 - Todos   F7 - Nenhum"), Panel1);
    Label2->setObjectName("Label2");
    Label3 = new QLabel(ui("Marcados para Seleção"), Panel1);
    Label3->setObjectName("Label3");
    auto* panelLayout = new QGridLayout(Panel1);
    panelLayout->setContentsMargins(8, 4, 8, 4);
    panelLayout->addWidget(Label1, 0, 0, 1, 3);
    panelLayout->addWidget(Label2, 1, 0);
    panelLayout->setColumnStretch(0, 1);
    // The colour square sits between the key hint and Label3 as its legend.
    panelLayout->addWidget(NewMarkColourSquare(Panel1), 1, 1);
    panelLayout->addWidget(Label3, 1, 2);

    DBGrid1 = new SelectionGrid(model_, false, this);
    DBGrid1->setObjectName("DBGrid1");
    // Filtering the grid's own events lets the function keys be handled before the grid acts on
    // them.
    DBGrid1->installEventFilter(this);

    BtnOK = new QPushButton(ui("&OK"), this);
    BtnOK->setObjectName("BtnOK");
    BtnCancelar = new QPushButton(ui("&Cancelar"), this);
    BtnCancelar->setObjectName("BtnCancelar");
    // With neither button auto-default, no button becomes the Enter target by focus, so Enter in
    // the grid does not close the dialog.
    BtnOK->setAutoDefault(false);
    BtnCancelar->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancelar);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(Panel1);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(buttons);

    connect(BtnOK, &QPushButton::clicked, this, &TFSelecaoFilial::BtnOKClick);
    connect(BtnCancelar, &QPushButton::clicked, this, &TFSelecaoFilial::BtnCancelarClick);

    // 502 x 278 is the outer size; the client area is what is left inside
    // a usual frame.
    FixWindowSize(this, QSize(494, 250));
    DBGrid1->setFocus();
}

bool TFSelecaoFilial::eventFilter(QObject* watched, QEvent* event) {
    // A key press is consumed only when DBGrid1KeyDown reports it handled; any other key goes on
    // to the grid.
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress &&
        DBGrid1KeyDown(static_cast<QKeyEvent*>(event)->key()))
        return true;
    return QDialog::eventFilter(watched, event);
}

bool TFSelecaoFilial::DBGrid1KeyDown(int key) {
    switch (key) {
    case Qt::Key_F5: {
        int row = DBGrid1->currentRow();
        // With no current row (-1), F5 is still swallowed and no mark changes.
        if (row >= 0) model_->setMark(row, model_->markOf(row) != "N" ? "N" : "S");
        return true;
    }
    case Qt::Key_F6:
    case Qt::Key_F7:
        // Repainting is paused while every row's mark is set, and the grid is redrawn once it is
        // switched back on.
        DBGrid1->setUpdatesEnabled(false);
        model_->setAllMarks(key == Qt::Key_F6 ? "S" : "N");
        DBGrid1->setUpdatesEnabled(true);
        return true;
    default: return false;
    }
}

void TFSelecaoFilial::BtnOKClick() { accept(); }

void TFSelecaoFilial::BtnCancelarClick() { reject(); }

}  // namespace kel::gui
