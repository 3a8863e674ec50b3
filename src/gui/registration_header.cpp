/*
 * Factories for the pieces of the registration windows' header: a framed panel, a bold title
 * label, a note label, and legend rows that put a colour square and its text side by side in a
 * grid. Each factory sets a fixed object name, and the given parent owns every widget it makes.
 */
#include "registration_header.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>

#include "registration_grid.h"

namespace kel::gui {

QFrame* NewRegistrationHeader(QWidget* parent) {
    auto* panel = new QFrame(parent);
    panel->setObjectName("Panel1");
    panel->setFrameShape(QFrame::StyledPanel);
    return panel;
}

QLabel* NewRegistrationTitle(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName("Label1");
    QFont title(QStringLiteral("Tahoma"));
    title.setPixelSize(19);
    title.setBold(true);
    label->setFont(title);
    return label;
}

QLabel* NewRegistrationNote(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName("Label3");
    return label;
}

void AddLegendEntry(QGridLayout* layout, int row, const QColor& colour, const QString& text, QWidget* parent) {
    layout->addWidget(NewLegendSquare(colour, parent), row, 0);
    layout->addWidget(new QLabel(text, parent), row, 1);
}

}  // namespace kel::gui
