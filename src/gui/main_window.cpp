/*
 * Builds and runs the main window's layout. `buildControls` creates every widget, stacks the five
 * layout panels in one grid cell and builds the progress area, then connects each button to a
 * handler wrapped by `Guarded`. The constructor points the shared `GuiInteraction` at this
 * window's gauges, labels and actions, and the destructor unhooks them again. Settings are loaded
 * before the layout is applied and the window size is fixed. `WindowHeight` is measured with the
 * day area shown, so `setDayAreaVisible` can later shrink the window by `dayAreaHeight_`.
 */
#include "main_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/autostart.h"
#include "data/data_module.h"
#include "base/maker.h"
#include "platform/platform.h"
#include "run/user_interaction.h"
#include "branch_lookup_combo.h"
#include "closeup_registration_window.h"
#include "error_log_window.h"
#include "folder_edit.h"
#include "guarded_handler.h"
#include "gui_interaction.h"
#include "ims_registration_window.h"
#include "key_filters.h"
#include "qt_text.h"
#include "settings/settings_files.h"
#include "window_helpers.h"

namespace kel::gui {

using namespace kel::literals;

namespace {

// Used both between the main column's items and inside the progress area, so it enters the
// day-area height sums.
constexpr int kSpacing = 3;

// Sets the object name and returns the same pointer, so a widget can be created and named in one
// expression.
template <typename W>
W* named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QLabel* newLabel(const char* name, const char* caption, QWidget* parent) {
    return named(new QLabel(ui(caption), parent), name);
}

QLabel* newBoldText(const char* name, const char* caption, QWidget* parent) {
    QLabel* label = newLabel(name, caption, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// The filter summaries: bold, centred, framed.
QLabel* newSummaryLabel(const char* name, const char* caption, QWidget* parent) {
    QLabel* label = newBoldText(name, caption, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setMargin(2);
    return label;
}

// All panels share one grid cell, and a hidden panel still reserves its size. The cell therefore
// always keeps the tallest panel's height, and the window does not change size when the layout
// changes.
QFrame* newPanel(const char* name, QWidget* parent) {
    QFrame* panel = named(new QFrame(parent), name);
    QSizePolicy policy = panel->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    panel->setSizePolicy(policy);
    return panel;
}

QDateEdit* newDatePicker(const char* name, QWidget* parent) {
    QDateEdit* picker = named(new QDateEdit(parent), name);
    picker->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    picker->setCalendarPopup(true);
    // Both pickers start on today's date.
    picker->setDate(QDate::currentDate());
    return picker;
}

void keepPlaceWhenHidden(QWidget* widget) {
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

}  // namespace

TFMain::TFMain(DataModule& dm, GuiInteraction& interaction, std::string configDirArgument, AutomaticModeHooks hooks,
               QWidget* parent)
    : QWidget(parent),
      dm_(dm),
      interaction_(interaction),
      configDirArgument_(std::move(configDirArgument)),
      hooks_(std::move(hooks)) {
    setObjectName("FMain");
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    buildControls();

    // Message boxes and the error log get this window as their parent.
    interaction_.setParentWidget(this);
    // The lambda captures `this`, which is why the destructor clears these controls again.
    interaction_.setProgressControls({oProgresso, oProgressoAux, lblProgresso, lblFilial, lblDescricao,
                                      [this](bool visible) { setDayAreaVisible(visible); }});
    interaction_.setWindowActions({[this] { BtnSelFilialClick(); }, [this] { cmdIMSClick(); },
                                   [this](bool enable) { cmdIMS->setEnabled(enable); }});
    TFLog::InstallAsErrorLogPresenter(dm_.appFolder());

    setWindowTitle(toQt(TConstantesKelClass::CompanyName()));
    // The notice comes before any settings are read, so it appears on every start.
    ShowAlert(dm_.ui,
              "Utilizar este programa para quem está usando a versão do "_w + TConstantesKelClass::ErpName() +
                  " 2.0.1.0 acima",
              AlertKind::Information, "Atenção"_w);
    // A failure to write the default e-mail settings is shown to the user and does not stop the
    // window from opening.
    try {
        WriteDefaultEmailSettings(dm_.appFolder(), dm_.cipherKey(), dm_.systemSettings().smtpPassword);
    } catch (const std::exception& e) {
        ShowAlert(dm_.ui, e.what(), AlertKind::Error, InputCheckCaption());
    }
    // Settings are loaded before the `AutoStart` check, the layout and the window size, which all
    // come after this call.
    SyncSettings(true);
    if (AutoStart) {
        try {
            EnableAutostart(configDirArgument_);
        } catch (const std::exception& e) {
            // Starting with the session is a convenience: the window works without it.
            ShowAlert(dm_.ui, e.what(), AlertKind::Error, InputCheckCaption());
        }
    }
    // Called directly because `activated` only fires on a user's choice, so the loaded layout
    // would otherwise show no panel.
    cmbLayoutChange();
    // This must come before `setDayAreaVisible(false)`: `WindowHeight` has to be the full height
    // with the day area shown. For example, a full height of 497 and a `dayAreaHeight_` of 35 give
    // 462 once the day area is hidden.
    arrangeWindow();
    setDayAreaVisible(false);
    setWindowTitle(toQt(TitleText + " - " + FileVersionText()));
    CenterOnScreen(this);
}

// The interaction is held by reference and its callbacks capture `this`, so they are cleared
// before the window goes away.
TFMain::~TFMain() {
    interaction_.setProgressControls({});
    interaction_.setWindowActions({});
    interaction_.setParentWidget(nullptr);
}

void TFMain::buildControls() {
    // `Label10` keeps its space when the IMS layout hides it, so the branch row does not jump.
    Label10 = newLabel("Label10", "Selecione a Filial", this);
    keepPlaceWhenHidden(Label10);
    // `cmbFilial` and `BtnSelFilial` share one grid cell below, and `cmbLayoutChange` shows only
    // one of them.
    cmbFilial = named(new BranchLookupCombo(dm_.oFilial, true, this), "cmbFilial");
    BtnSelFilial = named(new QPushButton(ui("Selecione a Filial"), this), "BtnSelFilial");
    Label1 = newLabel("Label1", "Selecione o Layout desejado", this);
    cmbLayout = named(new QComboBox(this), "cmbLayout");
    for (const auto& name : LayoutNames()) cmbLayout->addItem(toQt(name));
    chkReceita = named(new QCheckBox(ui("Apenas produtos com receita"), this), "chkReceita");
    Label2 = newLabel("Label2", "Destino do Arquivo", this);
    dirDestino = named(new FolderEdit(this), "dirDestino");
    Label3 = newLabel("Label3", "Data Inicial", this);
    dtInicial = newDatePicker("dtInicial", this);
    Label4 = newLabel("Label4", "Data Final", this);
    dtFinal = newDatePicker("dtFinal", this);
    // The filter is parented to `dtInicial`, so it is deleted along with it.
    dtInicial->installEventFilter(new EnterMovesFocusFilter(dtFinal, dtInicial));
    btnFiltro = named(new QPushButton(ui("Filtro Grupos"), this), "btnFiltro");
    lblGrupos = newSummaryLabel("lblGrupos", "Todos os grupos selecionados", this);
    lblPerfil = newLabel("lblPerfil", "Perfil:", this);
    cbPerfil = named(new QComboBox(this), "cbPerfil");
    cbPerfil->addItems({ui("Delivery"), ui("Rede/Farmácia"), ui("Distribuidor")});
    checkVendasNConf = named(new QCheckBox(ui("Apenas vendas concluídas"), this), "checkVendasNConf");
    checkRede = named(new QCheckBox(ui("Gerar modo Rede"), this), "checkRede");
    checkDevilery = named(new QCheckBox(ui("Gerar modo Delivery"), this), "checkDevilery");
    // These two boxes are never added to a layout and stay hidden. `cmbLayoutChange` still
    // unchecks `checkRede` outside the IMS layout.
    checkRede->hide();
    checkDevilery->hide();
    chkResumoVendas = named(new QCheckBox(ui("Gerar resumo de vendas"), this), "chkResumoVendas");
    btnLaboratorio = named(new QPushButton(ui("Filtro Laboratórios"), this), "btnLaboratorio");
    lblLaboratorio = newSummaryLabel("lblLaboratorio", "Todos os laboratórios selecionados", this);
    // The panels are built here, before the `connect` calls below, because `cmdCloseUp` and
    // `cmdIMS` only exist after this call.
    QWidget* panels = buildLayoutPanels();
    QWidget* progress = buildProgressArea();
    SpeedButton1 = named(new QToolButton(this), "SpeedButton1");
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setIcon(QIcon::fromTheme(QStringLiteral("preferences-system"), SettingsIcon()));
    SpeedButton1->setIconSize(QSize(20, 20));
    SpeedButton1->setToolTip(ui("Configurações"));
    btnOK = named(new QPushButton(ui("&OK"), this), "btnOK");
    btnCancelar = named(new QPushButton(ui("&Fechar"), this), "btnCancelar");
    // Settings only: they never show.
    EditCodigoIMS = named(new QLineEdit(this), "EditCodigoIMS");
    EditCodigoIMS->setMaxLength(4);
    MakeUpperCase(EditCodigoIMS);
    EditCodigoIMS->hide();
    cmbFilial2 = named(new BranchLookupCombo(dm_.oFilial, false, this), "cmbFilial2");
    cmbFilial2->hide();

    auto* branch = new QGridLayout;
    branch->setSpacing(1);
    branch->addWidget(Label10, 0, 0);
    branch->addWidget(cmbFilial, 1, 0);
    // This is the same cell as `cmbFilial`: the two overlap and visibility decides which one
    // shows.
    branch->addWidget(BtnSelFilial, 1, 0);
    auto* dates = new QGridLayout;
    dates->setHorizontalSpacing(8);
    dates->setVerticalSpacing(1);
    dates->addWidget(Label3, 0, 0);
    dates->addWidget(Label4, 0, 1);
    dates->addWidget(dtInicial, 1, 0);
    dates->addWidget(dtFinal, 1, 1);
    auto* profile = new QHBoxLayout;
    profile->addWidget(lblPerfil);
    profile->addWidget(cbPerfil, 1);
    keepPlaceWhenHidden(lblPerfil);
    keepPlaceWhenHidden(cbPerfil);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancelar);
    buttons->addStretch(1);
    buttons->addWidget(SpeedButton1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(kSpacing);
    layout->addLayout(branch);
    layout->addWidget(Label1);
    layout->addWidget(cmbLayout);
    layout->addWidget(chkReceita);
    layout->addWidget(Label2);
    layout->addWidget(dirDestino);
    layout->addLayout(dates);
    layout->addWidget(btnFiltro);
    layout->addWidget(lblGrupos);
    layout->addLayout(profile);
    layout->addWidget(checkVendasNConf);
    layout->addWidget(chkResumoVendas);
    layout->addWidget(btnLaboratorio);
    layout->addWidget(lblLaboratorio);
    layout->addWidget(panels);
    layout->addStretch(1);
    layout->addWidget(progress);
    layout->addLayout(buttons);

    // No handler's error may reach Qt's event loop (see guarded_handler.h).
    auto guarded = [this](void (TFMain::*handler)()) { return Guarded(this, dm_.ui, handler); };
    connect(btnOK, &QPushButton::clicked, this, guarded(&TFMain::btnOKClick));
    connect(btnCancelar, &QPushButton::clicked, this, guarded(&TFMain::btnCancelarClick));
    // `activated` fires only on user selection, not on `setCurrentIndex` from code.
    connect(cmbLayout, &QComboBox::activated, this, guarded(&TFMain::cmbLayoutChange));
    // `toggled`, unlike `clicked`, also fires for changes made in code, so any programmatic change
    // of `chkReceita` writes the setting as well.
    connect(chkReceita, &QCheckBox::toggled, this, guarded(&TFMain::chkReceitaClick));
    connect(btnFiltro, &QPushButton::clicked, this, guarded(&TFMain::btnFiltroClick));
    connect(btnLaboratorio, &QPushButton::clicked, this, guarded(&TFMain::btnLaboratorioClick));
    connect(BtnSelFilial, &QPushButton::clicked, this, guarded(&TFMain::BtnSelFilialClick));
    connect(SpeedButton1, &QToolButton::clicked, this, guarded(&TFMain::SpeedButton1Click));
    connect(cmdCloseUp, &QPushButton::clicked, this, guarded(&TFMain::cmdCloseUpClick));
    connect(cmdIMS, &QPushButton::clicked, this, guarded(&TFMain::cmdIMSClick));
}

QWidget* TFMain::buildLayoutPanels() {
    auto* area = new QWidget(this);
    // A grid is used so that all panels can sit in cell (0,0); see the loop at the end of this
    // function.
    auto* stack = new QGridLayout(area);
    stack->setContentsMargins(0, 0, 0, 0);

    pnlCloseUp = newPanel("pnlCloseUp", area);
    Label11 = newLabel("Label11", "Código da Farmácia", pnlCloseUp);
    EditCodClose = named(new QLineEdit(pnlCloseUp), "EditCodClose");
    EditCodClose->setMaxLength(4);
    Label6 = newLabel("Label6", "Sigla", pnlCloseUp);
    EditSiglaClose = named(new QLineEdit(pnlCloseUp), "EditSiglaClose");
    EditSiglaClose->setMaxLength(2);
    MakeUpperCase(EditSiglaClose);
    cmdCloseUp = named(new QPushButton(ui("Configurações Cadastro Close-Up"), pnlCloseUp), "cmdCloseUp");
    cmdCloseUp->setFlat(true);
    auto* closeUp = new QGridLayout(pnlCloseUp);
    closeUp->setContentsMargins(0, 0, 0, 0);
    closeUp->setHorizontalSpacing(8);
    closeUp->setVerticalSpacing(1);
    closeUp->addWidget(Label11, 0, 0);
    closeUp->addWidget(Label6, 0, 1);
    closeUp->addWidget(EditCodClose, 1, 0);
    closeUp->addWidget(EditSiglaClose, 1, 1);
    // The button spans both columns, and the stretch on row 3 keeps the fields at the top of the
    // panel.
    closeUp->addWidget(cmdCloseUp, 2, 0, 1, 2);
    closeUp->setRowStretch(3, 1);

    pnlGenexis = newPanel("pnlGenexis", area);
    auto* genexis = new QVBoxLayout(pnlGenexis);
    genexis->addWidget(newBoldText("Label9", "Sem Opções de Configuração", pnlGenexis), 0, Qt::AlignCenter);

    pnlMS = newPanel("pnlMS", area);
    cmdIMS = named(new QPushButton(ui("Configurações Cadastro IMS"), pnlMS), "cmdIMS");
    cmdIMS->setFlat(true);
    cmdIMS->setCursor(Qt::PointingHandCursor);
    auto* ims = new QVBoxLayout(pnlMS);
    ims->addWidget(cmdIMS, 0, Qt::AlignCenter);

    pnlTivit = newPanel("pnlTivit", area);
    Label7 = newLabel("Label7", "Cod Cidade BMS", pnlTivit);
    EditCidadeTivit = named(new QLineEdit(pnlTivit), "EditCidadeTivit");
    EditCidadeTivit->setMaxLength(5);
    MakeUpperCase(EditCidadeTivit);
    // The filter is parented to the edit, so it lives exactly as long as the edit does.
    EditCidadeTivit->installEventFilter(new DigitsOnlyKeyFilter(EditCidadeTivit));
    Label5 = newLabel("Label5", "CNPJ Distribuidor", pnlTivit);
    EditCNPJ = named(new QLineEdit(pnlTivit), "EditCNPJ");
    Label8 = newLabel("Label8", "CNPJ Fabricante", pnlTivit);
    EditCNPJFabricante = named(new QLineEdit(pnlTivit), "EditCNPJFabricante");
    // In a Qt input mask each 9 requires a digit, and the part after ';' makes unfilled positions
    // show as spaces.
    for (QLineEdit* cnpj : {EditCNPJ, EditCNPJFabricante}) cnpj->setInputMask(QStringLiteral("99.999.999/9999-99; "));
    auto* tivit = new QGridLayout(pnlTivit);
    tivit->setContentsMargins(0, 0, 0, 0);
    tivit->setHorizontalSpacing(8);
    tivit->setVerticalSpacing(1);
    tivit->addWidget(Label7, 0, 0);
    tivit->addWidget(EditCidadeTivit, 1, 0);
    tivit->addWidget(Label5, 2, 0);
    tivit->addWidget(Label8, 2, 1);
    tivit->addWidget(EditCNPJ, 3, 0);
    tivit->addWidget(EditCNPJFabricante, 3, 1);

    pnlInestra = newPanel("pnlInestra", area);
    auto* inestra = new QVBoxLayout(pnlInestra);
    inestra->addWidget(newBoldText("Label12", "Sem Opções de Configuração", pnlInestra), 0, Qt::AlignCenter);

    // The order of this list must match the `panels` array in `cmbLayoutChange`, because the combo
    // index picks the panel by position.
    for (QFrame* panel : {pnlCloseUp, pnlGenexis, pnlMS, pnlTivit, pnlInestra}) stack->addWidget(panel, 0, 0);
    return area;
}

QWidget* TFMain::buildProgressArea() {
    auto* area = new QWidget(this);
    lblDescricao = named(new ElidedLabel(area), "lblDescricao");
    keepPlaceWhenHidden(lblDescricao);
    oProgresso = named(new QProgressBar(area), "oProgresso");
    // A range of 0..1 at value 0 shows 0% until a run sets a real maximum.
    oProgresso->setRange(0, 1);
    oProgresso->setValue(0);
    oProgresso->setFormat(QStringLiteral("%p%"));
    oProgresso->setAlignment(Qt::AlignCenter);

    // The day area is what the window loses (35 px at the usual font) when
    // no day progress is shown.
    dayArea = new QWidget(area);
    // The day always fits; the branch name gets what is left of the line.
    lblProgresso = named(new ElidedLabel(dayArea), "lblProgresso");
    // The minimum width is the advance of that text plus 2 px, so the day label is not elided and
    // `lblFilial` gets the rest of the line.
    lblProgresso->setMinimumWidth(lblProgresso->fontMetrics().horizontalAdvance(ui("Processando dia: 00/00/0000")) + 2);
    lblFilial = named(new ElidedLabel(dayArea), "lblFilial");
    lblFilial->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    oProgressoAux = named(new QProgressBar(dayArea), "oProgressoAux");
    oProgressoAux->setTextVisible(false);
    oProgressoAux->setRange(0, 1);
    oProgressoAux->setValue(0);
    // Example: a font height of 13 gives a `labelHeight` of 15.
    const int labelHeight = lblProgresso->fontMetrics().height() + 2;
    // With `kSpacing` at 3, this gives 32.
    const int areaHeight = 35 - kSpacing;
    // Continuing the example, max(8, 32 − 2 − 15) = 15. With a font height of 25, the result is
    // max(8, 32 − 2 − 27) = 8, so the area grows past 35.
    const int gaugeHeight = std::max(8, areaHeight - 2 - labelHeight);
    for (QLabel* label : {lblProgresso, lblFilial}) label->setFixedHeight(labelHeight);
    oProgressoAux->setFixedHeight(gaugeHeight);
    auto* labels = new QHBoxLayout;
    labels->setSpacing(6);
    labels->addWidget(lblProgresso);
    labels->addWidget(lblFilial, 1);
    auto* day = new QVBoxLayout(dayArea);
    day->setContentsMargins(0, 0, 0, 0);
    day->setSpacing(2);
    day->addLayout(labels);
    day->addWidget(oProgressoAux);
    // In the example above, 15 + 2 + 15 = 32.
    dayArea->setFixedHeight(labelHeight + 2 + gaugeHeight);
    // `setFixedHeight` has already resized the area. Adding the layout gap above it gives 32 + 3 =
    // 35 in the example, which is what the window drops when the day area is hidden.
    dayAreaHeight_ = dayArea->height() + kSpacing;

    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);
    layout->addWidget(lblDescricao);
    layout->addWidget(oProgresso);
    layout->addWidget(dayArea);
    return area;
}

void TFMain::arrangeWindow() {
    dayArea->show();
    lblDescricao->show();
    // Measured while the day area and description are shown, so this is the full height.
    WindowHeight = FixWindowSize(this, QSize(281, 497)).height();
}

void TFMain::setDayAreaVisible(bool visible) {
    dayArea->setVisible(visible);
    lblProgresso->setVisible(visible);
    lblFilial->setVisible(visible);
    // `lblDescricao` keeps its space when hidden, so only the day area's height is given back.
    lblDescricao->setVisible(visible);
    oProgressoAux->setVisible(visible);
    // `WindowHeight` is still 0 before `arrangeWindow`, so an earlier call only toggles visibility
    // and never resizes the window.
    if (WindowHeight > 0) setFixedHeight(visible ? WindowHeight : WindowHeight - dayAreaHeight_);
}

void TFMain::cmbLayoutChange() {
    const int index = cmbLayout->currentIndex();
    QFrame* const panels[] = {pnlCloseUp, pnlGenexis, pnlMS, pnlTivit, pnlInestra};
    // Exactly one panel is shown. An index of −1 or one past the five panels hides them all.
    for (int i = 0; i < 5; ++i) panels[i]->setVisible(i == index);
    const bool ims = index == kLayoutIms;
    BtnSelFilial->setVisible(ims);
    lblPerfil->setVisible(ims);
    cbPerfil->setVisible(ims);
    // The IMS layout swaps the branch combo for the selection button and shows the profile row.
    Label10->setVisible(!ims);
    cmbFilial->setVisible(!ims);
    // Leaving the IMS layout unchecks `checkRede`, even though the box itself is always hidden.
    if (!ims) checkRede->setChecked(false);
}

void TFMain::chkReceitaClick() {
    // The setting is written as "1" or "0" on every toggle, and the returned string is ignored.
    std::string unused;
    AccessConfigImport(dm_.appFolder(), "exportacao", "receita", chkReceita->isChecked() ? "1" : "0", unused, true);
}

void TFMain::cmdCloseUpClick() {
    // The dialog lives on the stack: `exec` blocks until it is closed, and the dialog is destroyed
    // when the handler returns.
    TFCadastroCloseUp window(dm_, this);
    window.exec();
}

void TFMain::cmdIMSClick() {
    TFCadastroIMS window(dm_, this);
    window.exec();
}

// This is the combo's visible text, converted back from Qt.
std::string TFMain::layoutText() const { return fromQt(cmbLayout->currentText()); }

int TFMain::layoutIndex() const { return cmbLayout->currentIndex(); }

}  // namespace kel::gui
