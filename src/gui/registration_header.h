#pragma once
// The header panel of the registration windows: a big title, a legend of
// colour squares and a note on what inconsistent rows cost.

#include <QString>

class QColor;
class QFrame;
class QGridLayout;
class QLabel;
class QWidget;

namespace kel::gui {

// Panel1, framed.
QFrame* NewRegistrationHeader(QWidget* parent);
// Label1: bold 19 px Tahoma.
QLabel* NewRegistrationTitle(const QString& text, QWidget* parent);
// Label3: the note, lines separated by "\n".
QLabel* NewRegistrationNote(const QString& text, QWidget* parent);
// A colour square and its text in columns 0 and 1 of `row`.
void AddLegendEntry(QGridLayout* layout, int row, const QColor& colour, const QString& text, QWidget* parent);

}  // namespace kel::gui
