#pragma once
// TFCadastroIMS, "Dados Cadastrais IMS": the IMS store code and role of
// every branch, edited in a grid and saved into the filial table. Opened
// from the IMS panel button and after a failed IMS registration check.

#include <QDialog>
#include <vector>

#include "registration/ims_registration.h"
#include "registration_grid.h"

class QLabel;
class QPushButton;

namespace kel { class DataModule; }

namespace kel::gui {

class ImsRegistrationModel : public RegistrationModel {
    Q_OBJECT
public:
    enum Column { Codigo, Padrao, Filial, Cnpj };

    explicit ImsRegistrationModel(QObject* parent = nullptr);

    void setRows(std::vector<ImsRegistrationRow> rows);
    const std::vector<ImsRegistrationRow>& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // A typed role is stored upper-cased (QIMSBeforePost).
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    std::vector<ImsRegistrationRow> rows_;
};

class TFCadastroIMS : public QDialog {
    Q_OBJECT
public:
    // Loads the branches at once (FormCreate); a database error is shown
    // and leaves the grid empty.
    explicit TFCadastroIMS(DataModule& dm, QWidget* parent = nullptr);

    bool GridIsConsistent() const;
    RegistrationGrid* grid() const { return DBGrid1; }
    ImsRegistrationModel* model() const { return QIMS; }

private slots:
    void cmdSalvarClick();
    void cmdCancelarClick();

private:
    void FormCreate();

    DataModule& dm_;
    ImsRegistrationModel* QIMS;
    RegistrationGrid* DBGrid1;
    QLabel* Label1;
    QLabel* Label3;
    QLabel* Label6;
    QPushButton* cmdSalvar;
    QPushButton* cmdCancelar;
};

}  // namespace kel::gui
