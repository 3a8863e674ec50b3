#include "closeup_registration_window.h"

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

CloseUpRegistrationModel::CloseUpRegistrationModel(QObject* parent)
    : RegistrationModel({{ui("Cód. Close-Up"), 76, true, true},
                         {ui("Nome da Filial"), 353, false, false},
                         {ui("CNPJ"), 112, false, false}},
                        parent) {}

void CloseUpRegistrationModel::setRows(std::vector<CloseUpRegistrationRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int CloseUpRegistrationModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant CloseUpRegistrationModel::data(const QModelIndex& index, int role) const {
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
    case NotTakingPartRole: return false;
    case InconsistentRole: return !IsCloseUpRowConsistent(row);
    default: return {};
    }
}

bool CloseUpRegistrationModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || index.row() >= rowCount() || index.column() != Codigo)
        return false;
    CloseUpRegistrationRow& row = rows_[static_cast<std::size_t>(index.row())];
    if (!parseCode(value, row.codigo)) return false;
    // The row's colour follows its code.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return true;
}

TFCadastroCloseUp::TFCadastroCloseUp(DataModule& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    setObjectName("FCadastroCloseUp");
    setWindowTitle(ui("Dados Cadastrais Close-Up"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    auto* Panel1 = NewRegistrationHeader(this);
    Label1 = NewRegistrationTitle(ui("Cadastro Close-Up"), Panel1);
    Label3 = NewRegistrationNote(ui("*As filiais que tiverem inconsistência \n"
                                    "no cadastro terão seus arquivos\n"
                                    "recusados pela Close-Up"),
                                 Panel1);
    auto* header = new QGridLayout(Panel1);
    header->setContentsMargins(8, 4, 8, 4);
    header->setVerticalSpacing(2);
    header->addWidget(Label1, 0, 0, 1, 2);
    AddLegendEntry(header, 1, InconsistentRowColor(), ui("Registro com inconsistência"), Panel1);
    AddLegendEntry(header, 2, EditableCellColor(), ui("Campos Alteráveis"), Panel1);
    header->addWidget(Label3, 0, 2, 3, 1, Qt::AlignRight | Qt::AlignVCenter);
    header->setColumnStretch(1, 1);

    QCloseUp = new CloseUpRegistrationModel(this);
    DBGrid1 = new RegistrationGrid(QCloseUp, this);
    DBGrid1->setObjectName("DBGrid1");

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
    layout->addLayout(bottom);

    connect(cmdSalvar, &QPushButton::clicked, this, &TFCadastroCloseUp::cmdSalvarClick);
    connect(cmdCancelar, &QPushButton::clicked, this, &TFCadastroCloseUp::cmdCancelarClick);
    for (QPushButton* button : {cmdSalvar, cmdCancelar}) button->setAutoDefault(false);

    FormCreate();
    FixWindowSize(this, QSize(585, 297));
    CenterOnScreen(this);
}

void TFCadastroCloseUp::FormCreate() {
    try {
        QCloseUp->setRows(LoadCloseUpRegistration(dm_));
    } catch (const std::exception& e) {
        ShowAlert(dm_.ui, e.what(), AlertKind::Error, InputCheckCaption());
    }
    if (QCloseUp->rowCount() > 0) DBGrid1->setCurrentIndex(QCloseUp->index(0, 0));
    DBGrid1->setFocus();
}

bool TFCadastroCloseUp::GridIsConsistent() const { return CloseUpGridIsConsistent(QCloseUp->rows()); }

void TFCadastroCloseUp::cmdSalvarClick() {
    DBGrid1->commitOpenEditor();
    RegistrationSave outcome;
    // The save lets the window repaint between rows; a second click on
    // Salvar must not start a save inside the open one.
    setEnabled(false);
    try {
        outcome = SaveCloseUpRegistration(dm_, QCloseUp->rows());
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

void TFCadastroCloseUp::cmdCancelarClick() { reject(); }

}  // namespace kel::gui
