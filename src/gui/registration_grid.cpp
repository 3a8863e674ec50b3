/*
 * Provides the parts the registration windows share: a colour rule per cell, a base model giving
 * columns, titles and edit flags, a delegate that paints by that rule and picks the editor, and a
 * grid that sizes its columns to their content. The delegate asks the model for the two row-state
 * roles and the edit flag, and RegistrationCellLook layers the colours from them. The grid refits
 * its columns whenever the model is reset, which setRows does. Code cells pass through codeValue
 * and parseCode, where an empty text means no code.
 */
#include "registration_grid.h"

#include <QFrame>
#include <QHeaderView>
#include <QIntValidator>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <limits>

#include "base/text.h"
#include "qt_text.h"
#include "window_helpers.h"

namespace kel::gui {

// The colours are given as Windows colour numbers and converted by FromWindowsColor.
QColor AlternateRowColor() { return FromWindowsColor(16700346); }
QColor EditableCellColor() { return FromWindowsColor(12451324); }
QColor NotTakingPartColor() { return FromWindowsColor(14737632); }
QColor InconsistentRowColor() { return FromWindowsColor(11053311); }

// Later rules overwrite earlier ones. Row 0 gives (0+1)%2 == 1, so it gets the alternate colour. A
// selected cell in an editable column ends as bold black text on the editable colour, since the
// editable rule keeps bold. If that row is also inconsistent, only its background changes to the
// inconsistent colour.
CellLook RegistrationCellLook(int row, bool selected, bool editableColumn, bool notTakingPart, bool inconsistent,
                              const QPalette& palette) {
    CellLook look{(row + 1) % 2 == 1 ? AlternateRowColor() : palette.color(QPalette::Base),
                  palette.color(QPalette::Text), false};
    if (selected) look = {QColor(Qt::darkBlue), QColor(Qt::white), true};
    if (editableColumn) {
        look.background = EditableCellColor();
        look.text = QColor(Qt::black);
    }
    if (notTakingPart) look.background = NotTakingPartColor();
    if (inconsistent) look.background = InconsistentRowColor();
    return look;
}

RegistrationModel::RegistrationModel(std::vector<RegistrationColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(std::move(columns)) {}

int RegistrationModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

// The vertical header gets an empty display text so no row numbers appear. Every other role gets
// nothing.
QVariant RegistrationModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return QString();  // the indicator column carries no numbers
    if (section < 0 || section >= columnCount()) return {};
    return columns_[static_cast<std::size_t>(section)].title;
}

// Editability comes only from the column's flag, so every row of an editable column can be edited.
Qt::ItemFlags RegistrationModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && columns_[static_cast<std::size_t>(index.column())].editable) f |= Qt::ItemIsEditable;
    return f;
}

// An empty code shows as empty text; otherwise the number is shown in decimal.
QVariant RegistrationModel::codeValue(const RegistrationCode& code) {
    return code ? QString::number(*code) : QString();
}

// Surrounding spaces are trimmed first. An empty text clears the code and counts as success, and "
// 42 " stores 42. A text ParseInt32 rejects returns false and leaves the code as it was.
bool RegistrationModel::parseCode(const QVariant& value, RegistrationCode& code) {
    const std::string text = Trim(value.toString().toStdString());
    if (text.empty()) {
        code.reset();
        return true;
    }
    auto parsed = ParseInt32(text);
    if (!parsed) return false;
    code = *parsed;
    return true;
}

// Every cell is painted here, not just the marked ones. The look's bold flag also sets the font
// used to cut the text, so bold text is elided by its own width. The focus frame is drawn whenever
// the cell has the focus.
void RegistrationDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const bool editable = index.flags() & Qt::ItemIsEditable;
    const CellLook look = RegistrationCellLook(index.row(), opt.state & QStyle::State_Selected, editable,
                                               index.data(RegistrationModel::NotTakingPartRole).toBool(),
                                               index.data(RegistrationModel::InconsistentRole).toBool(), opt.palette);
    painter->save();
    painter->fillRect(opt.rect, look.background);
    QFont font = opt.font;
    font.setBold(look.bold);
    painter->setFont(font);
    painter->setPen(look.text);
    const QRect textRect = opt.rect.adjusted(3, 0, -3, 0);
    painter->drawText(textRect, static_cast<int>(opt.displayAlignment),
                      QFontMetrics(font).elidedText(opt.text, Qt::ElideRight, textRect.width()));
    if (opt.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(opt);
        focus.rect = opt.rect;
        opt.widget->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, opt.widget);
    }
    painter->restore();
}

