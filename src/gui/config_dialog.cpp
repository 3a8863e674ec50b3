/*
 * Shows and saves the settings of one layout at a time, read by the combo's text through
 * LoadConfigDialogSettings. Any edit runs MarkConfigChanged: Salvar appears, Fechar becomes
 * Cancelar, and the layout combo is locked, so pending values can only be saved to the layout they
 * were loaded from. Cancelar reloads the stored values, and Fechar closes the dialog. Saving
 * writes the settings, then turns autostart on or off. The title-bar close is ignored. The FTP
 * test goes through the replaceable ftpLoginTester, using the text in the boxes.
 */
#include "config_dialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

#include "platform/autostart.h"
#include "base/cipher.h"
#include "base/errors.h"
#include "run/run_checks.h"
#include "base/text.h"
#include "qt_text.h"
#include "settings/settings_files.h"
#include "transfer/ftp_upload.h"
#include "window_helpers.h"

namespace kel::gui {

using namespace kel::literals;

// A static hook that can be replaced, starting as TryFtpLogin; if it is emptied, the test reports
// "sem cliente FTP".
TFConfiguracoes::FtpLoginTester TFConfiguracoes::ftpLoginTester = TryFtpLogin;

namespace {

QCheckBox* newCheckBox(const char* name, const char* caption, QWidget* parent) {
    auto* box = new QCheckBox(ui(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QLabel* newLabel(const char* name, const char* caption, QWidget* parent) {
    auto* label = new QLabel(ui(caption), parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

}  // namespace

TFConfiguracoes::TFConfiguracoes(ConfigDialogContext context, QWidget* parent)
    : QDialog(parent), context_(std::move(context)), boxes_(this) {
    setObjectName("FConfiguracoes");
    setWindowTitle(ui("Configurações"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    Label1 = newLabel("Label1", "Selecione o Layout desejado", this);
    cmbLayout = new QComboBox(this);
    cmbLayout->setObjectName("cmbLayout");
    for (const auto& name : LayoutNames()) cmbLayout->addItem(toQt(name));
    // The first layout is current, but nothing is loaded until the first showEvent.
    cmbLayout->setCurrentIndex(0);
    CheckBox9 = newCheckBox("CheckBox9", "Gerar Apenas Produtos Com Receita", this);
    checkNovoCloseUP = newCheckBox("checkNovoCloseUP", "Utilizar novo Layout CLOSE-UP", this);
    QWidget* ftpFrame = buildFtpFrame();
    grpCampos = buildRequiredFields();
    ckbDivergencia = newCheckBox("ckbDivergencia", "Adicionar ao arquivos os registros com divergência", this);
    checkIniciarWin = newCheckBox("checkIniciarWin", "Iniciar o programa junto com o windows", this);
    checkFormatarCodIms = newCheckBox("checkFormatarCodIms", "Formatar campo \"Código IMS\"", this);
    btnSalvar = new QPushButton(ui("&Salvar"), this);
    btnSalvar->setObjectName("btnSalvar");
    btnCancelar = new QPushButton(ui("&Fechar"), this);
    btnCancelar->setObjectName("btnCancelar");
    btnSalvar->setAutoDefault(false);
    btnCancelar->setAutoDefault(false);
    // Salvar comes and goes; its place stays so Fechar does not jump.
    QSizePolicy keepPlace = btnSalvar->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    btnSalvar->setSizePolicy(keepPlace);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSalvar);
    buttons->addWidget(btnCancelar);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(4);
    layout->addWidget(Label1);
    layout->addWidget(cmbLayout);
    layout->addWidget(CheckBox9);
    layout->addWidget(checkNovoCloseUP);
    layout->addWidget(ftpFrame);
    layout->addWidget(grpCampos);
    layout->addWidget(ckbDivergencia);
    layout->addWidget(checkIniciarWin);
    layout->addWidget(checkFormatarCodIms);
    layout->addStretch(1);
    layout->addLayout(buttons);

    // These loops run after buildFtpFrame and buildRequiredFields, which create chkEnviarFEBRAFAR,
    // the FTP edits and requiredBoxes_.
    for (QCheckBox* box : {CheckBox9, checkNovoCloseUP, chkEnviarFEBRAFAR, ckbDivergencia, checkIniciarWin,
                           checkFormatarCodIms})
        connect(box, &QCheckBox::toggled, this, &TFConfiguracoes::MarkConfigChanged);
    for (QCheckBox* box : requiredBoxes_) connect(box, &QCheckBox::toggled, this, &TFConfiguracoes::MarkConfigChanged);
    for (QLineEdit* edit : {EditFTP, EditUsuarioFTP, EditSenhaFTP})
        connect(edit, &QLineEdit::textChanged, this, &TFConfiguracoes::MarkConfigChanged);
    // activated fires only on a user's choice, not on setCurrentIndex, so setting the index in
    // code does not reload.
    connect(cmbLayout, &QComboBox::activated, this, &TFConfiguracoes::cmbLayoutChange);
    connect(btnSalvar, &QPushButton::clicked, this, &TFConfiguracoes::btnSalvarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TFConfiguracoes::btnCancelarClick);
    connect(btnTestarFTP, &QToolButton::clicked, this, &TFConfiguracoes::btnTestarFTPClick);
    EditFTP->installEventFilter(this);

    // Starts with Salvar hidden and Fechar shown.
    showUnchangedState();
    FixWindowSize(this, QSize(380, 373));
}

QWidget* TFConfiguracoes::buildFtpFrame() {
    // The check box sits on the frame's top edge, over the line, as a title.
    auto* host = new QWidget(this);
    chkEnviarFEBRAFAR = newCheckBox("chkEnviarFEBRAFAR", "Enviar dados para a FEBRAFAR", host);
    chkEnviarFEBRAFAR->setAutoFillBackground(true);
    // Half the check box's height: the frame is pushed down by this much, so the box's middle sits
    // on the frame's top edge; the grid's top margin of half + 4 keeps Label3 below it.
    const int half = chkEnviarFEBRAFAR->sizeHint().height() / 2;
    GroupBox1 = new QGroupBox(host);
    GroupBox1->setObjectName("GroupBox1");
    auto* hostLayout = new QVBoxLayout(host);
    hostLayout->setContentsMargins(0, half, 0, 0);
    hostLayout->addWidget(GroupBox1);
    // Placed by hand outside any layout, 8 px in; raise keeps it over the group box, and its
    // filled background hides the frame line behind the text.
    chkEnviarFEBRAFAR->move(8, 0);
    chkEnviarFEBRAFAR->resize(chkEnviarFEBRAFAR->sizeHint());
    chkEnviarFEBRAFAR->raise();

    Label3 = newLabel("Label3", "FTP do destinatário do arquivo:", GroupBox1);
    EditFTP = new QLineEdit(GroupBox1);
    EditFTP->setObjectName("EditFTP");
    Label2 = newLabel("Label2", "Usuário de acesso ao FTP", GroupBox1);
    EditUsuarioFTP = new QLineEdit(GroupBox1);
    EditUsuarioFTP->setObjectName("EditUsuarioFTP");
    Label4 = newLabel("Label4", "Senha de acesso ao FTP", GroupBox1);
    EditSenhaFTP = new QLineEdit(GroupBox1);
    EditSenhaFTP->setObjectName("EditSenhaFTP");
    ShowStarsForPassword(EditSenhaFTP);
    btnTestarFTP = new QToolButton(GroupBox1);
    btnTestarFTP->setObjectName("btnTestarFTP");
    btnTestarFTP->setAutoRaise(true);
    btnTestarFTP->setIcon(QIcon::fromTheme(QStringLiteral("network-server"),
                                           style()->standardIcon(QStyle::SP_DriveNetIcon)));
    btnTestarFTP->setToolTip(ui("Testar conexão com o FTP"));

    auto* grid = new QGridLayout(GroupBox1);
    grid->setContentsMargins(8, half + 4, 8, 6);
    grid->setVerticalSpacing(2);
    grid->addWidget(Label3, 0, 0, 1, 3);
    grid->addWidget(EditFTP, 1, 0, 1, 3);
    grid->addWidget(Label2, 2, 0);
    grid->addWidget(Label4, 2, 1, 1, 2);
    grid->addWidget(EditUsuarioFTP, 3, 0);
    grid->addWidget(EditSenhaFTP, 3, 1);
    grid->addWidget(btnTestarFTP, 3, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    return host;
}

QGroupBox* TFConfiguracoes::buildRequiredFields() {
    auto* group = new QGroupBox(ui("  Campos Obrigatórios  "), this);
    group->setObjectName("grpCampos");
    QSizePolicy keepPlace = group->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    group->setSizePolicy(keepPlace);
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    // Three columns of four, three and three boxes, in the keys' order.
    static const int columnOf[10] = {0, 0, 0, 0, 1, 1, 1, 2, 2, 2};
    static const int rowOf[10] = {0, 1, 2, 3, 0, 1, 2, 0, 1, 2};
    // Key i supplies the box's object name and caption; for example, key 5 goes to row 1, column
    // 1.
    const auto& keys = RequiredFieldKeys();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        requiredBoxes_[i] = newCheckBox(keys[i].key, keys[i].caption, group);
        grid->addWidget(requiredBoxes_[i], rowOf[i], columnOf[i]);
    }
    return group;
}

// No separate flag is kept: Salvar's visibility, switched by MarkConfigChanged and
// showUnchangedState, is the changed state.
bool TFConfiguracoes::isChanged() const { return !btnSalvar->isHidden(); }

void TFConfiguracoes::showUnchangedState() {
    btnSalvar->hide();
    btnCancelar->setText(ui("&Fechar"));
    cmbLayout->setEnabled(true);
}

void TFConfiguracoes::MarkConfigChanged() {
    btnSalvar->show();
    btnCancelar->setText(ui("&Cancelar"));
    cmbLayout->setEnabled(false);
}

void TFConfiguracoes::LoadConfigDialog() {
    // The layout's displayed name, not its index, chooses which stored settings are read.
    const std::string layout = fromQt(cmbLayout->currentText());
    ConfigDialogSettings s = LoadConfigDialogSettings(context_.appFolder, layout);
    for (std::size_t i = 0; i < requiredBoxes_.size(); ++i) requiredBoxes_[i]->setChecked(s.required[i]);
    CheckBox9->setChecked(s.prescriptionOnly);
    chkEnviarFEBRAFAR->setChecked(s.sendToFebrafar);
    EditFTP->setText(toQt(s.ftpHost));
    EditUsuarioFTP->setText(toQt(s.ftpUser));
    // The stored password is only shown while sending is on; "0" and empty
    // are what older versions left when there was none.
    if (chkEnviarFEBRAFAR->isChecked() && !TextInList(s.ftpPasswordEnciphered, {"", "0"})) {
        try {
            // A stored password that cannot be deciphered leaves the box empty instead of
            // throwing.
            EditSenhaFTP->setText(toQt(CipherText("D", s.ftpPasswordEnciphered, context_.cipherKey)));
        } catch (const ConversionError&) {
            EditSenhaFTP->clear();
        }
    }
    checkNovoCloseUP->setChecked(s.newCloseUpLayout);
    ckbDivergencia->setChecked(s.sendDivergentRecords);
    checkIniciarWin->setChecked(s.autoStart);
    checkFormatarCodIms->setChecked(s.formatImsCode);
    // The setChecked and setText calls above fire MarkConfigChanged; this puts the dialog back to
    // unchanged after loading.
    showUnchangedState();
}

void TFConfiguracoes::SaveConfigDialog() {
    const std::string layout = fromQt(cmbLayout->currentText());
    ConfigDialogSettings s;
    for (std::size_t i = 0; i < requiredBoxes_.size(); ++i) s.required[i] = requiredBoxes_[i]->isChecked();
    s.prescriptionOnly = CheckBox9->isChecked();
    s.sendToFebrafar = chkEnviarFEBRAFAR->isChecked();
    s.ftpHost = fromQt(EditFTP->text());
    s.ftpUser = fromQt(EditUsuarioFTP->text());
    // Whatever is in the password box is enciphered with "E" and the context key before being
    // stored.
    s.ftpPasswordEnciphered = CipherText("E", fromQt(EditSenhaFTP->text()), context_.cipherKey);
    s.newCloseUpLayout = checkNovoCloseUP->isChecked();
    s.sendDivergentRecords = ckbDivergencia->isChecked();
    s.autoStart = checkIniciarWin->isChecked();
    s.formatImsCode = checkFormatarCodIms->isChecked();
    // If writing throws, the exception reaches btnSalvarClick before autostart is touched.
    SaveConfigDialogSettings(context_.appFolder, layout, s);
    if (checkIniciarWin->isChecked())
        EnableAutostart(context_.configDirArgument);
    else
        DisableAutostart();
}

void TFConfiguracoes::RevertConfigDialog() {
    showUnchangedState();
    // The combo is locked while changes are pending, so this reloads the same layout's stored
    // values.
    LoadConfigDialog();
}

void TFConfiguracoes::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first showing loads; later showings keep what is in the boxes.
    if (opened_) return;
    opened_ = true;
    cmbLayoutChange();
    // Applied after loading: if the main window's value differs, the toggle runs
    // MarkConfigChanged, and the dialog opens with Salvar shown.
    CheckBox9->setChecked(context_.mainPrescriptionOnly);
}

void TFConfiguracoes::closeEvent(QCloseEvent* event) {
    // Only btnCancelarClick sets closingByButton_, so the title-bar close does nothing.
    if (closingByButton_) QDialog::closeEvent(event);
    else event->ignore();
}

bool TFConfiguracoes::eventFilter(QObject* watched, QEvent* event) {
    if (watched == EditFTP && event->type() == QEvent::FocusOut) EditFTPExit();
    return QDialog::eventFilter(watched, event);
}

void TFConfiguracoes::cmbLayoutChange() {
    // Layouts 0 to 2 show the required fields; for the others the group is hidden but keeps its
    // space.
    grpCampos->setVisible(cmbLayout->currentIndex() >= 0 && cmbLayout->currentIndex() <= 2);
    LoadConfigDialog();
}

void TFConfiguracoes::btnSalvarClick() {
    try {
        SaveConfigDialog();
    } catch (const std::exception& e) {
        // Whatever was written stays; the dialog keeps its changes pending.
        ShowAlert(boxes_, e.what(), AlertKind::Error, InputCheckCaption());
        return;
    }
    // Only a save that did not throw returns the dialog to unchanged.
    showUnchangedState();
}

void TFConfiguracoes::btnCancelarClick() {
    // With changes pending, Cancelar reverts and keeps the dialog open; the next press, now
    // Fechar, closes it as Accepted.
    if (isChanged()) {
        RevertConfigDialog();
        return;
    }
    closingByButton_ = true;
    done(QDialog::Accepted);
}

void TFConfiguracoes::EditFTPExit() {
    QString text = EditFTP->text();
    int at = static_cast<int>(text.indexOf(QStringLiteral("FTP://"), 0, Qt::CaseInsensitive));
    if (at >= 0) EditFTP->setText(text.remove(at, 6));
}

void TFConfiguracoes::btnTestarFTPClick() {
    // Uses the typed text, not the saved settings; waitSeconds stays at kFtpWaitSeconds.
    FtpAccount account{fromQt(EditFTP->text()), fromQt(EditUsuarioFTP->text()), fromQt(EditSenhaFTP->text())};
    std::string error;
    setCursor(Qt::WaitCursor);
    try {
        // An exception from the tester is shown like any returned error text.
        error = ftpLoginTester ? ftpLoginTester(account, boxes_) : std::string("sem cliente FTP");
    } catch (const std::exception& e) {
        error = e.what();
    }
    // The wait cursor is cleared before either message appears.
    unsetCursor();
    if (error.empty())
        ShowAlert(boxes_, "Conexão realizada com sucesso."_w, AlertKind::Information, "Aviso");
    else
        ShowAlert(boxes_, "Ocorreu um erro ao conectar ao Servidor FTP."_w + "\r\n" + error, AlertKind::Error, "Erro");
}

}  // namespace kel::gui
