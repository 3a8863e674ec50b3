#pragma once
// A selection list of the data module shown in a grid: the rows of an open
// query, chosen columns, and the marked rows painted in the mark colour. The
// grid's current row and the query's cursor move together, as the
// data-bound grids did, so whoever reads the query after the dialog sees the
// row the user left it on.

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <string>
#include <vector>

namespace kel::db { class Query; }

namespace kel::gui {

struct GridColumn {
    std::string field;
    QString title;
    int width = 100;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

class QueryTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    QueryTableModel(db::Query& query, std::vector<GridColumn> columns, std::string markField,
                    QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    db::Query& query() const { return query_; }
    const std::vector<GridColumn>& columns() const { return columns_; }

    bool isMarked(int row) const;
    std::string markOf(int row) const;
    // Stores the mark in the query's copy of the row; the database is untouched.
    void setMark(int row, const std::string& mark);
    void setAllMarks(const std::string& mark);

    // A field of any row as Windows-1252 text; the query's cursor stays put.
    std::string text(int row, const std::string& field) const;

private:
    db::Query& query_;
    std::vector<GridColumn> columns_;
    std::string markField_;
};

// Marked rows get the mark colour behind their text; the text turns white on
// the selected cells while the grid has the focus (otherwise it keeps the
// window text colour). Other rows are painted as usual.
class MarkedRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace kel::gui
