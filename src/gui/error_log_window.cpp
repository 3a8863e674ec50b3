/*
 * Shows a run's error lines in a read-only, fixed-pitch, unwrapped box and saves them as a text
 * file on request. The constructor fills the box once from `lines`. ShowErrorLog builds the window
 * on the stack and runs it modally. InstallAsErrorLogPresenter stores a lambda in
 * GuiInteraction::errorLogPresenter, so each showErrorLog call from a run opens this window in the
 * captured folder. Saving asks savePathChooser for a path, then writes the box's text back out
 * with CR LF line ends.
 */
#include "error_log_window.h"

#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <fstream>

#include "platform/platform.h"
#include "run/user_interaction.h"
#include "gui_interaction.h"
#include "qt_text.h"
#include "window_helpers.h"

namespace kel::gui {

namespace {

// Proposes Log.txt in startFolder and adds .txt when the typed name has no suffix. It returns an
// empty string when the dialog is cancelled or nothing is selected, and btnSalvarClick reads that
// as "do nothing".
QString askSavePath(QWidget* parent, const QString& startFolder) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDirectory(startFolder);
    dialog.setNameFilter(QStringLiteral("(*.txt)"));
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.selectFile(QStringLiteral("Log.txt"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

}  // namespace

// The static starts as the real dialog. btnSalvarClick also accepts an empty function here and
// treats it as a cancel.
TFLog::SavePathChooser TFLog::savePathChooser = askSavePath;

TFLog::TFLog(const std::vector<std::string>& lines, std::string appFolder, QWidget* parent)
    : QDialog(parent), appFolder_(std::move(appFolder)) {
    setObjectName("FLog");
    setWindowTitle(ui("  Log de Erros"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);

    Label1 = new QLabel(ui("Log de Erros"), this);
    Label1->setObjectName("Label1");
    QFont title(QStringLiteral("Arial"));
    title.setPixelSize(24);
    title.setBold(true);
    title.setItalic(true);
    Label1->setFont(title);

    oMemo = new QPlainTextEdit(this);
    oMemo->setObjectName("oMemo");
    oMemo->setReadOnly(true);
    oMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    oMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    oMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont fixed(QStringLiteral("Courier New"));
    fixed.setStyleHint(QFont::TypeWriter);
    fixed.setFixedPitch(true);
    // Only the point size is taken from the system fixed font, so the text matches the platform's
    // usual monospace size.
    fixed.setPointSize(QFontDatabase::systemFont(QFontDatabase::FixedFont).pointSize());
    oMemo->setFont(fixed);
    QStringList text;
    for (const auto& line : lines) text << toQt(line);
    // The lines are joined with LF and the save splits on LF again. A given line that itself holds
    // an LF therefore comes back as two lines.
    oMemo->setPlainText(text.join(QLatin1Char('\n')));

    btnSalvar = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton), ui("&Salvar"), this);
    btnSalvar->setObjectName("btnSalvar");
    btnFechar = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), ui("&Fechar"), this);
    btnFechar->setObjectName("btnFechar");
    // Salvar does not become the default button when it takes focus, so Enter does not start a
    // save.
    btnSalvar->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSalvar);
    buttons->addWidget(btnFechar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(oMemo, 1);
    layout->addLayout(buttons);

    connect(btnSalvar, &QPushButton::clicked, this, &TFLog::btnSalvarClick);
    connect(btnFechar, &QPushButton::clicked, this, &TFLog::btnFecharClick);
    resize(689, 335);
}

void TFLog::ShowErrorLog(QWidget* parent, const std::vector<std::string>& lines, const std::string& appFolder) {
    // exec blocks until the window closes. The stack object is then destroyed, which frees the
    // window and its children.
    TFLog window(lines, appFolder, parent);
    window.exec();
}

void TFLog::InstallAsErrorLogPresenter(const std::string& appFolder) {
    // appFolder is captured by value, so the lambda keeps its own copy after the caller's string
    // is gone.
    GuiInteraction::errorLogPresenter = [appFolder](QWidget* parent, const std::vector<std::string>& lines) {
        ShowErrorLog(parent, lines, appFolder);
    };
}

void TFLog::btnSalvarClick() {
    QString path = savePathChooser ? savePathChooser(this, toQt(appFolder_)) : QString();
    if (path.isEmpty()) return;
    std::string bytes;
    // Every line, the last included, gets CR LF. Example: box text "a\nb" becomes "a\r\nb\r\n".
    for (const QString& line : oMemo->toPlainText().split(QLatin1Char('\n'))) bytes += fromQt(line) + "\r\n";
    // Binary mode stops any newline translation of the CR LF pairs, and trunc replaces an existing
    // file.
    std::ofstream out(FsPath(fromQt(path)), std::ios::binary | std::ios::trunc);
    if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // The stream state after close covers a failed open, write or close, and any of them shows the
    // same single error box.
    if (!out) {
        GuiInteraction boxes(this);
        ShowAlert(boxes, "Erro ao salvar arquivo.", AlertKind::Error, "Erro");
    }
}

void TFLog::btnFecharClick() { accept(); }

}  // namespace kel::gui
