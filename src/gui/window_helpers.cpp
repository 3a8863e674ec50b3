/*
 * Helpers the windows share: conversion of packed colour numbers, upper-case and password line
 * edits, fixed window sizing and centring, a painted cog icon, and a label that elides text it
 * cannot fit. Upper-case input follows two routes. A validator rewrites what the user types, and a
 * textChanged hook rewrites text set from code while keeping the cursor where it was.
 */
#include "window_helpers.h"

#include <QGuiApplication>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QValidator>
#include <QWidget>

namespace kel::gui {

namespace {

// Converts while the user types; the text a program sets goes through
// MakeUpperCase's textChanged hook instead.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        input = input.toUpper();
        // The validator never refuses a keystroke; it only rewrites the input and reports it as
        // Acceptable.
        return Acceptable;
    }
};

}  // namespace

// The low byte is red, the next byte green and the third byte blue. For example, 0x00332211 gives
// red 0x11, green 0x22 and blue 0x33.
QColor FromWindowsColor(unsigned bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

QColor MarkedRowColor() { return FromWindowsColor(8421631); }

QColor GridTitleColor() { return FromWindowsColor(8404992); }

void MakeUpperCase(QLineEdit* edit) {
    edit->setValidator(new UpperCaseValidator(edit));
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& text) {
        QString upper = text.toUpper();
        // Comparing before setText ends the recursion. setText fires textChanged again, but by
        // then the text is already upper case, so nothing more happens.
        if (upper != text) {
            // setText moves the cursor to the end, so the position is saved first and restored
            // afterwards.
            int pos = edit->cursorPosition();
            edit->setText(upper);
            edit->setCursorPosition(pos);
        }
    });
}

void ShowStarsForPassword(QLineEdit* edit) {
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
}

QSize FixWindowSize(QWidget* window, QSize designed) {
    // Activating the layout first makes minimumSizeHint reflect the current widgets and font.
    if (window->layout()) window->layout()->activate();
    // Each dimension takes the larger of the two values. A design of 400x300 with a hint of
    // 420x280 gives 420x300.
    QSize size = designed.expandedTo(window->minimumSizeHint());
    window->setFixedSize(size);
    return size;
}

void CenterOnScreen(QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    // With no screen at all, the window stays where it is.
    if (!screen) return;
    QRect area = screen->availableGeometry();
    // expandedTo keeps at least the client size, in case the frame size is still smaller before
    // the window is shown.
    QSize frame = window->frameSize().expandedTo(window->size());
    window->move(area.center() - QPoint(frame.width() / 2, frame.height() / 2));
}

QIcon SettingsIcon() {
    QIcon icon;
    for (int size : {16, 24, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // Drawing around the pixmap centre lets each tooth rotate about the middle of the wheel.
        painter.translate(size / 2.0, size / 2.0);
        const double outer = size * 0.48, body = size * 0.36, hole = size * 0.15;
        QPainterPath wheel;
        wheel.addEllipse(QPointF(0, 0), body, body);
        for (int tooth = 0; tooth < 8; ++tooth) {
            QPainterPath t;
            // Each tooth is a bar 0.18 of the size wide. It runs from the outer radius to 1 px
            // inside the body, so the teeth overlap the body and the union has no seam.
            t.addRect(QRectF(-size * 0.09, -outer, size * 0.18, outer - body + 1));
            // Eight teeth, 45 degrees apart.
            wheel = wheel.united(QTransform().rotate(tooth * 45.0).map(t));
        }
        QPainterPath centre;
        centre.addEllipse(QPointF(0, 0), hole, hole);
        // Subtracting the centre disc leaves a hole in the wheel.
        painter.fillPath(wheel.subtracted(centre), QColor(96, 96, 96));
        // Ending the painter finishes all drawing before the icon receives the pixmap.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// A minimum width of zero lets layouts shrink the label below its text's width, while the height
// stays what QLabel asks for.
QSize ElidedLabel::minimumSizeHint() const { return QSize(0, QLabel::minimumSizeHint().height()); }

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QRect area = contentsRect();
    // Text that fits is drawn whole; longer text is cut at the contents width and ends in an
    // ellipsis.
    QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(area, static_cast<int>(alignment()), shown);
    // The tooltip holds the full text only while the text is elided. It is cleared again once the
    // text fits.
    setToolTip(shown == text() ? QString() : text());
}

}  // namespace kel::gui
