#pragma once
// A folder box: the folder as text, with a button that browses for it.

#include <QWidget>
#include <functional>

class QLineEdit;
class QToolButton;

namespace kel::gui {

class FolderEdit : public QWidget {
    Q_OBJECT
public:
    // Asks for a folder starting at `current`; empty when the user cancelled.
    using FolderChooser = std::function<QString(QWidget* parent, const QString& current)>;

    explicit FolderEdit(QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    QLineEdit* lineEdit() const { return edit_; }
    QToolButton* browseButton() const { return button_; }

    // The folder dialog by default; tests put their own answer here.
    static FolderChooser folderChooser;

private slots:
    void browseClick();

private:
    QLineEdit* edit_;
    QToolButton* button_;
};

}  // namespace kel::gui
