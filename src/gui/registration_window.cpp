/*
 * Builds the dialog shared by the registration windows. From top to bottom it stacks a header
 * panel (title, legend rows and note), the grid over the subclass's model, an optional note under
 * the grid, and the Salvar and Cancelar buttons. The subclass's constructor ends by calling
 * finishCreate. That call loads rows through the virtual loadRows, makes the first row current,
 * then fixes the window's size and centres it. Salvar commits any open cell editor and runs the
 * virtual saveRows with the dialog disabled. The dialog closes as accepted unless the save is
 * refused or throws.
 */
#include "registration_window.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/data_module.h"
#include "run/run_checks.h"
#include "run/user_interaction.h"
#include "qt_text.h"
#include "registration_header.h"
#include "window_helpers.h"

namespace kel::gui {

RegistrationWindow::RegistrationWindow(DataModule& dm, const Design& design, RegistrationModel* model,
                                       QWidget* parent)
    : QDialog(parent), dm_(dm), model_(model) {
    setObjectName(design.objectName);
    setWindowTitle(design.caption);
    // The flags list no minimize or maximize hint, so the title bar offers only the system menu
    // and the close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    auto* Panel1 = NewRegistrationHeader(this);
    Label1 = NewRegistrationTitle(design.heading, Panel1);
    Label3 = NewRegistrationNote(design.note, Panel1);
    auto* header = new QGridLayout(Panel1);
    header->setContentsMargins(8, 4, 8, 4);
    header->setVerticalSpacing(2);
    header->addWidget(Label1, 0, 0, 1, 2);
    int row = 1;
    for (const LegendEntry& entry : design.legend) AddLegendEntry(header, row++, entry.colour, entry.text, Panel1);
    // The note spans every header row used so far. With two legend entries, row ends at 3, so
    // Label3 covers rows 0 to 2 of column 2, to the right of the title and the legend.
    header->addWidget(Label3, 0, 2, row, 1, Qt::AlignRight | Qt::AlignVCenter);
    // Column 1 holds the legend texts and takes the spare width, which pushes the note to the
    // right edge.
    header->setColumnStretch(1, 1);

    // The dialog becomes the model's parent, so the model is deleted along with the window.
    model_->setParent(this);
    DBGrid1 = new RegistrationGrid(model_, this);
    DBGrid1->setObjectName("DBGrid1");

    // With an empty noteUnderGrid, Label6 keeps its nullptr default, and the layout step below
    // tests for that.
    if (!design.noteUnderGrid.isEmpty()) {
        Label6 = new QLabel(design.noteUnderGrid, this);
        Label6->setObjectName("Label6");
    }

    cmdSalvar = new QPushButton(ui("&Salvar"), this);
    cmdSalvar->setObjectName("cmdSalvar");
    cmdCancelar = new QPushButton(ui("&Cancelar"), this);
    cmdCancelar->setObjectName("cmdCancelar");
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(cmdSalvar);
    bottom->addWidget(cmdCancelar);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(Panel1);
    // Stretch factor 1 gives the grid all the height that the other rows leave free.
    layout->addWidget(DBGrid1, 1);
    if (Label6) layout->addWidget(Label6);
    layout->addLayout(bottom);

    connect(cmdSalvar, &QPushButton::clicked, this, &RegistrationWindow::cmdSalvarClick);
    connect(cmdCancelar, &QPushButton::clicked, this, &RegistrationWindow::cmdCancelarClick);
    // With autoDefault off, neither button becomes the dialog's default just by taking focus.
    for (QPushButton* button : {cmdSalvar, cmdCancelar}) button->setAutoDefault(false);
}

void RegistrationWindow::finishCreate(QSize designed) {
    // This runs outside the base constructor, so the call to the virtual loadRows reaches the
    // subclass's override.
    FormCreate();
    FixWindowSize(this, designed);
    CenterOnScreen(this);
}

void RegistrationWindow::FormCreate() {
    try {
        loadRows();
    } catch (const std::exception& e) {
        // A failed load is only reported. The window still opens, showing whatever the model
        // holds.
        ShowAlert(dm_.ui, e.what(), AlertKind::Error, InputCheckCaption());
    }
    // An empty model has no valid index (0, 0), so nothing is made current in that case.
    if (model_->rowCount() > 0) DBGrid1->setCurrentIndex(model_->index(0, 0));
    DBGrid1->setFocus();
}

void RegistrationWindow::cmdSalvarClick() {
    // An edit still open in a cell is written to the model first, so that saveRows reads the typed
    // value.
    DBGrid1->commitOpenEditor();
    RegistrationSave outcome;
    // The save lets the window repaint between rows; a second click on
    // Salvar must not start a save inside the open one.
    setEnabled(false);
    try {
        outcome = saveRows();
    } catch (const std::exception& e) {
        setEnabled(true);
        // Nothing was written; the user may correct and save again, or cancel.
        ShowAlert(dm_.ui, e.what(), AlertKind::Error, InputCheckCaption());
        return;
    }
    setEnabled(true);
    // A refused save keeps the dialog open and returns focus to the grid for correction; any other
    // outcome closes it as accepted.
    if (outcome == RegistrationSave::Refused) {
        DBGrid1->setFocus();
        return;
    }
    accept();
}

void RegistrationWindow::cmdCancelarClick() { reject(); }

}  // namespace kel::gui
