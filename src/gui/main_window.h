#pragma once
// TFMain: the one main window. The user picks branch, layout, folder,
// period, filters and options and presses OK; the window checks the inputs,
// fills the export request, runs the layout's exporter with its buttons
// disabled, then clears the request, saves its settings and enables the
// buttons again.

#include <QWidget>
#include <functional>
#include <string>

#include "base/date_time.h"
#include "run/run_checks.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace kel {
class DataModule;
}

namespace kel::gui {

class BranchLookupCombo;
class FolderEdit;
class GuiInteraction;

// Where the automatic FEBRAFAR mode (hourly check, tray icon, administrator
// lock) plugs into the window. Without hooks the window is a plain manual
// front end.
struct AutomaticModeHooks {
    // A settings load found Close-Up with sending to FEBRAFAR switched on;
    // the dates already show yesterday. The mode hides the window here.
    std::function<void()> automaticModeLoaded;
    // Asked before the window closes while sending to FEBRAFAR is on; false
    // keeps the window open (the administrator password).
    std::function<bool()> confirmAutomaticClose;
};

class TFMain : public QWidget {
    Q_OBJECT
public:
    // `configDirArgument`: the --config-dir given to the program, so the
    // autostart entry starts it on the same settings.
    TFMain(DataModule& dm, GuiInteraction& interaction, std::string configDirArgument,
           AutomaticModeHooks hooks = {}, QWidget* parent = nullptr);
    ~TFMain() override;

    void SyncSettings(bool load);
    bool PrepareDestination();
    bool CheckCloseUpFields();
    bool CheckLayoutFields();
    void FillExportRequest(bool fill);
    void EnableRunButtons(bool enable);
    bool LayoutNeedsPrescription(const std::string& layoutName);

    // Both date pickers at once (the automatic mode sets each week to send).
    void setPeriod(const DateTime& firstDay, const DateTime& lastDay);

    // True from the moment OK disabled the buttons until it enabled them.
    bool isRunning() const { return running_; }
    // The hourly check's weeks are guarded as runs too.
    void setRunning(bool running) { running_ = running; }
    // The chosen layout (cmbLayout's index).
    int layoutIndex() const;

    bool SendToFebrafar = false;
    bool AutoStart = true;
    bool NewCloseUpLayout = false;
    std::string TitleText;
    int WindowHeight = 0;

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void btnOKClick();
    void btnCancelarClick();
    void cmbLayoutChange();
    void chkReceitaClick();
    void btnFiltroClick();
    void btnLaboratorioClick();
    void BtnSelFilialClick();
    void SpeedButton1Click();
    void cmdCloseUpClick();
    void cmdIMSClick();

private:
    void buildControls();
    QWidget* buildLayoutPanels();
    QWidget* buildProgressArea();
    void arrangeWindow();
    void setDayAreaVisible(bool visible);
    void focusOn(InputField field);
    // The checks of OK before a run; false when one failed (and said so).
    bool checkBeforeRun();
    void runSelectedExporter();
    void applyMarks(bool groups);
    std::string layoutText() const;

    DataModule& dm_;
    GuiInteraction& interaction_;
    std::string configDirArgument_;
    AutomaticModeHooks hooks_;
    bool running_ = false;
    int dayAreaHeight_ = 35;

    QLabel* Label10;
    BranchLookupCombo* cmbFilial;
    QPushButton* BtnSelFilial;
    QLabel* Label1;
    QComboBox* cmbLayout;
    QCheckBox* chkReceita;
    QLabel* Label2;
    FolderEdit* dirDestino;
    QLabel* Label3;
    QDateEdit* dtInicial;
    QLabel* Label4;
    QDateEdit* dtFinal;
    QPushButton* btnFiltro;
    QLabel* lblGrupos;
    QLabel* lblPerfil;
    QComboBox* cbPerfil;
    QCheckBox* checkVendasNConf;
    QCheckBox* checkRede;
    QCheckBox* checkDevilery;
    QCheckBox* chkResumoVendas;
    QPushButton* btnLaboratorio;
    QLabel* lblLaboratorio;

    QFrame* pnlCloseUp;
    QLabel* Label11;
    QLineEdit* EditCodClose;
    QLabel* Label6;
    QLineEdit* EditSiglaClose;
    QPushButton* cmdCloseUp;
    QFrame* pnlGenexis;
    QFrame* pnlMS;
    QPushButton* cmdIMS;
    QFrame* pnlTivit;
    QLabel* Label7;
    QLineEdit* EditCidadeTivit;
    QLabel* Label5;
    QLineEdit* EditCNPJ;
    QLabel* Label8;
    QLineEdit* EditCNPJFabricante;
    QFrame* pnlInestra;

    QLabel* lblDescricao;
    QProgressBar* oProgresso;
    QWidget* dayArea;
    QLabel* lblProgresso;
    QLabel* lblFilial;
    QProgressBar* oProgressoAux;

    QToolButton* SpeedButton1;
    QPushButton* btnOK;
    QPushButton* btnCancelar;

    QLineEdit* EditCodigoIMS;
    BranchLookupCombo* cmbFilial2;
};

}  // namespace kel::gui
