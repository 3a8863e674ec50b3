#pragma once
// The automatic FEBRAFAR mode's check: every complete week (seven days from
// close/data_ult_envio) that ended before today is exported as Close-Up and
// uploaded, one after the other; the stored date moves on only after a week
// was sent, so a failed week is tried again at the next check.

#include <functional>
#include <string>

#include "base/date_time.h"
#include "run/export_dispatch.h"

namespace kel {

class DataModule;

struct CatchUpOutcome {
    bool modeOn = false;      // Close-Up layout with sending to FEBRAFAR on
    int weeksSent = 0;
    bool stoppedOnFailure = false;
    ExportStatus lastStatus = ExportStatus::Written;  // of the week that stopped the loop
};

// Whether the week starting at close/data_ult_envio has ended before
// `today`, so that a check has something to send.
bool FebrafarWeekPending(const std::string& appFolder, const DateTime& today);

// `fillRequest(first, last)` fills dm.request for a Close-Up run of those
// days as the window does with both date pickers set to them; `clearRequest`
// undoes it after the run (closing steps of a run). The caller has prepared
// the destination folder.
CatchUpOutcome RunFebrafarCatchUp(DataModule& dm, bool closeUpLayout, bool sendToFebrafar, const DateTime& today,
                                  const std::function<void(const DateTime& first, const DateTime& last)>& fillRequest,
                                  const std::function<void()>& clearRequest);

}  // namespace kel
