#pragma once
// TFConfiguracoes: layout options, the FEBRAFAR FTP account with its test,
// the required items of each layout and the autostart. Two states:
// unchanged (Salvar hidden, "&Fechar", the layout can be switched) and
// changed (Salvar shown, "&Cancelar", the layout fixed until saved or
// reverted).

#include <QDialog>
#include <array>
#include <functional>
#include <string>

#include "run/user_interaction.h"
#include "gui_interaction.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace kel {
struct FtpAccount;
}

namespace kel::gui {

struct ConfigDialogContext {
    std::string appFolder;            // where the settings files are
    std::string cipherKey;            // for the FTP password
    std::string configDirArgument;    // passed on to the autostart entry
    bool mainPrescriptionOnly = false; // the main window's "Apenas produtos com receita"
};

class TFConfiguracoes : public QDialog {
    Q_OBJECT
public:
    // Logs in and out; empty on success, else the error's text.
    using FtpLoginTester = std::function<std::string(const FtpAccount&, UserInteraction&)>;

    explicit TFConfiguracoes(ConfigDialogContext context, QWidget* parent = nullptr);

    void LoadConfigDialog();
    void SaveConfigDialog();
    void RevertConfigDialog();
    void MarkConfigChanged();

    bool isChanged() const;

    // TryFtpLogin by default; tests put their own server here.
    static FtpLoginTester ftpLoginTester;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Esc does not leave the dialog: only its own button does.
    void reject() override {}

private slots:
    void cmbLayoutChange();
    void btnSalvarClick();
    void btnCancelarClick();
    void btnTestarFTPClick();

private:
    void EditFTPExit();
    void showUnchangedState();
    QWidget* buildFtpFrame();
    QGroupBox* buildRequiredFields();

    ConfigDialogContext context_;
    GuiInteraction boxes_;
    bool opened_ = false;
    bool closingByButton_ = false;

    QLabel* Label1;
    QComboBox* cmbLayout;
    QCheckBox* CheckBox9;
    QCheckBox* checkNovoCloseUP;
    QGroupBox* GroupBox1;
    QCheckBox* chkEnviarFEBRAFAR;
    QLabel* Label3;
    QLineEdit* EditFTP;
    QLabel* Label2;
    QLineEdit* EditUsuarioFTP;
    QLabel* Label4;
    QLineEdit* EditSenhaFTP;
    QToolButton* btnTestarFTP;
    QGroupBox* grpCampos;
    std::array<QCheckBox*, 10> requiredBoxes_{};
    QCheckBox* ckbDivergencia;
    QCheckBox* checkIniciarWin;
    QCheckBox* checkFormatarCodIms;
    QPushButton* btnSalvar;
    QPushButton* btnCancelar;
};

}  // namespace kel::gui
