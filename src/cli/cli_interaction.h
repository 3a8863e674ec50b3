#pragma once
// The terminal's side of a run: every box and question becomes a line on
// standard error ("Caption: text", UTF-8), questions are answered by --yes or
// declined, never read from the keyboard, and the progress is one line that
// redraws itself when standard error is a terminal; while the first row of
// a run's statement is awaited, that line counts the seconds waited. Quiet
// prints errors only, and the reason of a failure that had none (see
// finish()).
//
// With KEL_EVENT_GAP_REPORT=1 in the environment, the longest stretch the
// window would have gone without handling its events is printed at the end
// (the benchmark reads it).

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "base/event_gap_meter.h"
#include "run/user_interaction.h"

namespace kel::cli {

class CliInteraction : public UserInteraction {
public:
    CliInteraction(bool answerYes, bool quiet);
    ~CliInteraction() override;

    void showMessage(const std::string& text, AlertKind kind, const std::string& caption) override;
    bool askQuestion(const std::string& text, const std::string& caption) override;
    void showErrorLog(const std::vector<std::string>& lines) override;

    void resetMainProgress(std::int64_t maximum) override;
    void stepMainProgress(std::int64_t amount) override;
    void showDayProgress(std::int64_t maximum, const std::string& dayLabel) override;
    void hideDayProgress() override;
    void stepDayProgress(std::int64_t amount, const std::string& dayLabel, const std::string& branchLabel) override;
    void setPhaseText(const std::string& text) override;
    void breathe() override { gaps_.turn(); }
    void waitingForDatabase() override;
    void beginAwaitingRows() override;
    void endAwaitingRows() override;

    // Divergence lines the run handed over, in order.
    const std::vector<std::string>& divergences() const { return divergences_; }
    // Plain informational line (not a box), unless quiet.
    void info(const std::string& textCp1252);
    // An error line, always.
    void error(const std::string& textCp1252);

    // The end of a command with its exit status. Quiet holds back boxes and
    // informational lines; a command that fails without having printed an
    // error prints the last of them then, so no failure goes unexplained.
    int finish(int status);

private:
    void drawProgress(bool force);
    void clearProgressLine();

    bool yes_;
    bool quiet_;
    bool terminal_;
    bool progressShown_ = false;
    std::int64_t mainMaximum_ = 0, mainPosition_ = 0;
    std::string dayLabel_, branchLabel_, phase_;
    std::chrono::steady_clock::time_point lastDraw_{};
    bool awaitingRows_ = false;
    std::chrono::steady_clock::time_point awaitingSince_{};
    EventGapMeter gaps_;
    bool reportGaps_ = false;
    std::vector<std::string> divergences_;
    std::string heldBack_;  // the last line quiet kept to itself
    bool errorPrinted_ = false;
};

}  // namespace kel::cli
