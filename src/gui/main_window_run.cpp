// The main window's settings, input checks, request and run control.

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "data/data_module.h"
#include "run/export_dispatch.h"
#include "base/text.h"
#include "run/user_interaction.h"
#include "branch_lookup_combo.h"
#include "branch_selection_dialog.h"
#include "config_dialog.h"
#include "filter_selection_dialog.h"
#include "folder_edit.h"
#include "gui_interaction.h"
#include "main_window.h"
#include "qt_text.h"
#include "registration/ims_registration_check.h"
#include "settings/settings_files.h"

namespace kel::gui {

using namespace kel::literals;

namespace {

// Builds the program's DateTime from the picker's year, month and day alone, so only the calendar
// day of the widget reaches the request.
DateTime toDateTime(const QDate& date) { return DateTime::fromDate(date.year(), date.month(), date.day()); }

}  // namespace

// With load false, the window's fields are gathered into a MainWindowSettings and saved, and
// SendToFebrafar is taken back from the save. With load true, the settings for the request's
// codFisica are read and pushed into the widgets, the flags and the request.
void TFMain::SyncSettings(bool load) {
    if (!load) {
        MainWindowSettings s;
        s.hasStoredTitle = true;
        s.storedTitle = TitleText;
        s.closeUpSigla = fromQt(EditSiglaClose->text());
        s.closeUpCode = fromQt(EditCodClose->text());
        s.tivitCity = fromQt(EditCidadeTivit->text());
        s.tivitCnpj = fromQt(EditCNPJ->displayText());
        s.imsCode = fromQt(EditCodigoIMS->text());
        s.imsBranch = cmbFilial2->keyValue();
        s.layoutIndex = cmbLayout->currentIndex();
        s.destination = fromQt(dirDestino->text());
        s.prescriptionOnly = chkReceita->isChecked();
        s.branchId = cmbFilial->keyValue();
        s.delivery = checkDevilery->isChecked();
        s.profileIndex = cbPerfil->currentIndex();
        s.network = checkRede->isChecked();
        s.concludedOnly = checkVendasNConf->isChecked();
        // The settings dialog may have switched sending on or off meanwhile.
        SendToFebrafar = SaveMainWindowSettings(dm_.appFolder(), s);
        return;
    }
    // Loading also sets values with no widget of their own: SendToFebrafar, NewCloseUpLayout,
    // AutoStart and the request's formatImsCode. The save path above does not set any of these on
    // s.
    MainWindowSettings s = LoadMainWindowSettings(dm_.appFolder(), dm_.request.codFisica);
    setWindowTitle(toQt(s.trayHint()));
    dirDestino->setText(toQt(s.destination));
    chkReceita->setChecked(s.prescriptionOnly);
    cmbLayout->setCurrentIndex(s.layoutIndex);
    checkDevilery->setChecked(s.delivery);
    cbPerfil->setCurrentIndex(s.profileIndex);
    checkRede->setChecked(s.network);
    checkVendasNConf->setChecked(s.concludedOnly);
    TitleText = s.titleText();
    EditSiglaClose->setText(toQt(s.closeUpSigla));
    EditCodClose->setText(toQt(s.closeUpCode));
    EditCidadeTivit->setText(toQt(s.tivitCity));
    EditCNPJ->setText(toQt(s.tivitCnpj));
    EditCodigoIMS->setText(toQt(s.imsCode));
    cmbFilial2->setKeyValue(s.imsBranch);
    SendToFebrafar = s.sendToFebrafar;
    NewCloseUpLayout = s.newCloseUpLayout;
    AutoStart = s.autoStart;
    dm_.request.formatImsCode = s.formatImsCode;
    cmbFilial->setKeyValue(s.branchId);
    // This must come after the layout index and SendToFebrafar are set above. With Close-Up chosen
    // and sending on, both pickers are set to yesterday, so on the 10th both show the 9th. The
    // automatic-mode hook is then called, if one is set.
    if (cmbLayout->currentIndex() == kLayoutCloseUp && SendToFebrafar) {
        QDate yesterday = QDate::currentDate().addDays(-1);
        dtInicial->setDate(yesterday);
        dtFinal->setDate(yesterday);
        if (hooks_.automaticModeLoaded) hooks_.automaticModeLoaded();
    }
}

// Only the year, month and day of each DateTime reach the pickers.
void TFMain::setPeriod(const DateTime& firstDay, const DateTime& lastDay) {
    dtInicial->setDate(QDate(firstDay.year(), firstDay.month(), firstDay.day()));
    dtFinal->setDate(QDate(lastDay.year(), lastDay.month(), lastDay.day()));
}

// Passes the destination folder text and the current layout's name to the free function.
// checkBeforeRun stops the run when this returns false.
bool TFMain::PrepareDestination() { return kel::PrepareDestination(dm_, fromQt(dirDestino->text()), layoutText()); }

// Moves the keyboard focus to the widget a check reported as failing. None, the value the checks
// give on success, leaves the focus where it is.
void TFMain::focusOn(InputField field) {
    switch (field) {
    case InputField::Sigla: EditSiglaClose->setFocus(); break;
    case InputField::PharmacyCode: EditCodClose->setFocus(); break;
    case InputField::TivitCity: EditCidadeTivit->setFocus(); break;
    case InputField::TivitCnpj: EditCNPJ->setFocus(); break;
    case InputField::None: break;
    }
}

// Focusing the failed field before returning lets the user correct it at once. This is used both
// before a run and when the window closes with Close-Up chosen.
bool TFMain::CheckCloseUpFields() {
    InputField failed = kel::CheckCloseUpFields(dm_.ui, fromQt(EditSiglaClose->text()), fromQt(EditCodClose->text()),
                                                NewCloseUpLayout);
    focusOn(failed);
    return failed == InputField::None;
}

// Only the Close-Up, IMS and Tivit layouts have fields to check; any other index passes.
bool TFMain::CheckLayoutFields() {
    switch (cmbLayout->currentIndex()) {
    case kLayoutCloseUp: return CheckCloseUpFields();
    case kLayoutIms: {
        // The branch is 0 when the branch combo's key is 0 or the branch query is closed or past
        // its last row. Otherwise it is the filial_id of that query's current row.
        const int branch = cmbFilial->keyValue() == 0 || !dm_.oFilial.isOpen() || dm_.oFilial.eof()
                               ? 0
                               : dm_.oFilial.field("filial_id").asInteger();
        std::string message;
        // When the registration check fails, its message is shown, the IMS registration window is
        // opened through cmdIMSClick, and the run does not start.
        if (CheckImsRegistration(dm_, branch, message)) return true;
        ShowAlert(dm_.ui, message, AlertKind::Information, "Atenção"_w);
        cmdIMSClick();
        return false;
    }
    case kLayoutTivit: {
        InputField failed =
            CheckTivitFields(dm_.ui, fromQt(EditCidadeTivit->text()), fromQt(EditCNPJ->displayText()));
        focusOn(failed);
        return failed == InputField::None;
    }
    default: return true;
    }
}

// With fill true, the window's state is copied into dm_.request for the exporter. With false,
// clearRun empties the run part of the request so that nothing of one run is left for the next.
void TFMain::FillExportRequest(bool fill) {
    ExportRequest& r = dm_.request;
    if (!fill) {
        r.clearRun();
        return;
    }
    r.mainQuery = &dm_.oConsulta;
    r.auxQuery = &dm_.oConsultaAux;
    r.firstDay = toDateTime(dtInicial->date());
    r.lastDay = toDateTime(dtFinal->date());
    r.closeUpSigla = fromQt(EditSiglaClose->text());
    r.imsCode = fromQt(EditCodigoIMS->text());
    r.tivitCityCode = FormatTivitCityCode(fromQt(EditCidadeTivit->text()));
    r.tivitCnpj = fromQt(EditCNPJ->displayText());

    db::Query& branches = dm_.oFilial;
    // The branch query must be open and on a row before its fields are read; otherwise the current
    // branch is 0.
    const bool onRow = branches.isOpen() && !branches.eof();
    const int currentBranch = onRow ? branches.field("filial_id").asInteger() : 0;
    const bool office = onRow && branches.field("escritorio").asString() == "S";
    // Example: combo key 5 on a row with filial_id 5 and escritorio "N" gives 5. The same row with
    // escritorio "S", or any row with a combo key of 0 or less, gives 0.
    r.selectedBranch = (cmbFilial->keyValue() <= 0 || office) ? 0 : currentBranch;

    RunOptions& o = r.options;
    o.layoutIndex = cmbLayout->currentIndex();
    o.prescriptionOnly = chkReceita->isChecked();
    o.concludedOnly = checkVendasNConf->isChecked();
    o.imsProfile = cbPerfil->currentIndex();
    o.dailySalesListing = chkResumoVendas->isChecked();
    o.firstDayShown = r.firstDay;
    o.lastDayShown = r.lastDay;
    o.branchComboText = fromQt(cmbFilial->currentText());
    o.currentBranchId = currentBranch;
    o.pharmacyCode = fromQt(EditCodClose->text());
    o.sigla = fromQt(EditSiglaClose->text());
    o.manufacturerCnpj = fromQt(EditCNPJFabricante->displayText());
    o.newCloseUpLayout = NewCloseUpLayout;
}

// OK and Cancel are switched together, so Cancel cannot close the window during a run. closeEvent
// also refuses while running_ is set.
void TFMain::EnableRunButtons(bool enable) {
    btnOK->setEnabled(enable);
    btnCancelar->setEnabled(enable);
}

bool TFMain::LayoutNeedsPrescription(const std::string& layoutName) {
    return kel::LayoutNeedsPrescription(dm_.appFolder(), layoutName);
}

// The destination is prepared first, then the prescription rule is checked, then the layout's own
// fields; the first failure returns false. When the prescription rule fails, the RECEITA box is
// ticked for the user but the run still stops, so the next click runs with it ticked.
bool TFMain::checkBeforeRun() {
    if (!PrepareDestination()) return false;
    // No layout chosen: there is no RECEITA key to ask for.
    if (!layoutText().empty() && !CheckPrescriptionRule(dm_, layoutText(), chkReceita->isChecked())) {
        chkReceita->setChecked(true);
        return false;
    }
    return CheckLayoutFields();
}

// The steps are: checks, then with the buttons off, fill the request, export, reset the progress,
// clear the request, save the settings and re-enable. An exception in any stage is shown as an
// error alert and does not skip the later cleanup. running_ stays set throughout, so a reentrant
// click returns at once.
void TFMain::btnOKClick() {
    if (running_) return;
    // The checks already send statements (the IMS registration), and the
    // window handles its events while one is waited for: a second click or
    // the hourly check must not start anything behind them.
    running_ = true;
    // An exception thrown by the checks leaves ready false, so it ends like a failed check.
    bool ready = false;
    try {
        ready = checkBeforeRun();
    } catch (const std::exception& e) {
        ShowAlert(dm_.ui, e.what(), AlertKind::Error, InputCheckCaption());
    }
    if (!ready) {
        running_ = false;
        return;
    }

    EnableRunButtons(false);
    try {
        FillExportRequest(true);
        runSelectedExporter();
    } catch (const std::exception& e) {
        // What the exporter did not handle itself; the run still ends cleanly below.
        ShowAlert(dm_.ui, e.what(), AlertKind::Error, InputCheckCaption());
    }
    // From here on the steps run whether or not the export threw, so the request is always cleared
    // and the buttons are always enabled again.
    interaction_.resetMainProgress(0);
    FillExportRequest(false);
    try {
        SyncSettings(false);
    } catch (const std::exception& e) {
        ShowAlert(dm_.ui, e.what(), AlertKind::Error, InputCheckCaption());
    }
    EnableRunButtons(true);
    running_ = false;
    interaction_.flush();
}

// Indices outside kLayoutCloseUp..kLayoutInestra run nothing. Only Close-Up may send by FTP, and
// the yes/no question is asked only when SendToFebrafar is set. With sending off, sendFtp stays
// false without asking.
void TFMain::runSelectedExporter() {
    const int index = cmbLayout->currentIndex();
    if (index < kLayoutCloseUp || index > kLayoutInestra) return;
    bool sendFtp = false;
    if (index == kLayoutCloseUp)
        sendFtp = SendToFebrafar && AskYesNo(dm_.ui, "Deseja enviar o arquivo para o Servidor FTP da FEBRAFAR?",
                                             "Atenção"_w);
    RunLayoutExport(dm_, sendFtp);
}

// close() goes through closeEvent, so Cancel meets the same refusals as the window's own close
// button.
void TFMain::btnCancelarClick() { close(); }

// A close is refused, in this order, while a run is in progress, when the Close-Up fields fail
// (the focus moves to the failed field), or when sending is on and the automatic-mode hook
// declines. Only then are the settings saved; a failed save is reported but does not stop the
// close.
void TFMain::closeEvent(QCloseEvent* event) {
    // A run lets the window handle events; closing under it would pull the
    // window away from the exporter.
    if (running_) {
        event->ignore();
        return;
    }
    if (cmbLayout->currentIndex() == kLayoutCloseUp && !CheckCloseUpFields()) {
        event->ignore();
        return;
    }
    if (SendToFebrafar && hooks_.confirmAutomaticClose && !hooks_.confirmAutomaticClose()) {
        event->ignore();
        return;
    }
    try {
        SyncSettings(false);
    } catch (const std::exception& e) {
        ShowAlert(dm_.ui, e.what(), AlertKind::Error, InputCheckCaption());
    }
    event->accept();
}

// Serves both lists: groups uses oGrupo keyed by grupo_id, otherwise oLaboratorio keyed by
// fabricantes_id, both marked in MARCADO. Example: 3 of 10 groups marked sets the label to "3
// grupos selecionados" and stores the ids from the summary in groupFilter.
void TFMain::applyMarks(bool groups) {
    db::Query& list = groups ? dm_.oGrupo : dm_.oLaboratorio;
    MarkSummary marks = SummarizeMarks(list, groups ? "grupo_id" : "fabricantes_id", "MARCADO");
    QLabel* label = groups ? lblGrupos : lblLaboratorio;
    // Derived from the marks themselves: none and every row marked both mean
    // no filter, whatever key the user pressed last.
    if (marks.all)
        label->setText(groups ? ui("Todos os grupos selecionados") : ui("Todos os laboratórios selecionados"));
    else
        label->setText(QString::number(marks.marked) +
                       (groups ? ui(" grupos selecionados") : ui(" laboratórios selecionados")));
    (groups ? dm_.request.groupFilter : dm_.request.labFilter) = marks.ids;
}

// The group query is rewound to its first row so the dialog opens at the top. The marks are read
// back after the dialog closes, however it was closed.
void TFMain::btnFiltroClick() {
    if (dm_.oGrupo.isOpen()) dm_.oGrupo.first();
    TfrmGrupos dialog(dm_.oGrupo, this);
    dialog.exec();
    applyMarks(true);
}

void TFMain::btnLaboratorioClick() {
    if (dm_.oLaboratorio.isOpen()) dm_.oLaboratorio.first();
    TfrmLaboratorios dialog(dm_.oLaboratorio, this);
    dialog.exec();
    applyMarks(false);
}

// The dialog works on oFilial itself. The query's current row after it closes is the row
// FillExportRequest later reads for the branch.
void TFMain::BtnSelFilialClick() {
    TFSelecaoFilial dialog(dm_.oFilial, this);
    dialog.exec();
}

// The inner block destroys the dialog before SyncSettings(true), so the settings are read from the
// files only after the dialog is gone.
void TFMain::SpeedButton1Click() {
    {
        TFConfiguracoes dialog({dm_.appFolder(), dm_.cipherKey(), configDirArgument_, chkReceita->isChecked()}, this);
        dialog.exec();
    }
    SyncSettings(true);
}

}  // namespace kel::gui
