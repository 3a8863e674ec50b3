#pragma once
// The routines every exporter uses to run its query, create, write and close
// its files, and move the progress area of whoever started the run.

#include <cstdint>
#include <exception>
#include <string>

#include "run/export_file.h"

namespace kel {

class DataModule;
class UserInteraction;
namespace db { class Query; }

// Opens the request's main query (its SQL set by the caller). True when it
// has at least one row; an empty result shows "Não existem registros para
// esta seleção!" when asked to; a failure shows "Erro ao executar SQL!", a CR
// and the server's text, and gives false.
//
// The rows are read one by one from a second session, so an export of a
// million lines does not hold them all in memory. Their number is then
// known only at the end: `rowEstimateSql`, a cheap count, gives the
// progress gauge its expected end (Query::progressTotal).
//
// From the estimate being sent until the first row arrives the progress
// area shows that the database is working (AwaitingRows).
bool RunExportQuery(DataModule& dm, bool reportEmpty, const std::string& rowEstimateSql = {});

// For the length of a scope, a statement of the run has been sent and its
// first row is awaited: the gauge is busy instead of counting. For the main
// statement RunExportQuery does it; other long statements of a run (a
// purchases or stock statement) may wrap themselves in one.
class AwaitingRows {
public:
    explicit AwaitingRows(UserInteraction& ui);
    ~AwaitingRows();
    AwaitingRows(const AwaitingRows&) = delete;
    AwaitingRows& operator=(const AwaitingRows&) = delete;

private:
    UserInteraction& ui_;
};

// Asks before replacing an existing file when `askOverwrite` is set (No, or a
// failed deletion: "Não foi possível gerar o arquivo." and false). Then
// creates the file; a creation error throws to the caller.
bool OpenExportFile(DataModule& dm, const std::string& path, ExportFile& file, bool askOverwrite);

// Writes the line with CR LF and steps the main gauge by one.
void WriteExportLine(DataModule& dm, const std::string& line, ExportFile& file);

// Closes the file; with `announce` shows "Arquivo Gerado com Sucesso!." and
// the path.
void CloseExportFile(DataModule& dm, const std::string& path, ExportFile& file, bool announce);

void ResetMainProgress(DataModule& dm, std::int64_t maximum);
// At the end of a streamed result: the gauge's end becomes the rows
// actually read, and the gauge stands there.
void FinishMainProgress(DataModule& dm, const db::Query& rows);
void StepMainProgress(DataModule& dm, std::int64_t amount);
// Shows the day area with "Processando dia: " and the request's first day, or hides it.
void PrepareDayProgress(DataModule& dm, std::int64_t maximum, bool hide);
void StepDayProgress(DataModule& dm, std::int64_t amount, const std::string& dayText, const std::string& branchText);

// The branch id, or the head office's logical code for 0.
int BranchOrHeadOffice(const DataModule& dm, int branchId);

// The box of a run's error guard: its text, and below it the value that could
// not be read when an ERP value ended the run, so that the row can be found
// and mended (other errors say nothing a user could act on).
std::string ErrorGuardMessage(const std::string& text, const std::exception& error);

}  // namespace kel
