#include "ims_registration_window.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/data_module.h"
#include "run/run_checks.h"
#include "run/user_interaction.h"
#include "qt_text.h"
#include "registration_header.h"
#include "window_helpers.h"

namespace kel::gui {

ImsRegistrationModel::ImsRegistrationModel(QObject* parent)
    : RegistrationModel({{ui("Código IMS"), 61, true, true},
                         {ui("Padrão"), 50, true, false},
                         {ui("Nome Filial"), 313, false, false},
                         {ui("CNPJ"), 99, false, false}},
                        parent) {}

void ImsRegistrationModel::setRows(std::vector<ImsRegistrationRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int ImsRegistrationModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant ImsRegistrationModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const ImsRegistrationRow& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        switch (index.column()) {
        case Codigo: return codeValue(row.codigo);
        case Padrao: return toQt(row.padrao);
        case Filial: return toQt(row.filial);
        case Cnpj: return toQt(row.cnpj);
        default: return {};
        }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(index.column() == Codigo ? Qt::AlignRight | Qt::AlignVCenter
                                                            : Qt::AlignLeft | Qt::AlignVCenter);
    case NotTakingPartRole: return row.padrao == "P";
    case InconsistentRole: return !IsImsRowDrawnConsistent(row);
    default: return {};
    }
}

bool ImsRegistrationModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || index.row() >= rowCount()) return false;
    ImsRegistrationRow& row = rows_[static_cast<std::size_t>(index.row())];
    if (index.column() == Codigo) {
        if (!parseCode(value, row.codigo)) return false;
    } else if (index.column() == Padrao) {
        row.padrao = ImsPadraoAsStored(fromQt(value.toString()));
    } else {
        return false;
    }
    // The row's colours follow its values.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return true;
}

TFCadastroIMS::TFCadastroIMS(DataModule& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    setObjectName("FCadastroIMS");
    setWindowTitle(ui("Dados Cadastrais IMS"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    auto* Panel1 = NewRegistrationHeader(this);
    Label1 = NewRegistrationTitle(ui("Cadastro IMS"), Panel1);
    Label3 = NewRegistrationNote(ui("*As filiais que tiverem inconsistência \n"
                                    "no cadastro os arquivos gerados \n"
                                    "não serão aceitos pelo IMS"),
                                 Panel1);
    auto* header = new QGridLayout(Panel1);
    header->setContentsMargins(8, 4, 8, 4);
    header->setVerticalSpacing(2);
    header->addWidget(Label1, 0, 0, 1, 2);
    AddLegendEntry(header, 1, NotTakingPartColor(), ui("Não participa da geração de arquivos"), Panel1);
    AddLegendEntry(header, 2, InconsistentRowColor(), ui("Registro com inconsistência"), Panel1);
    AddLegendEntry(header, 3, EditableCellColor(), ui("Campos Alteráveis"), Panel1);
    header->addWidget(Label3, 0, 2, 4, 1, Qt::AlignRight | Qt::AlignVCenter);
    header->setColumnStretch(1, 1);

    QIMS = new ImsRegistrationModel(this);
    DBGrid1 = new RegistrationGrid(QIMS, this);
    DBGrid1->setObjectName("DBGrid1");

    Label6 = new QLabel(ui("* Valores permitidos para o campo \"Padrão\":\n"
                           "   S - Loja padrão  |  N - Loja normal  |  P - Não participa da geração do arquivo"),
                        this);
    Label6->setObjectName("Label6");

    cmdSalvar = new QPushButton(ui("&Salvar"), this);
    cmdSalvar->setObjectName("cmdSalvar");
    cmdCancelar = new QPushButton(ui("&Cancelar"), this);
    cmdCancelar->setObjectName("cmdCancelar");
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(cmdSalvar);
    bottom->addWidget(cmdCancelar);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(Panel1);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(Label6);
    layout->addLayout(bottom);

    connect(cmdSalvar, &QPushButton::clicked, this, &TFCadastroIMS::cmdSalvarClick);
    connect(cmdCancelar, &QPushButton::clicked, this, &TFCadastroIMS::cmdCancelarClick);
    for (QPushButton* button : {cmdSalvar, cmdCancelar}) button->setAutoDefault(false);

    FormCreate();
    FixWindowSize(this, QSize(563, 297));
    CenterOnScreen(this);
}

void TFCadastroIMS::FormCreate() {
    try {
        QIMS->setRows(LoadImsRegistration(dm_));
    } catch (const std::exception& e) {
        ShowAlert(dm_.ui, e.what(), AlertKind::Error, InputCheckCaption());
    }
    if (QIMS->rowCount() > 0) DBGrid1->setCurrentIndex(QIMS->index(0, 0));
    DBGrid1->setFocus();
}

bool TFCadastroIMS::GridIsConsistent() const { return ImsGridIsConsistent(QIMS->rows()); }

void TFCadastroIMS::cmdSalvarClick() {
    DBGrid1->commitOpenEditor();
    RegistrationSave outcome;
    // The save lets the window repaint between rows; a second click on
    // Salvar must not start a save inside the open one.
    setEnabled(false);
    try {
        outcome = SaveImsRegistration(dm_, QIMS->rows());
    } catch (const std::exception& e) {
        setEnabled(true);
        // Nothing was written; the user may correct and save again, or cancel.
        ShowAlert(dm_.ui, e.what(), AlertKind::Error, InputCheckCaption());
        return;
    }
    setEnabled(true);
    if (outcome == RegistrationSave::Refused) {
        DBGrid1->setFocus();
        return;
    }
    accept();
}

void TFCadastroIMS::cmdCancelarClick() { reject(); }

}  // namespace kel::gui
