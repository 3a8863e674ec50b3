#pragma once
// What the IMS and Close-Up registration windows share: the grid with its
// per-cell colours and editors, the base of their row models, and the
// colour squares of their legends.

#include <QAbstractTableModel>
#include <QColor>
#include <QPalette>
#include <QStyledItemDelegate>
#include <QTableView>
#include <optional>
#include <utility>
#include <vector>

#include "registration/registration_rows.h"

namespace kel::gui {

// The legend colours (Windows colour numbers in the comments).
QColor AlternateRowColor();    // 16700346, light blue
QColor EditableCellColor();    // 12451324, light yellow
QColor NotTakingPartColor();   // 14737632, light grey
QColor InconsistentRowColor(); // 11053311, light red

// How one cell is painted, in the order the rules stack: the alternate
// rows (the first row counts as row 1, an odd one), the selected cell, the
// editable columns, then the grey of a branch not taking part and the red of
// an inconsistent row over everything.
struct CellLook {
    QColor background;
    QColor text;
    bool bold = false;
};
CellLook RegistrationCellLook(int row, bool selected, bool editableColumn, bool notTakingPart, bool inconsistent,
                              const QPalette& palette);

struct RegistrationColumn {
    QString title;
    int width;
    bool editable;
    bool integer;  // edited as a whole number (the code columns)
};

// Rows kept in memory: the user edits the editable cells but can neither add
// nor remove rows. Subclasses give the cells and the row states.
class RegistrationModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The row states the grid paints.
    enum Role { NotTakingPartRole = Qt::UserRole + 1, InconsistentRole };

    explicit RegistrationModel(std::vector<RegistrationColumn> columns, QObject* parent = nullptr);

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    const std::vector<RegistrationColumn>& columns() const { return columns_; }

protected:
    // A code cell as shown and as edited; an empty text is no code.
    static QVariant codeValue(const RegistrationCode& code);
    // False for a text that is not a whole number that fits.
    static bool parseCode(const QVariant& value, RegistrationCode& code);

private:
    std::vector<RegistrationColumn> columns_;
};

// A registration model over one layout's rows, one per branch.
template <typename Row>
class RegistrationRowsModel : public RegistrationModel {
public:
    using RegistrationModel::RegistrationModel;

    void setRows(std::vector<Row> rows) {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }
    const std::vector<Row>& rows() const { return rows_; }
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }

protected:
    std::vector<Row> rows_;
};

// Paints by RegistrationCellLook and edits codes as whole numbers and the
// other editable cells as one character.
class RegistrationDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The grid: designed column widths (never cutting a title or a value), dark blue
// titles and row indicator, editing started by typing or a double click.
class RegistrationGrid : public QTableView {
    Q_OBJECT
public:
    explicit RegistrationGrid(RegistrationModel* model, QWidget* parent = nullptr);

    // The designed column widths, widened where a title or a value would be
    // cut; the grid never gets narrower than its columns.
    void fitColumns();
    // Stores what an open cell editor holds, as leaving the row would.
    void commitOpenEditor();
    int currentRow() const;
};

// A framed square of one legend colour.
QWidget* NewLegendSquare(const QColor& colour, QWidget* parent);

}  // namespace kel::gui
