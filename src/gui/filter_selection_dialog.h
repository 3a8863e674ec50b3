#pragma once
// The twin dialogs in which product groups (TfrmGrupos) and laboratories
// (TfrmLaboratorios) are marked for the export filters. The marks live in
// the data module's list, so a dialog opened again shows the last ones.

#include <QDialog>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kel::db { class Query; }

namespace kel::gui {

class QueryTableModel;
class SelectionGrid;

class FilterSelectionDialog : public QDialog {
    Q_OBJECT
public:
    // F5: a mark other than "S" becomes "S", "S" becomes "N".
    void ToggleCurrentMark();
    // F6 (true) and F7 (false): every row, keeping the current one.
    void MarkAll(bool mark);

    // True when the dialog was created and after F6; false after F7 and
    // after any F5. It says what the user last pressed, not what the marks
    // are: the caller reads the marks themselves.
    bool AllMarked = true;

    SelectionGrid* grid() const { return oGrid; }

protected:
    FilterSelectionDialog(db::Query& list, const QString& caption, const std::string& idField,
                          const QString& idTitle, QWidget* parent);

    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void EditPesquisaChange(const QString& text);
    void btnOKClick();

private:
    // FormKeyDown: the function keys reach the form before the focused control.
    bool FormKeyDown(int key);

    std::string idField_;
    QueryTableModel* model_;
    QLabel* Label1;
    QLineEdit* EditPesquisa;
    SelectionGrid* oGrid;
    QLabel* Label3;
    QLabel* Label4;
    QPushButton* btnOK;
};

class TfrmGrupos : public FilterSelectionDialog {
    Q_OBJECT
public:
    explicit TfrmGrupos(db::Query& oGrupo, QWidget* parent = nullptr);
};

class TfrmLaboratorios : public FilterSelectionDialog {
    Q_OBJECT
public:
    explicit TfrmLaboratorios(db::Query& oLaboratorio, QWidget* parent = nullptr);
};

}  // namespace kel::gui
