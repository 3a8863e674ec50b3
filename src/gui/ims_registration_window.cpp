/*
 * Gives the IMS registration dialog its grid model and window. The model serves four columns from
 * `rows_` and accepts edits only to the code and the `Padrao` value. Two extra roles report rows
 * marked "P" and rows that fail `IsImsRowDrawnConsistent`, which the legend's colours explain. The
 * window hands `RegistrationWindow` its captions, legend, notes and a new `ImsRegistrationModel`,
 * and reads and writes the rows through `LoadImsRegistration` and `SaveImsRegistration` on `dm_`.
 */
#include "ims_registration_window.h"

#include "qt_text.h"

namespace kel::gui {

ImsRegistrationModel::ImsRegistrationModel(QObject* parent)
    : RegistrationRowsModel({{ui("Código IMS"), 61, true, true},
                             {ui("Padrão"), 50, true, false},
                             {ui("Nome Filial"), 313, false, false},
                             {ui("CNPJ"), 99, false, false}},
                            parent) {}

QVariant ImsRegistrationModel::data(const QModelIndex& index, int role) const {
    // An invalid index or a row past the end gives an empty QVariant for every role.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const ImsRegistrationRow& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        switch (index.column()) {
        // The code goes through `codeValue` while the three text columns are converted with `toQt`
        // as they are.
        case Codigo: return codeValue(row.codigo);
        case Padrao: return toQt(row.padrao);
        case Filial: return toQt(row.filial);
        case Cnpj: return toQt(row.cnpj);
        default: return {};
        }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(index.column() == Codigo ? Qt::AlignRight | Qt::AlignVCenter
                                                            : Qt::AlignLeft | Qt::AlignVCenter);
    // True only when `padrao` is exactly "P", so the value must already be in its stored form.
    case NotTakingPartRole: return row.padrao == "P";
    case InconsistentRole: return !IsImsRowDrawnConsistent(row);
    default: return {};
    }
}

bool ImsRegistrationModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || index.row() >= rowCount()) return false;
    ImsRegistrationRow& row = rows_[static_cast<std::size_t>(index.row())];
    if (index.column() == Codigo) {
        // When `parseCode` rejects the value, the edit fails and no `dataChanged` is emitted.
        if (!parseCode(value, row.codigo)) return false;
    } else if (index.column() == Padrao) {
        row.padrao = ImsPadraoAsStored(fromQt(value.toString()));
    } else {
        // `Filial` and `Cnpj` cannot be changed through the model.
        return false;
    }
    // The row's colours follow its values.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return true;
}

TFCadastroIMS::TFCadastroIMS(DataModule& dm, QWidget* parent)
    : RegistrationWindow(dm,
                         {"FCadastroIMS", ui("Dados Cadastrais IMS"), ui("Cadastro IMS"),
                          {{NotTakingPartColor(), ui("Não participa da geração de arquivos")},
                           {InconsistentRowColor(), ui("Registro com inconsistência")},
                           {EditableCellColor(), ui("Campos Alteráveis")}},
                          ui("*As filiais que tiverem inconsistência \n"
                             "no cadastro os arquivos gerados \n"
                             "não serão aceitos pelo IMS"),
                          ui("* Valores permitidos para o campo \"Padrão\":\n"
                             "   S - Loja padrão  |  N - Loja normal  |  P - Não participa da geração do arquivo")},
                         new ImsRegistrationModel, parent) {
    finishCreate(QSize(563, 297));
}

ImsRegistrationModel* TFCadastroIMS::model() const {
    // The constructor always hands `RegistrationWindow` an `ImsRegistrationModel`, and this
    // unchecked cast relies on that.
    return static_cast<ImsRegistrationModel*>(registrationModel());
}

bool TFCadastroIMS::GridIsConsistent() const { return ImsGridIsConsistent(model()->rows()); }

void TFCadastroIMS::loadRows() { model()->setRows(LoadImsRegistration(dm_)); }

RegistrationSave TFCadastroIMS::saveRows() { return SaveImsRegistration(dm_, model()->rows()); }

}  // namespace kel::gui
