#pragma once
// TFSenhaAdm: the administrator password asked before the unattended window
// may close. Three wrong passwords in one showing close it without a word;
// the text typed goes nowhere but the comparison.

#include <QDialog>
#include <string>

#include "base/date_time.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace kel {
class UserInteraction;
}

namespace kel::gui {

class TFSenhaAdm : public QDialog {
    Q_OBJECT
public:
    // `prefix`: the installation's six digits; `today` gives the month.
    TFSenhaAdm(UserInteraction& interaction, std::string prefix, const DateTime& today, QWidget* parent = nullptr);

    // 1 once the password was accepted, 0 otherwise.
    int tag() const { return tag_; }
    int failedAttempts() const { return failed_; }

private slots:
    void BitBtn1Click();

private:
    UserInteraction& ui_;
    std::string prefix_;
    DateTime today_;
    int tag_ = 0;
    int failed_ = 0;

    QLabel* Label1;
    QLineEdit* EditSenha;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
};

// Shows TFSenhaAdm modally; true only when it accepted the password.
bool AskAdminPassword(UserInteraction& interaction, const std::string& prefix, const DateTime& today,
                      QWidget* parent = nullptr);

}  // namespace kel::gui
