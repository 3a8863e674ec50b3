#pragma once
// The data module: the one connection to the ERP database, every query the
// rest of the program shares, and the values read at start (AppFolder, the
// head-office branch codes) that the export request carries.

#include <string>

#include "run/export_request.h"
#include "db/connection.h"
#include "db/query.h"
#include "settings/settings_files.h"

namespace kel {

class UserInteraction;

class DataModule {
public:
    // `appFolder`: where the settings files are (ends in "/").
    DataModule(std::string appFolder, UserInteraction& ui);
    ~DataModule();
    DataModule(const DataModule&) = delete;
    DataModule& operator=(const DataModule&) = delete;

    // Creation: connects, then opens the branch, group and laboratory lists.
    // False when the connection failed or the lists could not be opened
    // (the connection error was shown); the program is then to end.
    bool create();

    // Reads sistema_kel.ini and opens the connection; on failure shows the
    // connection error box and returns false. AppFolder and the head-office
    // codes are set before the connection is tried.
    bool connectDatabase();
    void openStartLists();

    // oQueryEndereco := the prescriber address of that id (open, maybe empty).
    void openPrescriberAddress(int enderecosId);

    // A second session on the same database for the exports' main result,
    // read row by row while the lookups of each row use the first one.
    // Opened on first use; throws DatabaseError when it cannot connect.
    db::Connection& streamConnection();

    // Before an unattended run: both sessions are checked and those the
    // server dropped while the program sat idle are opened again. False,
    // after the connection error box, when the server cannot be reached;
    // the next call tries again.
    bool reopenDroppedSessions();

    const std::string& appFolder() const { return request.appFolder; }
    const SystemSettings& systemSettings() const { return system_; }
    const std::string& cipherKey() const { return system_.cipherKey; }
    // The connection error text shown by the last failed connectDatabase().
    const std::string& lastError() const { return lastError_; }
    // The client's or server's own text behind it (for the command line).
    const std::string& lastServerError() const { return lastServerError_; }

    ExportRequest request;
    UserInteraction& ui;

    db::Connection connection;
    db::Query oFilial;
    db::Query oGrupo;
    db::Query oLaboratorio;
    db::Query oConsulta;
    db::Query oConsultaAux;
    db::Query oQueryEndereco;
    db::Query oCompras;
    db::Query oListaProdutos;
    db::Query oConsultaLista;
    db::Query oTemp;
    db::Query oTemp2;
    db::Query QFilial;
    db::Query QCodigoIMS;

private:
    std::string connectionErrorText() const;

    SystemSettings system_;
    db::Connection stream_;
    std::string lastError_;
    std::string lastServerError_;
};

}  // namespace kel
