#pragma once
// Starting the program with the desktop session: an XDG autostart entry named
// after the value the program always used (IniciarExportFinanc).

#include <string>

namespace kel {

// UserConfigHome() + autostart/IniciarExportFinanc.desktop
std::string AutostartEntryPath();

// Writes the entry pointing at the running executable (and its settings
// folder when one was given on the command line). Throws std::runtime_error
// when it cannot be written.
void EnableAutostart(const std::string& configDirArgument = {});

// Removes the entry; a missing entry or a failure is no error.
void DisableAutostart();

}  // namespace kel
