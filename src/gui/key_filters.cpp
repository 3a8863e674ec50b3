/*
 * Two keyboard event filters. One swallows, with a beep, any key press whose text holds a
 * non-digit, and the other turns Return and Enter into a focus move to a stored widget.
 */
#include "key_filters.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace kel::gui {

bool DigitsOnlyKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // These keys pass even though their text, when they have any, is not a digit.
        return false;
    default: break;
    }
    const QString text = key->text();
    // Keys that produce no text, such as arrows and Delete, are let through.
    if (text.isEmpty()) return false;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            QApplication::beep();
            // Returning true consumes the key, so the watched widget never receives it.
            return true;
        }
    }
    return false;
}

EnterMovesFocusFilter::EnterMovesFocusFilter(QWidget* next, QObject* parent) : QObject(parent), next_(next) {}

bool EnterMovesFocusFilter::eventFilter(QObject* watched, QEvent* event) {
    // Once the target widget is destroyed the `QPointer` reads null, and Enter is handled normally
    // again.
    if (event->type() == QEvent::KeyPress && next_) {
        int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            next_->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace kel::gui
