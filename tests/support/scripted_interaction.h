#pragma once
// A UserInteraction for tests: records every box, question and log, answers
// questions from a script (then from a default), and counts progress.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "run/user_interaction.h"

namespace kel::test {

struct RecordedMessage {
    std::string text;     // Windows-1252, as the core produced it
    AlertKind kind;
    std::string caption;
};

class ScriptedInteraction : public UserInteraction {
public:
    void showMessage(const std::string& text, AlertKind kind, const std::string& caption) override {
        messages.push_back({text, kind, caption});
    }
    bool askQuestion(const std::string& text, const std::string& caption) override {
        questions.push_back({text, AlertKind::Plain, caption});
        if (answers.empty()) return defaultAnswer;
        bool a = answers.front();
        answers.pop_front();
        return a;
    }
    void showErrorLog(const std::vector<std::string>& lines) override { errorLogs.push_back(lines); }
    void resetMainProgress(std::int64_t maximum) override {
        mainMaximum = maximum;
        mainPosition = 0;
        ++mainResets;
    }
    void stepMainProgress(std::int64_t amount) override { mainPosition += amount; }
    void showDayProgress(std::int64_t maximum, const std::string& dayLabel) override {
        dayVisible = true;
        dayMaximum = maximum;
        dayPosition = 0;
        dayLabelText = dayLabel;
        branchLabelText.clear();
    }
    void hideDayProgress() override { dayVisible = false; }
    void stepDayProgress(std::int64_t amount, const std::string& dayLabel, const std::string& branchLabel) override {
        dayPosition += amount;
        dayLabelText = dayLabel;
        branchLabelText = branchLabel;
    }
    void setPhaseText(const std::string& text) override { phaseTexts.push_back(text); }
    void breathe() override { ++breaths; }
    void waitingForDatabase() override {
        ++databaseWaits;
        if (awaitingRows) ++waitsAwaitingRows;
        if (onDatabaseWait) onDatabaseWait();
    }
    void beginAwaitingRows() override {
        awaitingRows = true;
        ++awaitingRowsBegun;
    }
    void endAwaitingRows() override {
        awaitingRows = false;
        ++awaitingRowsEnded;
    }

    // Texts of the messages in UTF-8, for readable assertions.
    std::vector<std::string> messageTexts() const;
    std::vector<std::string> questionTexts() const;

    std::vector<RecordedMessage> messages;
    std::vector<RecordedMessage> questions;
    std::vector<std::vector<std::string>> errorLogs;
    std::deque<bool> answers;
    bool defaultAnswer = false;

    std::int64_t mainMaximum = 0;
    std::int64_t mainPosition = 0;
    int mainResets = 0;
    bool dayVisible = false;
    std::int64_t dayMaximum = 0;
    std::int64_t dayPosition = 0;
    std::string dayLabelText;
    std::string branchLabelText;
    std::vector<std::string> phaseTexts;
    std::int64_t breaths = 0;
    // Calls while the database worked, how many of them fell between
    // beginAwaitingRows() and endAwaitingRows(), and what a test does on each.
    std::int64_t databaseWaits = 0;
    std::int64_t waitsAwaitingRows = 0;
    std::function<void()> onDatabaseWait;
    bool awaitingRows = false;
    int awaitingRowsBegun = 0;
    int awaitingRowsEnded = 0;
};

}  // namespace kel::test
