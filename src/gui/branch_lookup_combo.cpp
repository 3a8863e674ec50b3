/*
 * Fills the combo once from the branch query: "Todas" carrying 0, then one item per row with nome
 * as text and filial_id as data. key_ is kept apart from the current index, so a key missing from
 * the list survives. With moveList set, each change of value walks the query to leave its cursor
 * on that branch.
 */
#include "branch_lookup_combo.h"

#include "db/query.h"
#include "qt_text.h"

namespace kel::gui {

BranchLookupCombo::BranchLookupCombo(db::Query& oFilial, bool moveList, QWidget* parent)
    : QComboBox(parent), list_(oFilial), moveList_(moveList) {
    addItem(ui("Todas"), 0);
    if (list_.isOpen()) {
        // Filling walks every row; restoring recNo leaves the caller's current row where it was.
        std::int64_t keep = list_.recNo();
        int idCol = list_.columnIndex("filial_id"), nameCol = list_.columnIndex("nome");
        for (list_.first(); !list_.eof(); list_.next())
            addItem(toQt(list_.field(nameCol).asString()), list_.field(idCol).asInteger());
        list_.moveTo(keep);
    }
    setCurrentIndex(0);
    connect(this, &QComboBox::currentIndexChanged, this, &BranchLookupCombo::indexChanged);
}

void BranchLookupCombo::setKeyValue(int key) {
    int index = findData(key);
    // The same index emits no currentIndexChanged, so key_ and the list row are updated here
    // directly; for example, setting 7 while 7 is already shown.
    if (index == currentIndex()) {
        key_ = key;
        if (moveList_) locate(key);
        return;
    }
    setCurrentIndex(index);  // -1 when the list has no such branch
    // Set after the signal, so a key with no item (index -1, which indexChanged skips) is still
    // stored.
    key_ = key;
}

void BranchLookupCombo::indexChanged(int index) {
    if (index < 0) return;  // a value outside the list: setKeyValue keeps it
    key_ = itemData(index).toInt();
    if (moveList_) locate(key_);
}

void BranchLookupCombo::locate(int key) {
    if (!list_.isOpen()) return;
    std::int64_t keep = list_.recNo();
    int idCol = list_.columnIndex("filial_id");
    for (list_.first(); !list_.eof(); list_.next())
        if (list_.field(idCol).asInteger() == key) return;
    list_.moveTo(keep);  // no such branch ("Todas"): the row stays
}

}  // namespace kel::gui
