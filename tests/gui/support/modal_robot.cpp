/*
 * A 15 ms timer drives poll(), which handles the active modal window once, marking it with a
 * dynamic property so later ticks pass over it. Message boxes go to handleBox, which records each
 * into boxes and picks a button from the scripted answers or the fallbacks. Other dialogs take the
 * oldest queued handler, or are rejected and their titles recorded. Every action on a window is
 * queued to the event loop, so nothing runs inside the timer call itself.
 */
#include "modal_robot.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QPushButton>

namespace kel::test {

namespace {

constexpr const char* kHandled = "kelRobotHandled";

}  // namespace

ModalRobot::ModalRobot() {
    timer_.setInterval(15);
    connect(&timer_, &QTimer::timeout, this, &ModalRobot::poll);
    timer_.start();
}

ModalRobot::~ModalRobot() { timer_.stop(); }

QStringList ModalRobot::texts() const {
    QStringList out;
    for (const auto& box : boxes) out << box.text;
    return out;
}

void ModalRobot::poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || modal->property(kHandled).toBool()) return;
    modal->setProperty(kHandled, true);
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        handleBox(box);
        return;
    }
    auto* dialog = qobject_cast<QDialog*>(modal);
    if (!dialog) return;
    if (dialogs_.empty()) {
        unexpectedDialogs << dialog->windowTitle();
        // done() is queued so it runs after poll() has returned, outside the timer's call.
        QMetaObject::invokeMethod(dialog, [dialog] { dialog->done(QDialog::Rejected); }, Qt::QueuedConnection);
        return;
    }
    auto handler = std::move(dialogs_.front());
    dialogs_.pop_front();
    QMetaObject::invokeMethod(dialog, [dialog, handler] { handler(dialog); }, Qt::QueuedConnection);
}

void ModalRobot::handleBox(QMessageBox* box) {
    SeenBox seen;
    seen.caption = box->windowTitle();
    seen.text = box->text();
    seen.icon = box->icon();
    for (QAbstractButton* b : box->buttons()) seen.buttons << b->text();
    if (onBox) onBox(box);

    QAbstractButton* target = nullptr;
    // The scripted answer is used up even when no button has that text, so a wrong text falls to
    // the defaults and does not shift later answers to the wrong box.
    if (!answers_.empty()) {
        for (QAbstractButton* b : box->buttons())
            if (b->text() == answers_.front()) target = b;
        answers_.pop_front();
    }
    // Fallback order is OK, then No, then the escape button, then the first button: a Yes/No
    // question with no script is answered No.
    if (!target) target = box->button(QMessageBox::Ok);
    if (!target) target = box->button(QMessageBox::No);
    if (!target) target = box->escapeButton();
    if (!target && !box->buttons().isEmpty()) target = box->buttons().first();
    seen.clicked = target ? target->text() : QString();
    boxes.push_back(seen);
    if (target) ClickLater(target);
}

void ClickLater(QAbstractButton* button) {
    QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
}

}  // namespace kel::test
