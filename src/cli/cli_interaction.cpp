/*
 * Turns a run's boxes, questions and progress calls into lines on standard error. Each progress
 * method updates shared state (main maximum and position, day and branch labels, phase, the
 * awaiting flag) and calls drawProgress, which rewrites one line in place at most every 100 ms
 * unless forced. showMessage, askQuestion, info and error erase that line before printing, so text
 * never mixes with the bar. Box, question and divergence calls mark a handled event on the gap
 * meter, progress calls a turn. In quiet mode non-error text is kept in heldBack_, and finish
 * prints it only for a failing status with no error shown.
 */
#include "cli_interaction.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "base/encoding.h"
#include "base/text.h"

namespace kel::cli {

namespace {

// Boxes break lines with CR; the terminal wants LF.
std::string terminalText(const std::string& cp1252) {
    // CR LF is replaced before lone CR, so "a\r\nb" becomes one LF and not two; the result is
    // converted from Windows-1252 to UTF-8.
    return cp1252ToUtf8(ReplaceAll(ReplaceAll(cp1252, "\r\n", "\n"), "\r", "\n"));
}

}  // namespace

CliInteraction::CliInteraction(bool answerYes, bool quiet)
    : yes_(answerYes), quiet_(quiet), terminal_(!quiet && ::isatty(STDERR_FILENO) == 1) {
    const char* report = std::getenv("KEL_EVENT_GAP_REPORT");
    // Only the exact value "1" turns the report on; an unset variable or any other value leaves it
    // off.
    reportGaps_ = report && std::string(report) == "1";
}

CliInteraction::~CliInteraction() {
    // The bar is erased first so the report lines start at column 0.
    clearProgressLine();
    if (reportGaps_) {
        gaps_.handled();
        std::cerr << "Maior intervalo sem atender eventos: " << gaps_.longest().count() << " ms" << std::endl;
        std::cerr << "Terminado em: " << gaps_.longestEndedAt().count() << " ms" << std::endl;
    }
}

void CliInteraction::showMessage(const std::string& text, AlertKind kind, const std::string& caption) {
    gaps_.handled();  // a box of the window runs its own event loop
    std::string line = caption.empty() ? terminalText(text) : terminalText(caption) + ": " + terminalText(text);
    // Quiet keeps only the latest non-error line, replacing any line held before.
    if (quiet_ && kind != AlertKind::Error) {
        heldBack_ = std::move(line);
        return;
    }
    // An error shown here stops finish from printing a held-back line later.
    if (kind == AlertKind::Error) errorPrinted_ = true;
    clearProgressLine();
    std::cerr << line << std::endl;
}

bool CliInteraction::askQuestion(const std::string& text, const std::string& caption) {
    gaps_.handled();
    if (!quiet_) {
        clearProgressLine();
        // Nothing is read from standard input: the answer printed and returned is "Sim" with --yes
        // and "Não" otherwise.
        std::cerr << terminalText(caption) << ": " << terminalText(text) << " " << (yes_ ? "Sim" : "Não")
                  << (yes_ ? " (--yes)" : " (use --yes para responder Sim)") << std::endl;
    }
    return yes_;
}

void CliInteraction::showErrorLog(const std::vector<std::string>& lines) {
    gaps_.handled();
    // Divergence lines are only collected, in order, for the caller to read through divergences();
    // nothing is printed here.
    divergences_.insert(divergences_.end(), lines.begin(), lines.end());
}

void CliInteraction::info(const std::string& textCp1252) {
    if (quiet_) {
        // Same holding rule as showMessage: the latest informational line replaces the one held
        // before.
        heldBack_ = terminalText(textCp1252);
        return;
    }
    clearProgressLine();
    std::cerr << terminalText(textCp1252) << std::endl;
}

void CliInteraction::error(const std::string& textCp1252) {
    // Errors print even in quiet mode, and they mark the run so finish adds nothing.
    errorPrinted_ = true;
    clearProgressLine();
    std::cerr << terminalText(textCp1252) << std::endl;
}

int CliInteraction::finish(int status) {
    // Example: a quiet run that holds only an informational line and ends with status 1 prints
    // that line, so the reason shows; status 0 never prints it.
    if (status != 0 && quiet_ && !errorPrinted_ && !heldBack_.empty()) {
        std::cerr << heldBack_ << std::endl;
        heldBack_.clear();
    }
    return status;
}

void CliInteraction::waitingForDatabase() {
    gaps_.turn();
    // Redraws only while rows are awaited, and the draw is throttled, so the seconds counter
    // advances without flooding the terminal.
    if (awaitingRows_) drawProgress(false);
}

void CliInteraction::beginAwaitingRows() {
    gaps_.turn();
    awaitingRows_ = true;
    awaitingSince_ = std::chrono::steady_clock::now();
    // Forced, so the waiting line shows at once instead of waiting up to 100 ms.
    drawProgress(true);
}

void CliInteraction::endAwaitingRows() {
    gaps_.turn();
    // No redraw here; the next progress call draws the bar again.
    awaitingRows_ = false;
}

void CliInteraction::resetMainProgress(std::int64_t maximum) {
    gaps_.turn();
    mainMaximum_ = maximum;
    mainPosition_ = 0;
    drawProgress(true);
}

void CliInteraction::stepMainProgress(std::int64_t amount) {
    gaps_.turn();
    // Position is clamped to the maximum: with maximum 10 and position 9, a step of 5 gives 10, so
    // the bar never passes 100%.
    mainPosition_ = std::min(mainPosition_ + amount, mainMaximum_);
    drawProgress(false);
}

void CliInteraction::showDayProgress(std::int64_t, const std::string& dayLabel) {
    gaps_.turn();
    dayLabel_ = dayLabel;
    // A new day drops the previous branch label so a stale branch is not shown beside it.
    branchLabel_.clear();
    drawProgress(true);
}

void CliInteraction::hideDayProgress() {
    gaps_.turn();
    dayLabel_.clear();
    branchLabel_.clear();
}

void CliInteraction::stepDayProgress(std::int64_t, const std::string& dayLabel, const std::string& branchLabel) {
    gaps_.turn();
    dayLabel_ = dayLabel;
    branchLabel_ = branchLabel;
    drawProgress(false);
}

void CliInteraction::setPhaseText(const std::string& text) {
    gaps_.turn();
    phase_ = text;
    drawProgress(false);
}

void CliInteraction::drawProgress(bool force) {
    if (!terminal_) return;
    auto now = std::chrono::steady_clock::now();
    // A call that is not forced and comes within 100 ms of the last draw is skipped.
    if (!force && now - lastDraw_ < std::chrono::milliseconds(100)) return;
    lastDraw_ = now;
    const int width = 30;
    std::string line;
    if (awaitingRows_) {
        const auto waited = std::chrono::duration_cast<std::chrono::seconds>(now - awaitingSince_).count();
        line = "[" + std::string(width, '.') + "] " + "Aguardando o banco de dados: " + std::to_string(waited) + " s";
    } else {
        // Example: position 25 of 200 gives 25*30/200 = 3 hashes and 25*100/200 = 12% by integer
        // division; a maximum of 0 shows an empty bar at 0%.
        int filled = mainMaximum_ > 0 ? static_cast<int>(mainPosition_ * width / mainMaximum_) : 0;
        int percent = mainMaximum_ > 0 ? static_cast<int>(mainPosition_ * 100 / mainMaximum_) : 0;
        line = "[" + std::string(filled, '#') + std::string(width - filled, ' ') + "] " + std::to_string(percent) +
               "% " + std::to_string(mainPosition_) + "/" + std::to_string(mainMaximum_);
    }
    // Phase, day and branch labels are appended in that order, two spaces apart, skipping empty
    // ones.
    for (const std::string* label : {&phase_, &dayLabel_, &branchLabel_})
        if (!label->empty()) line += "  " + terminalText(*label);
    // The limit counts bytes of the UTF-8 line, not characters.
    if (line.size() > 110) line.resize(110);
    // CR returns to column 0 and ESC[K erases the rest, so a shorter line leaves nothing of the
    // longer one before it; no newline is written.
    std::cerr << "\r\x1b[K" << line << std::flush;
    progressShown_ = true;
}

void CliInteraction::clearProgressLine() {
    // Erases only when a bar was drawn, so output that never had a bar gets no escape codes.
    if (!progressShown_) return;
    std::cerr << "\r\x1b[K" << std::flush;
    progressShown_ = false;
}

}  // namespace kel::cli
