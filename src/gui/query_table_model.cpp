/*
 * Shows an open db::Query as a Qt table. The row count is the query's record count, and the
 * columns are the given list. Each cell is read by moving the cursor the program shares to that
 * row, then back through CursorKeeper. Marks live in one field of the rows: isMarked compares it
 * with "S", while setMark and setAllMarks write it and emit dataChanged so the views repaint.
 * MarkedRowDelegate draws the rows that data gives a BackgroundRole, which are the marked ones.
 */
#include "query_table_model.h"

#include <QAbstractItemView>
#include <QPainter>

#include "db/query.h"
#include "qt_text.h"
#include "window_helpers.h"

namespace kel::gui {

namespace {

// Reads a row without disturbing the cursor the rest of the program shares.
class CursorKeeper {
public:
    // Records the cursor's row on construction and moves back to it on destruction, so every
    // return path of the reader restores the cursor.
    explicit CursorKeeper(db::Query& q) : q_(q), row_(q.recNo()) {}
    ~CursorKeeper() { q_.moveTo(row_); }

private:
    db::Query& q_;
    std::int64_t row_;
};

}  // namespace

QueryTableModel::QueryTableModel(db::Query& query, std::vector<GridColumn> columns, std::string markField,
                                 QObject* parent)
    : QAbstractTableModel(parent), query_(query), columns_(std::move(columns)), markField_(std::move(markField)) {}

// A closed query shows no rows, and child indices have none, as in any flat table.
int QueryTableModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !query_.isOpen()) return 0;
    return static_cast<int>(query_.recordCount());
}

int QueryTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

// If the move leaves the query at eof, the cell reads as empty text instead of a field value.
std::string QueryTableModel::text(int row, const std::string& field) const {
    CursorKeeper keep(query_);
    query_.moveTo(row);
    if (query_.eof()) return {};
    return query_.field(field).asString();
}

// Rows at or past the query's count yield nothing. The alignment comes from the column, and a
// background only from a marked row.
QVariant QueryTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const GridColumn& column = columns_[static_cast<std::size_t>(index.column())];
    switch (role) {
    case Qt::DisplayRole: return toQt(text(index.row(), column.field));
    case Qt::TextAlignmentRole: return QVariant::fromValue(column.alignment);
    case Qt::BackgroundRole: return isMarked(index.row()) ? QVariant(MarkedRowColor()) : QVariant();
    default: return {};
    }
}

QVariant QueryTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    if (role == Qt::DisplayRole) return columns_[static_cast<std::size_t>(section)].title;
    return {};
}

std::string QueryTableModel::markOf(int row) const { return text(row, markField_); }

bool QueryTableModel::isMarked(int row) const { return markOf(row) == "S"; }

// Rows out of range are ignored. The inner block restores the cursor before dataChanged, so the
// views read with the cursor back in place; the whole row, first to last column, is reported
// changed.
void QueryTableModel::setMark(int row, const std::string& mark) {
    if (row < 0 || row >= rowCount()) return;
    {
        CursorKeeper keep(query_);
        query_.moveTo(row);
        query_.setValue(markField_, mark);
    }
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// Walks every row from the first and writes the mark. The keeper returns the cursor afterwards,
// and one dataChanged covers the whole table.
void QueryTableModel::setAllMarks(const std::string& mark) {
    if (rowCount() == 0) return;
    {
        CursorKeeper keep(query_);
        for (query_.first(); !query_.eof(); query_.next()) query_.setValue(markField_, mark);
    }
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// Rows without a background fall back to the standard painting. Marked rows get their text drawn
// by hand, with a 3-pixel margin on each side and cut with an ellipsis at the right. The focus
// frame is drawn only when the cell is selected, the cell has the focus and the view has the
// focus.
void MarkedRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QVariant background = index.data(Qt::BackgroundRole);
    if (!background.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const auto* view = qobject_cast<const QAbstractItemView*>(opt.widget);
    bool focused = view && view->hasFocus();
    bool selected = opt.state & QStyle::State_Selected;
    painter->save();
    painter->fillRect(opt.rect, background.value<QColor>());
    painter->setPen(selected && focused ? QColor(Qt::white) : opt.palette.color(QPalette::WindowText));
    QRect textRect = opt.rect.adjusted(3, 0, -3, 0);
    painter->drawText(textRect, static_cast<int>(opt.displayAlignment),
                      opt.fontMetrics.elidedText(opt.text, Qt::ElideRight, textRect.width()));
    if (selected && focused && (opt.state & QStyle::State_HasFocus)) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(opt);
        focus.rect = opt.rect;
        opt.widget->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, opt.widget);
    }
    painter->restore();
}

}  // namespace kel::gui
