/*
 * A read-only table view over a QueryTableModel that keeps its current row in step with the
 * model's query cursor. The constructor gives each column its designed width, widened so no title
 * is cut, and then puts the current row on the query's record. After that, every change of current
 * row moves the query. goToRow makes a row current while keeping the current column. A separate
 * factory builds the framed legend square filled with the marked-row colour.
 */
#include "selection_grid.h"

#include <QFrame>
#include <QHeaderView>
#include <algorithm>

#include "db/query.h"
#include "query_table_model.h"
#include "window_helpers.h"

namespace kel::gui {

SelectionGrid::SelectionGrid(QueryTableModel* model, bool wholeRow, QWidget* parent)
    : QTableView(parent), model_(model) {
    setModel(model);
    setItemDelegate(new MarkedRowDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(wholeRow ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    // Each row is one line of the view's font plus 4 px high.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStyleSheet(QStringLiteral(
        "QHeaderView::section { background-color: %1; color: white; padding: 1px 3px;"
        " border: 0px; border-right: 1px solid palette(mid); border-bottom: 1px solid palette(mid); }")
                                          .arg(GridTitleColor().name()));
    // The designed widths, except that a title never gets cut: what the
    // first column needs beyond its width comes off the last one.
    const auto& columns = model->columns();
    const QFontMetrics titleMetrics(horizontalHeader()->font());
    int borrowed = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // A title needs its text width plus 16 px.
        int needed = titleMetrics.horizontalAdvance(columns[i].title) + 16;
        int width = std::max(columns[i].width, needed);
        // Only the last column gives back what the earlier ones grew, and never below its own
        // title. Example: designed widths 50 and 100, and the first title needs 70. The first
        // column gets 70, borrowed becomes 20, and the last gets max(needed, 80).
        if (i + 1 == columns.size()) width = std::max(needed, columns[i].width - borrowed);
        borrowed += width - columns[i].width;
        setColumnWidth(static_cast<int>(i), width);
    }
    // The last column keeps its computed width instead of stretching to fill the view.
    horizontalHeader()->setStretchLastSection(false);

    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // An invalid index, as when the current index is cleared, leaves the query's
                // cursor where it was.
                if (current.isValid()) model_->query().moveTo(current.row());
            });
    db::Query& q = model->query();
    // The grid starts on the query's current record, or on the last record once the cursor has run
    // past the end. This happens after the connect, so goToRow's change of current row also moves
    // the query to that row.
    if (q.isOpen() && !q.isEmpty()) goToRow(static_cast<int>(q.eof() ? q.recordCount() - 1 : q.recNo()));
}

int SelectionGrid::currentRow() const {
    QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void SelectionGrid::goToRow(int row) {
    // Rows out of range are ignored, including the -1 that an empty list reports.
    if (row < 0 || row >= model_->rowCount()) return;
    int column = currentIndex().isValid() ? currentIndex().column() : 0;
    QModelIndex target = model_->index(row, column);
    // In whole-row mode the Rows flag selects the full row; in cell mode only the target cell is
    // selected.
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect |
                                                  (selectionBehavior() == SelectRows ? QItemSelectionModel::Rows
                                                                                     : QItemSelectionModel::NoUpdate));
    scrollTo(target);
}

QWidget* NewMarkColourSquare(QWidget* parent) {
    auto* square = new QFrame(parent);
    square->setObjectName(QStringLiteral("Shape1"));
    square->setFrameShape(QFrame::Box);
    // The fixed 16 by 16 box shows the mark colour through its Window palette role.
    // autoFillBackground makes the widget paint that colour.
    square->setFixedSize(16, 16);
    QPalette palette = square->palette();
    palette.setColor(QPalette::Window, MarkedRowColor());
    square->setPalette(palette);
    square->setAutoFillBackground(true);
    return square;
}

}  // namespace kel::gui