// Integer columns get a validator over the full signed 32-bit range. Every other cell, including
// when the model is not a RegistrationModel, gets an editor limited to one character.
QWidget* RegistrationDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                            const QModelIndex& index) const {
    auto* model = qobject_cast<const RegistrationModel*>(index.model());
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    if (model && model->columns()[static_cast<std::size_t>(index.column())].integer)
        editor->setValidator(new QIntValidator(std::numeric_limits<std::int32_t>::min(),
                                               std::numeric_limits<std::int32_t>::max(), editor));
    else
        editor->setMaxLength(1);
    return editor;
}

// Only one cell can be selected at a time, typing starts an edit, and Tab does not move between
// cells. Both headers use the title colour's style. The vertical header is a fixed 12-pixel strip
// with rows as tall as the font plus 4 pixels, and the first cell is made current when there are
// rows.
RegistrationGrid::RegistrationGrid(RegistrationModel* model, QWidget* parent) : QTableView(parent) {
    setModel(model);
    setItemDelegate(new RegistrationDelegate(this));
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(false);
    const QString titleStyle = QStringLiteral(
        "QHeaderView::section { background-color: %1; color: white; padding: 1px 3px;"
        " border: 0px; border-right: 1px solid palette(mid); border-bottom: 1px solid palette(mid); }")
                                   .arg(GridTitleColor().name());
    horizontalHeader()->setStyleSheet(titleStyle);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    verticalHeader()->setStyleSheet(titleStyle);
    verticalHeader()->setHighlightSections(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setFixedWidth(12);

    // There is no horizontal scroll bar; instead, fitColumns keeps the grid at least as wide as
    // all its columns.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fitColumns();
    connect(model, &QAbstractItemModel::modelReset, this, &RegistrationGrid::fitColumns);
    if (model->rowCount() > 0) setCurrentIndex(model->index(0, 0));
}

// Each column takes the widest of its designed width, its title plus 10, and every cell's text in
// bold plus 10. For example, a width of 60 with a 50-pixel title and a 72-pixel longest value
// gives 82. The minimum width adds the row header, both frames, one scroll bar's width and 2
// pixels.
void RegistrationGrid::fitColumns() {
    auto* registration = static_cast<RegistrationModel*>(model());
    const auto& columns = registration->columns();
    const QFontMetrics titleMetrics(horizontalHeader()->font());
    QFont bold = font();
    bold.setBold(true);  // the selected cell is drawn bold
    const QFontMetrics cellMetrics(bold);
    int total = verticalHeader()->width() + 2 * frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const int c = static_cast<int>(i);
        int width = std::max(columns[i].width, titleMetrics.horizontalAdvance(columns[i].title) + 10);
        for (int row = 0; row < registration->rowCount(); ++row)
            width = std::max(width, cellMetrics.horizontalAdvance(registration->index(row, c).data().toString()) + 10);
        setColumnWidth(c, width);
        total += width;
    }
    setMinimumWidth(total);
}

// Does nothing unless an editor is open. Otherwise it writes the editor's text to the model
// through commitData and closes it without moving on, so callers can read the rows while a cell is
// still being edited.
void RegistrationGrid::commitOpenEditor() {
    if (state() != QAbstractItemView::EditingState) return;
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

// Returns -1 when no cell is current.
int RegistrationGrid::currentRow() const { return currentIndex().isValid() ? currentIndex().row() : -1; }

// The colour is shown through the frame's Window palette role with auto-fill, in a fixed 16 by 16
// pixel box.
QWidget* NewLegendSquare(const QColor& colour, QWidget* parent) {
    auto* square = new QFrame(parent);
    square->setFrameShape(QFrame::Box);
    square->setFixedSize(16, 16);
    QPalette palette = square->palette();
    palette.setColor(QPalette::Window, colour);
    square->setPalette(palette);
    square->setAutoFillBackground(true);
    return square;
}

}  // namespace kel::gui
