#pragma once
// The window's side of a run: real message boxes, the error-log window, the
// gauges and labels of the progress area, and an event pump that repaints at
// most every 50 ms however often the core calls it, also while the database
// works on a statement.

#include <QPointer>
#include <chrono>
#include <functional>

#include "base/event_gap_meter.h"
#include "run/user_interaction.h"

class QLabel;
class QProgressBar;
class QWidget;

namespace kel::gui {

struct ProgressControls {
    QPointer<QProgressBar> main;        // oProgresso
    QPointer<QProgressBar> day;         // oProgressoAux
    QPointer<QLabel> dayLabel;          // lblProgresso
    QPointer<QLabel> branchLabel;       // lblFilial
    QPointer<QLabel> phaseLabel;        // lblDescricao
    // Shows or hides the day area (the window grows or shrinks by 35 px).
    std::function<void(bool visible)> setDayAreaVisible;
};

// The window's actions a run may call for (UserInteraction).
struct WindowActions {
    std::function<void()> openBranchSelection;   // BtnSelFilial
    std::function<void()> openImsRegistration;   // cmdIMS
    std::function<void(bool)> enableImsRegistration;
};

class GuiInteraction : public UserInteraction {
public:
    explicit GuiInteraction(QWidget* parent = nullptr);

    void setParentWidget(QWidget* parent) { parent_ = parent; }
    void setProgressControls(ProgressControls controls) { controls_ = std::move(controls); }
    void setWindowActions(WindowActions actions) { actions_ = std::move(actions); }

    void showMessage(const std::string& text, AlertKind kind, const std::string& caption) override;
    bool askQuestion(const std::string& text, const std::string& caption) override;
    void showErrorLog(const std::vector<std::string>& lines) override;

    void resetMainProgress(std::int64_t maximum) override;
    void stepMainProgress(std::int64_t amount) override;
    void showDayProgress(std::int64_t maximum, const std::string& dayLabel) override;
    void hideDayProgress() override;
    void stepDayProgress(std::int64_t amount, const std::string& dayLabel, const std::string& branchLabel) override;
    void setPhaseText(const std::string& text) override;
    void breathe() override;
    void openBranchSelection() override;
    void openImsRegistration() override;
    void enableImsRegistration(bool enable) override;
    void waitingForDatabase() override;
    // The main gauge turns into Qt's busy indicator until the first row.
    void beginAwaitingRows() override;
    void endAwaitingRows() override;

    // The longest stretch the window went without handling its events while
    // the core called it (since creation).
    std::chrono::milliseconds longestEventGap() const { return gaps_.longest(); }

    // Pushes the held gauge values to the widgets and handles pending events
    // now, whatever the time since the last pump.
    void flush();

    // How the error-log window is shown; the log window sets it (tests may too).
    static std::function<void(QWidget* parent, const std::vector<std::string>& lines)> errorLogPresenter;

private:
    void applyGauges();
    void pumpIfDue();

    QWidget* parent_;
    ProgressControls controls_;
    WindowActions actions_;
    EventGapMeter gaps_;
    bool awaitingRows_ = false;
    std::int64_t mainMaximum_ = 0;
    std::int64_t mainPosition_ = 0;
    std::int64_t dayMaximum_ = 0;
    std::int64_t dayPosition_ = 0;
};

}  // namespace kel::gui
