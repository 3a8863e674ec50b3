/*
 * UserInteraction for the Qt windows: message and question boxes, the error-log hand-off, and a
 * main and a day progress gauge with their labels. Branch and IMS actions go to callbacks in
 * actions_. Progress is kept in members and drawn by applyGauges. Pending events are pumped only
 * when gaps_ says one is due, while modal calls flush first so the gauges are up to date before a
 * box blocks. beginAwaitingRows puts the main bar into Qt's busy indicator until endAwaitingRows
 * restores its real value.
 */
#include "gui_interaction.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

#include "base/text.h"
#include "qt_text.h"

namespace kel::gui {

// Empty until something installs it, for example TFLog::InstallAsErrorLogPresenter. While empty,
// showErrorLog only flushes.
std::function<void(QWidget*, const std::vector<std::string>&)> GuiInteraction::errorLogPresenter;

namespace {

QMessageBox::Icon iconOf(AlertKind kind) {
    switch (kind) {
    case AlertKind::Warning: return QMessageBox::Warning;
    case AlertKind::Error: return QMessageBox::Critical;
    case AlertKind::Information: return QMessageBox::Information;
    // Any other kind gets no icon.
    default: return QMessageBox::NoIcon;
    }
}

// A gauge holds an int; large runs are scaled to keep the ratio.
void setGauge(QProgressBar* bar, std::int64_t position, std::int64_t maximum) {
    if (!bar) return;
    // An empty range is an empty gauge here, not Qt's busy indicator.
    if (maximum <= 0) {
        bar->setRange(0, 1);
        bar->setValue(0);
        return;
    }
    std::int64_t scale = 1;
    while (maximum / scale > 1'000'000'000) scale *= 10;
    // A negative position shows an empty bar and one past the maximum shows a full bar.
    std::int64_t clamped = std::clamp<std::int64_t>(position, 0, std::max<std::int64_t>(maximum, 0));
    bar->setRange(0, static_cast<int>(maximum / scale));
    bar->setValue(static_cast<int>(clamped / scale));
}

// The messages break lines with CR (or CR LF), as the original boxes did.
QString boxText(const std::string& text) { return toQt(ReplaceAll(ReplaceAll(text, "\r\n", "\n"), "\r", "\n")); }

}  // namespace

GuiInteraction::GuiInteraction(QWidget* parent) : parent_(parent) {}

void GuiInteraction::showMessage(const std::string& text, AlertKind kind, const std::string& caption) {
    flush();
    // The flush just before draws the gauges before the modal box blocks the window.
    QMessageBox box(iconOf(kind), toQt(caption), boxText(text), QMessageBox::Ok, parent_);
    box.exec();
    gaps_.restart();  // the box ran its own event loop
}

bool GuiInteraction::askQuestion(const std::string& text, const std::string& caption) {
    flush();
    QMessageBox box(QMessageBox::Question, toQt(caption), boxText(text), QMessageBox::Yes | QMessageBox::No, parent_);
    // The buttons are relabelled in Portuguese, and Yes is the default so that Enter answers yes.
    box.button(QMessageBox::Yes)->setText(ui("&Sim"));
    box.button(QMessageBox::No)->setText(ui("&Não"));
    box.setDefaultButton(QMessageBox::Yes);
    const bool yes = box.exec() == QMessageBox::Yes;
    gaps_.restart();
    return yes;
}

void GuiInteraction::showErrorLog(const std::vector<std::string>& lines) {
    flush();
    if (errorLogPresenter) errorLogPresenter(parent_, lines);
    gaps_.restart();
}

void GuiInteraction::resetMainProgress(std::int64_t maximum) {
    mainMaximum_ = maximum;
    mainPosition_ = 0;
    applyGauges();
    pumpIfDue();
}

void GuiInteraction::stepMainProgress(std::int64_t amount) {
    // Position stops at the maximum. Example: maximum 10, position 8, step 5 gives 10.
    mainPosition_ = std::min(mainPosition_ + amount, mainMaximum_);
    // The bar itself only changes at the next flush, so steps taken between flushes cost no
    // painting.
    pumpIfDue();
}

void GuiInteraction::showDayProgress(std::int64_t maximum, const std::string& dayLabel) {
    // Each control and callback is checked for null, so a window that lacks some of them still
    // works.
    if (controls_.setDayAreaVisible) controls_.setDayAreaVisible(true);
    dayMaximum_ = maximum;
    dayPosition_ = 0;
    if (controls_.dayLabel) controls_.dayLabel->setText(toQt(dayLabel));
    if (controls_.branchLabel) controls_.branchLabel->clear();
    if (controls_.phaseLabel) controls_.phaseLabel->clear();
    applyGauges();
    pumpIfDue();
}

void GuiInteraction::hideDayProgress() {
    if (controls_.setDayAreaVisible) controls_.setDayAreaVisible(false);
    pumpIfDue();
}

void GuiInteraction::stepDayProgress(std::int64_t amount, const std::string& dayLabel, const std::string& branchLabel) {
    dayPosition_ = std::min(dayPosition_ + amount, dayMaximum_);
    if (controls_.dayLabel) controls_.dayLabel->setText(toQt(dayLabel));
    if (controls_.branchLabel) controls_.branchLabel->setText(toQt(branchLabel));
    pumpIfDue();
}

void GuiInteraction::setPhaseText(const std::string& text) {
    if (controls_.phaseLabel) controls_.phaseLabel->setText(toQt(text));
    pumpIfDue();
}

void GuiInteraction::breathe() { pumpIfDue(); }

void GuiInteraction::openBranchSelection() {
    flush();
    if (actions_.openBranchSelection) actions_.openBranchSelection();
}

void GuiInteraction::openImsRegistration() {
    flush();
    if (actions_.openImsRegistration) actions_.openImsRegistration();
}

void GuiInteraction::enableImsRegistration(bool enable) {
    if (actions_.enableImsRegistration) actions_.enableImsRegistration(enable);
}

void GuiInteraction::waitingForDatabase() { pumpIfDue(); }

void GuiInteraction::beginAwaitingRows() {
    awaitingRows_ = true;
    if (controls_.main) {
        // Range 0..0 is Qt's busy indicator. applyGauges leaves the main bar alone while
        // awaitingRows_ is set, so steps made meanwhile do not replace the indicator.
        controls_.main->setRange(0, 0);
        controls_.main->setValue(0);
    }
    // The flush comes straight away so the busy indicator shows before the wait for rows begins.
    flush();
}

void GuiInteraction::endAwaitingRows() {
    awaitingRows_ = false;
    applyGauges();
}

void GuiInteraction::applyGauges() {
    if (!awaitingRows_) setGauge(controls_.main, mainPosition_, mainMaximum_);
    setGauge(controls_.day, dayPosition_, dayMaximum_);
}

void GuiInteraction::pumpIfDue() {
    // Between due times, calls only update members and labels. This keeps event pumping, and the
    // gauge drawing it triggers, infrequent.
    if (!gaps_.due()) return;
    flush();
}

// The gauges are drawn before processEvents so the pumped events repaint the new values. The gap
// restarts afterwards, so the next due time is counted from when these events end.
void GuiInteraction::flush() {
    gaps_.handled();
    applyGauges();
    QApplication::processEvents();
    gaps_.restart();
}

}  // namespace kel::gui
