#pragma once
// TFLog: the divergence lines of a run, to read and to save as a text file.

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace kel::gui {

class TFLog : public QDialog {
    Q_OBJECT
public:
    // Asks where to save; an empty answer means the user cancelled.
    using SavePathChooser = std::function<QString(QWidget* parent, const QString& startFolder)>;

    TFLog(const std::vector<std::string>& lines, std::string appFolder, QWidget* parent = nullptr);

    // Creates the window with the lines, shows it modally and frees it.
    static void ShowErrorLog(QWidget* parent, const std::vector<std::string>& lines, const std::string& appFolder);

    // Makes the exporters' divergence lists open this window.
    static void InstallAsErrorLogPresenter(const std::string& appFolder);

    // The save dialog by default; tests put their own answer here.
    static SavePathChooser savePathChooser;

private slots:
    void btnSalvarClick();
    void btnFecharClick();

private:
    std::string appFolder_;
    QLabel* Label1;
    QPlainTextEdit* oMemo;
    QPushButton* btnSalvar;
    QPushButton* btnFechar;
};

}  // namespace kel::gui
