/*
 * Sends the Close-Up export for each whole week not yet sent, only when the Close-Up layout and
 * FEBRAFAR sending are both on. Starting at the saved last send date, each seven-day week that
 * ends by yesterday is put into the request through fillRequest, exported with sending, cleared
 * through clearRequest, and the send date moves on seven days and is saved. The first failed week
 * stops the loop and keeps its status. The request's first and last days are restored after every
 * week.
 */
#include "app/febrafar_catchup.h"

#include "app/data_module.h"
#include "layouts/closeup/closeup_export.h"
#include "settings/settings_files.h"

namespace kel {

CatchUpOutcome RunFebrafarCatchUp(DataModule& dm, bool closeUpLayout, bool sendToFebrafar, const DateTime& today,
                                  const std::function<void(const DateTime&, const DateTime&)>& fillRequest,
                                  const std::function<void()>& clearRequest) {
    CatchUpOutcome outcome;
    outcome.modeOn = closeUpLayout && sendToFebrafar;
    if (!outcome.modeOn) return outcome;
    const DateTime yesterday = today.date().addDays(-1);
    DateTime week = LoadLastSendDate(dm.appFolder(), today.date()).date();
    // Example: today is day 10, so yesterday is day 9; the week from day 1 ends on day 7 and is
    // sent, and the next, ending on day 14, waits.
    while (week.addDays(6) <= yesterday) {
        const DateTime keepFirst = dm.request.firstDay, keepLast = dm.request.lastDay;
        fillRequest(week, week.addDays(6));
        ExportStatus status = ExportStatus::Failed;
        bool ok = false;
        try {
            ok = ExportCloseUp(dm, sendToFebrafar, &status);
        } catch (...) {
            // The request is cleared even when the export throws, and the exception then goes on
            // to the caller.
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
        // Saved after every week sent, so a failure later in the loop does not send the earlier
        // weeks again.
        SaveLastSendDate(dm.appFolder(), week);
        ++outcome.weeksSent;
        dm.request.firstDay = keepFirst;
        dm.request.lastDay = keepLast;
    }
    return outcome;
}

}  // namespace kel
