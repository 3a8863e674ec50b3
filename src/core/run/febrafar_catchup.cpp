/*
 * Exports and sends the Close-Up file for each week that has fallen due since the stored last send
 * date, one week at a time. Each run borrows dm.request through the caller's fill and clear
 * callbacks, and the request's first and last day are restored afterwards on both success and
 * failure. The stored date moves on seven days only after a week succeeds. A failed week therefore
 * stops the loop and is tried again at the next check, and an exception clears the request before
 * it propagates.
 */
#include "run/febrafar_catchup.h"

#include "data/data_module.h"
#include "layouts/closeup/closeup_export.h"
#include "settings/settings_files.h"

namespace kel {

namespace {

// A week starting on the 1st ends on the 7th and counts as ended only when the 7th is yesterday or
// earlier, so from the 8th on.
bool WeekHasEnded(const DateTime& firstDay, const DateTime& today) {
    return firstDay.addDays(6) <= today.date().addDays(-1);
}

}  // namespace

bool FebrafarWeekPending(const std::string& appFolder, const DateTime& today) {
    return WeekHasEnded(LoadLastSendDate(appFolder, today.date()).date(), today);
}

CatchUpOutcome RunFebrafarCatchUp(DataModule& dm, bool closeUpLayout, bool sendToFebrafar, const DateTime& today,
                                  const std::function<void(const DateTime&, const DateTime&)>& fillRequest,
                                  const std::function<void()>& clearRequest) {
    CatchUpOutcome outcome;
    outcome.modeOn = closeUpLayout && sendToFebrafar;
    if (!outcome.modeOn) return outcome;
    DateTime week = LoadLastSendDate(dm.appFolder(), today.date()).date();
    while (WeekHasEnded(week, today)) {
        const DateTime keepFirst = dm.request.firstDay, keepLast = dm.request.lastDay;
        fillRequest(week, week.addDays(6));
        ExportStatus status = ExportStatus::Failed;
        bool ok = false;
        try {
            ok = ExportCloseUp(dm, sendToFebrafar, &status);
        } catch (...) {
            clearRequest();
            throw;
        }
        clearRequest();
        if (!ok) {
            outcome.stoppedOnFailure = true;
            outcome.lastStatus = status;
            dm.request.firstDay = keepFirst;
            dm.request.lastDay = keepLast;
            break;
        }
        week = week.addDays(7);
        SaveLastSendDate(dm.appFolder(), week);
        ++outcome.weeksSent;
        dm.request.firstDay = keepFirst;
        dm.request.lastDay = keepLast;
    }
    return outcome;
}

}  // namespace kel
