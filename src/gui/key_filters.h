#pragma once
// Keyboard rules of single boxes, as event filters.

#include <QObject>
#include <QPointer>

class QWidget;

namespace kel::gui {

// Only digits may be typed; any other character key is refused with a beep,
// except Backspace, Tab, Enter and Esc. Keys without a character (arrows,
// Delete) pass.
class DigitsOnlyKeyFilter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Enter (either key) moves the focus to the next box instead.
class EnterMovesFocusFilter : public QObject {
    Q_OBJECT
public:
    EnterMovesFocusFilter(QWidget* next, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> next_;
};

}  // namespace kel::gui
