#pragma once
// The commands of the command line. Each returns the process exit status.

#include <optional>
#include <string>
#include <vector>

namespace kel::cli {

enum ExitStatus : int {
    kExitWritten = 0,       // the run wrote its file(s)
    kExitNothing = 1,       // nothing to export
    kExitUsage = 2,         // usage or input errors
    kExitFailure = 3,       // database, file or other run failure
    kExitUploadFailed = 4,  // files written, upload failed
};

struct GlobalOptions {
    std::string configDir;   // UTF-8; empty: the folder PrepareSettingsFolder chooses
    bool yes = false;
    bool quiet = false;
    std::string logFile;     // UTF-8; empty: divergence lines to standard error
};

// Every option that overrides a setting for one run; unset means "as the
// window would load it".
struct ExportOptions {
    std::string layout;
    std::string from, to;
    std::optional<int> branch;
    std::optional<std::string> dest;
    std::optional<bool> prescriptionOnly;
    std::optional<bool> concludedOnly;
    std::optional<std::string> groups, labs;
    std::optional<std::string> sigla, codigo;
    std::optional<bool> newLayout;
    bool sendFtp = false;
    std::optional<std::string> imsBranches;
    std::optional<std::string> profile;
    bool dailySalesListing = false;
    std::optional<std::string> tivitCity, tivitCnpj, tivitManufacturer;
};

// Changes to a registration grid: "FILIAL=VALOR" items, applied to every
// listed row of that branch; --save then saves as the window's Salvar does.
struct RegistrationOptions {
    std::vector<std::string> codes;  // --set FILIAL=CODIGO (empty clears the code)
    std::vector<std::string> roles;  // --role FILIAL=S|N|P (IMS only)
    bool save = false;
};

// The folder of the settings files (Windows-1252, ending in "/").
std::string settingsFolder(const GlobalOptions& global);

int RunExport(const GlobalOptions& global, const ExportOptions& options);
int RunFebrafarCatchUpCommand(const GlobalOptions& global, const std::optional<std::string>& today);
int RunCheckImsRegistration(const GlobalOptions& global, int branch);
// The IMS and Close-Up registration grids: listed on standard output,
// changed and saved. Exit 0 when listed or saved, 1 when there is no row to
// save, 2 for a refused save or a wrong change, 3 for a database error.
int RunImsRegistration(const GlobalOptions& global, const RegistrationOptions& options);
int RunCloseUpRegistration(const GlobalOptions& global, const RegistrationOptions& options);
int RunEncipher(const GlobalOptions& global);
// Prints the settings folder the other commands use (created on first use).
int RunConfigPath(const GlobalOptions& global);

}  // namespace kel::cli
