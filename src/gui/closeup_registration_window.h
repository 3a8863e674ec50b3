#pragma once
// TFCadastroCloseUp, "Dados Cadastrais Close-Up": the Close-Up code of every
// branch, edited in a grid and saved into filial_config_layout. Opened from
// the Close-Up panel button.

#include <vector>

#include "registration/closeup_registration.h"
#include "registration_grid.h"
#include "registration_window.h"

namespace kel { class DataModule; }

namespace kel::gui {

class CloseUpRegistrationModel : public RegistrationRowsModel<CloseUpRegistrationRow> {
    Q_OBJECT
public:
    enum Column { Codigo, Filial, Cnpj };

    explicit CloseUpRegistrationModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
};

class TFCadastroCloseUp : public RegistrationWindow {
    Q_OBJECT
public:
    // Loads the branches at once; a database error is shown and leaves the
    // grid empty.
    explicit TFCadastroCloseUp(DataModule& dm, QWidget* parent = nullptr);

    bool GridIsConsistent() const;
    CloseUpRegistrationModel* model() const;

protected:
    void loadRows() override;
    RegistrationSave saveRows() override;
};

}  // namespace kel::gui
