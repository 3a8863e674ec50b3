#pragma once
// TFSelecaoFilial: the branches of an IMS export are marked here. The marks
// stay in the data module's branch list whichever button closes the dialog.

#include <QDialog>

class QLabel;
class QPushButton;

namespace kel::db { class Query; }

namespace kel::gui {

class QueryTableModel;
class SelectionGrid;

class TFSelecaoFilial : public QDialog {
    Q_OBJECT
public:
    explicit TFSelecaoFilial(db::Query& oFilial, QWidget* parent = nullptr);

    SelectionGrid* grid() const { return DBGrid1; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void BtnOKClick();
    void BtnCancelarClick();

private:
    // DBGrid1KeyDown: F5 toggles the current row ("N" becomes "S", anything
    // else "N"), F6 marks every row, F7 unmarks every row.
    bool DBGrid1KeyDown(int key);

    QueryTableModel* model_;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    SelectionGrid* DBGrid1;
    QPushButton* BtnOK;
    QPushButton* BtnCancelar;
};

}  // namespace kel::gui
