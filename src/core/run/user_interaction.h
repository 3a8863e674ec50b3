#pragma once
// What a run needs from whoever started it: message boxes, questions, the
// error-log window, the progress area and a chance to keep the window alive.
// The window, the command line and the tests each implement it; the core
// never sees a widget.

#include <cstdint>
#include <string>
#include <vector>

namespace kel {

enum class AlertKind : int { Warning = 0, Error = 1, Information = 2, Plain = 3 };

class UserInteraction {
public:
    virtual ~UserInteraction() = default;

    // A modal box with an OK button. `caption` is final (ShowAlert chose the
    // default); Plain boxes carry no icon.
    virtual void showMessage(const std::string& text, AlertKind kind, const std::string& caption) = 0;
    // Question icon, Yes and No buttons; true on Yes.
    virtual bool askQuestion(const std::string& text, const std::string& caption) = 0;
    // The error-log window with the divergence lines of a run (never empty).
    virtual void showErrorLog(const std::vector<std::string>& lines) = 0;

    // Main gauge: rows or lines of the current run. Called once per row, so
    // an implementation must be cheap and throttle its own repaint.
    virtual void resetMainProgress(std::int64_t maximum) = 0;
    virtual void stepMainProgress(std::int64_t amount) = 0;
    // Day progress area (IMS and Genexis runs). Labels arrive composed.
    virtual void showDayProgress(std::int64_t maximum, const std::string& dayLabel) = 0;
    virtual void hideDayProgress() = 0;
    virtual void stepDayProgress(std::int64_t amount, const std::string& dayLabel,
                                 const std::string& branchLabel) = 0;
    // Free text of the running phase ("Gerando Arquivos de Compras...").
    virtual void setPhaseText(const std::string& text) = 0;

    // Let the window repaint and handle pending input. Cheap to call often;
    // the core never sleeps instead.
    virtual void breathe() = 0;

    // Window actions an IMS run hands over to when it cannot go on: the
    // branch selection (nothing marked) and the IMS registration (no
    // standard store); and the registration button, which stays disabled
    // while the run uses the branches. Nothing happens where there is no
    // window.
    virtual void openBranchSelection() {}
    virtual void openImsRegistration() {}
    virtual void enableImsRegistration(bool /*enable*/) {}
    // Called every few milliseconds for as long as the database works on a
    // statement of this program, however long that is: the window must keep
    // handling its events meanwhile.
    virtual void waitingForDatabase() { breathe(); }
    // From a run's main statement being sent until its first row arrives
    // (minutes on a large chain, since a grouped and ordered statement sends
    // nothing before it has finished): the gauge shows it is busy instead of
    // a count, the command line the time waited. The count comes back at the
    // next resetMainProgress() after the end.
    virtual void beginAwaitingRows() {}
    virtual void endAwaitingRows() {}
};

// A modal box; an empty caption takes the kind's default ("Atenção", "Erro",
// "Informação", none for other kinds).
void ShowAlert(UserInteraction& ui, const std::string& text, AlertKind kind, const std::string& caption = {});
// A Yes/No question; an empty caption becomes "Confirma".
bool AskYesNo(UserInteraction& ui, const std::string& text, const std::string& caption = {});

// The caption that ShowAlert gives a kind when none is passed.
std::string DefaultAlertCaption(AlertKind kind);

}  // namespace kel
