/*
 * Provides the grid model and window for Close-Up registration. The model holds
 * CloseUpRegistrationRow values with three columns, and only the code column accepts edits. Each
 * row's consistency, from IsCloseUpRowConsistent, is exposed through InconsistentRole for
 * colouring. The window hands its title, legend and footnote to RegistrationWindow, and supplies
 * loading, saving and the grid-wide consistency check through the Close-Up registration functions
 * on dm_.
 */
#include "closeup_registration_window.h"

#include "qt_text.h"

namespace kel::gui {

// Column widths are 76, 353 and 112 pixels; only the code column has both flags set to true.
CloseUpRegistrationModel::CloseUpRegistrationModel(QObject* parent)
    : RegistrationRowsModel({{ui("Cód. Close-Up"), 76, true, true},
                             {ui("Nome da Filial"), 353, false, false},
                             {ui("CNPJ"), 112, false, false}},
                            parent) {}

QVariant CloseUpRegistrationModel::data(const QModelIndex& index, int role) const {
    // Indexes past the stored rows return an empty value instead of reading outside rows_.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const CloseUpRegistrationRow& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        switch (index.column()) {
        case Codigo: return codeValue(row.codigo);
        case Filial: return toQt(row.filial);
        case Cnpj: return toQt(row.cnpj);
        default: return {};
        }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(index.column() == Codigo ? Qt::AlignRight | Qt::AlignVCenter
                                                            : Qt::AlignLeft | Qt::AlignVCenter);
    // Close-Up rows never show as not taking part.
    case NotTakingPartRole: return false;
    // The row's consistency is worked out again on each call, so an edited code changes the colour
    // at once.
    case InconsistentRole: return !IsCloseUpRowConsistent(row);
    default: return {};
    }
}

bool CloseUpRegistrationModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Only EditRole on the code column is written; any other edit returns false and changes
    // nothing.
    if (!index.isValid() || role != Qt::EditRole || index.row() >= rowCount() || index.column() != Codigo)
        return false;
    CloseUpRegistrationRow& row = rows_[static_cast<std::size_t>(index.row())];
    // A value that parseCode refuses returns false and emits no change.
    if (!parseCode(value, row.codigo)) return false;
    // The row's colour follows its code.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return true;
}

TFCadastroCloseUp::TFCadastroCloseUp(DataModule& dm, QWidget* parent)
    : RegistrationWindow(dm,
                         {"FCadastroCloseUp", ui("Dados Cadastrais Close-Up"), ui("Cadastro Close-Up"),
                          {{InconsistentRowColor(), ui("Registro com inconsistência")},
                           {EditableCellColor(), ui("Campos Alteráveis")}},
                          ui("*As filiais que tiverem inconsistência \n"
                             "no cadastro terão seus arquivos\n"
                             "recusados pela Close-Up"),
                          {}},
                         new CloseUpRegistrationModel, parent) {
    // Runs after the base is built, with a fixed client size of 585 x 297.
    finishCreate(QSize(585, 297));
}

CloseUpRegistrationModel* TFCadastroCloseUp::model() const {
    // The static_cast holds because the constructor always gives the base a
    // CloseUpRegistrationModel.
    return static_cast<CloseUpRegistrationModel*>(registrationModel());
}

bool TFCadastroCloseUp::GridIsConsistent() const { return CloseUpGridIsConsistent(model()->rows()); }

void TFCadastroCloseUp::loadRows() { model()->setRows(LoadCloseUpRegistration(dm_)); }

RegistrationSave TFCadastroCloseUp::saveRows() { return SaveCloseUpRegistration(dm_, model()->rows()); }

}  // namespace kel::gui
