#pragma once
// What the two registration windows have in common: the header panel with
// its title, colour legend and note, the grid of branches, an optional note
// under it, Salvar and Cancelar; the rows loaded when the window opens and
// the save that closes it. Each window brings its model and the load, save
// and consistency rules of its layout.

#include <QColor>
#include <QDialog>
#include <QString>
#include <vector>

#include "registration/registration_rows.h"
#include "registration_grid.h"

class QLabel;
class QPushButton;

namespace kel { class DataModule; }

namespace kel::gui {

class RegistrationWindow : public QDialog {
    Q_OBJECT
public:
    RegistrationGrid* grid() const { return DBGrid1; }

protected:
    struct LegendEntry {
        QColor colour;
        QString text;
    };
    struct Design {
        const char* objectName;
        QString caption;             // the window title
        QString heading;             // Label1
        std::vector<LegendEntry> legend;
        QString note;                // Label3, beside the legend
        QString noteUnderGrid;       // Label6; none when empty
    };

    // Takes `model` over. The subclass calls finishCreate() at the end of
    // its constructor.
    RegistrationWindow(DataModule& dm, const Design& design, RegistrationModel* model, QWidget* parent);

    // Loads the rows (a database error is shown and leaves the grid empty)
    // and gives the window its designed size.
    void finishCreate(QSize designed);

    // The layout's rows from the database, into the model; throws on error.
    virtual void loadRows() = 0;
    // Saves the model's rows; throws when nothing could be written.
    virtual RegistrationSave saveRows() = 0;

    RegistrationModel* registrationModel() const { return model_; }

    DataModule& dm_;

private slots:
    void cmdSalvarClick();
    void cmdCancelarClick();

private:
    void FormCreate();

    RegistrationModel* model_;
    RegistrationGrid* DBGrid1;
    QLabel* Label1;
    QLabel* Label3;
    QLabel* Label6 = nullptr;
    QPushButton* cmdSalvar;
    QPushButton* cmdCancelar;
};

}  // namespace kel::gui
