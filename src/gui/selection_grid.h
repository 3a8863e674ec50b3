#pragma once
// The grid and the colour legend that the three selection dialogs share.

#include <QTableView>

namespace kel::gui {

class QueryTableModel;

// A read-only grid over a selection list whose current row follows (and
// moves) the query's cursor; titles in the dark title colour.
class SelectionGrid : public QTableView {
    Q_OBJECT
public:
    SelectionGrid(QueryTableModel* model, bool wholeRow, QWidget* parent = nullptr);

    QueryTableModel* listModel() const { return model_; }
    // The current row, -1 for an empty list.
    int currentRow() const;
    void goToRow(int row);

private:
    QueryTableModel* model_;
};

// The small square in the mark colour shown beside "Marcados para Seleção".
QWidget* NewMarkColourSquare(QWidget* parent);

}  // namespace kel::gui
