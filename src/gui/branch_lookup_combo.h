#pragma once
// The branch combo box over the data module's branch list: it shows `nome`
// and keeps `filial_id` as its value. An empty entry shown as "Todas" stands
// for the value 0. Choosing a branch moves the list's current row there, as
// the lookup combo on the list did; the exporters read that row.

#include <QComboBox>

namespace kel::db { class Query; }

namespace kel::gui {

class BranchLookupCombo : public QComboBox {
    Q_OBJECT
public:
    // `moveList`: whether a change of value moves the list's current row.
    BranchLookupCombo(db::Query& oFilial, bool moveList, QWidget* parent = nullptr);

    // The key value; it is kept even when no branch of the list has it (the
    // box then shows nothing).
    int keyValue() const { return key_; }
    void setKeyValue(int key);

private:
    void indexChanged(int index);
    void locate(int key);

    db::Query& list_;
    bool moveList_;
    int key_ = 0;
};

}  // namespace kel::gui
