#pragma once
// Small pieces the windows share: the original colour numbers, upper-case
// and password boxes, and sizing a fixed window without clipping its text.

#include <QColor>
#include <QSize>

#include <QIcon>
#include <QLabel>

class QLineEdit;
class QWidget;

namespace kel::gui {

// A Windows colour number (0x00BBGGRR) as a QColor: 8404992 is RGB 0,64,128.
QColor FromWindowsColor(unsigned bgr);

// Background of marked rows in the selection grids (8421631, a light red).
QColor MarkedRowColor();
// Background of the grid titles (8404992, a dark blue).
QColor GridTitleColor();

// Every character typed or set is shown and kept in upper case.
void MakeUpperCase(QLineEdit* edit);

// The box shows "*" for every character, whatever the style's own symbol.
void ShowStarsForPassword(QLineEdit* edit);

// Fixes the window at its designed client size, grown where the layout needs
// more room for the current font, so no caption is ever cut.
QSize FixWindowSize(QWidget* window, QSize designed);

// Places a top-level window in the middle of its screen.
void CenterOnScreen(QWidget* window);

// A cog wheel, drawn here so the settings button has its picture on
// desktops without an icon theme.
QIcon SettingsIcon();

// A label for texts that may be longer than its place (a branch name): what
// does not fit ends in "...", the whole text is in the hint.
class ElidedLabel : public QLabel {
public:
    using QLabel::QLabel;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace kel::gui
