#pragma once
// Answers the modal windows a test (or the screenshot tool) makes the
// program open, without ever blocking: a timer polls for the active modal
// window; each message box is recorded and answered by the scripted button
// (else OK, or No for questions), other dialogs go to scripted handlers.

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>
#include <vector>

class QDialog;

namespace kel::test {

struct SeenBox {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;  // button texts, as shown
    QString clicked;      // the button pressed
};

class ModalRobot : public QObject {
    Q_OBJECT
public:
    ModalRobot();
    ~ModalRobot() override;

    // The next unanswered box gets the button with this text ("&Sim", "&Não", "OK").
    void answer(const QString& buttonText) { answers_.push_back(buttonText); }
    // Runs for every box as it appears, before it is answered (to look at
    // the window behind it).
    std::function<void(QMessageBox*)> onBox;
    // The next modal window that is not a message box goes to this handler,
    // which must close it (or arrange for it to close).
    void onDialog(std::function<void(QDialog*)> handler) { dialogs_.push_back(std::move(handler)); }

    std::vector<SeenBox> boxes;
    // Dialogs that appeared with no handler waiting (they were rejected).
    QStringList unexpectedDialogs;

    // Texts of the boxes seen so far, in order.
    QStringList texts() const;
    void clear() { boxes.clear(); }

private:
    void poll();
    void handleBox(QMessageBox* box);

    QTimer timer_;
    std::deque<QString> answers_;
    std::deque<std::function<void(QDialog*)>> dialogs_;
};

// Presses a button later, from the event loop, so the press never runs
// inside the robot's own timer call.
void ClickLater(QAbstractButton* button);

}  // namespace kel::test
