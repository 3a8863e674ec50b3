#pragma once
// TFCadastroIMS, "Dados Cadastrais IMS": the IMS store code and role of
// every branch, edited in a grid and saved into the filial table. Opened
// from the IMS panel button and after a failed IMS registration check.

#include <vector>

#include "registration/ims_registration.h"
#include "registration_grid.h"
#include "registration_window.h"

namespace kel { class DataModule; }

namespace kel::gui {

class ImsRegistrationModel : public RegistrationRowsModel<ImsRegistrationRow> {
    Q_OBJECT
public:
    enum Column { Codigo, Padrao, Filial, Cnpj };

    explicit ImsRegistrationModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    // A typed role is stored upper-cased (QIMSBeforePost).
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
};

class TFCadastroIMS : public RegistrationWindow {
    Q_OBJECT
public:
    // Loads the branches at once; a database error is shown and leaves the
    // grid empty.
    explicit TFCadastroIMS(DataModule& dm, QWidget* parent = nullptr);

    bool GridIsConsistent() const;
    ImsRegistrationModel* model() const;

protected:
    void loadRows() override;
    RegistrationSave saveRows() override;
};

}  // namespace kel::gui
