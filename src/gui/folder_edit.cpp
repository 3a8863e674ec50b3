/*
 * A compound widget of a line edit and a browse button, which together act as one folder field.
 * text and setText pass through to the line edit, which also takes focus for the whole widget. The
 * button asks the static folderChooser for a folder, starting from the current text.
 */
#include "folder_edit.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

#include "qt_text.h"

namespace kel::gui {

// The default opens the platform folder picker at `current`. It returns an empty string on cancel.
FolderEdit::FolderChooser FolderEdit::folderChooser = [](QWidget* parent, const QString& current) {
    return QFileDialog::getExistingDirectory(parent, ui("Destino do Arquivo"), current);
};

FolderEdit::FolderEdit(QWidget* parent) : QWidget(parent) {
    edit_ = new QLineEdit(this);
    button_ = new QToolButton(this);
    button_->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    button_->setToolTip(ui("Procurar pasta"));
    // The button never takes keyboard focus, so Tab moves between line edits only.
    button_->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(edit_, 1);
    layout->addWidget(button_);
    setFocusProxy(edit_);
    connect(button_, &QToolButton::clicked, this, &FolderEdit::browseClick);
}

QString FolderEdit::text() const { return edit_->text(); }

void FolderEdit::setText(const QString& text) { edit_->setText(text); }

void FolderEdit::browseClick() {
    QString chosen = folderChooser ? folderChooser(this, edit_->text()) : QString();
    if (chosen.isEmpty()) return;
    // A cancel keeps the old text. Example: choosing "C:/dados" stores "C:/dados/", while a path
    // already ending in '/' is kept as it is.
    if (!chosen.endsWith(QLatin1Char('/'))) chosen += QLatin1Char('/');
    edit_->setText(chosen);
}

}  // namespace kel::gui
