/*
 * Steps shared by every exporter, each working through the DataModule's request and its
 * UserInteraction. RunExportQuery opens the request's main query for streaming inside an
 * AwaitingRows scope, so the gauge shows the database as busy until the first row arrives. The
 * optional count statement only gives the gauge its expected end. OpenExportFile, WriteExportLine
 * and CloseExportFile wrap ExportFile so that each line steps the main gauge and the window keeps
 * repainting while the file is synced to disk.
 */
#include "run/export_run.h"

#include "data/data_module.h"
#include "base/encoding.h"
#include "base/errors.h"
#include "base/text.h"
#include "run/user_interaction.h"
#include "db/query.h"

namespace kel {

using namespace literals;

namespace {

// The expected number of rows, 0 when it cannot be had.
std::int64_t estimateRows(DataModule& dm, const std::string& sql) {
    // The count runs on dm.connection, while the main query is bound to dm.streamConnection()
    // below.
    if (sql.empty()) return 0;
    try {
        db::Query count(dm.connection);
        count.setSql(sql);
        count.open();
        return count.eof() ? 0 : count.field(0).asInt64();
    } catch (const DatabaseError&) {
        return 0;  // only the gauge loses its end
    } catch (const ConversionError&) {
        return 0;
    }
}

}  // namespace

AwaitingRows::AwaitingRows(UserInteraction& ui) : ui_(ui) { ui_.beginAwaitingRows(); }

AwaitingRows::~AwaitingRows() { ui_.endAwaitingRows(); }

bool RunExportQuery(DataModule& dm, bool reportEmpty, const std::string& rowEstimateSql) {
    db::Query& q = *dm.request.mainQuery;
    std::int64_t expected = 0;
    try {
        // The scope ends with the try block, both after the first row and on an exception, so
        // endAwaitingRows runs before any alert box opens.
        AwaitingRows awaiting(dm.ui);
        expected = estimateRows(dm, rowEstimateSql);
        q.bind(dm.streamConnection());
        // Returns with the first row read.
        q.openStreaming();
    } catch (const DatabaseError& e) {
        q.close();
        ShowAlert(dm.ui, "Erro ao executar SQL!\r"_w + e.what(), AlertKind::Error);
        return false;
    }
    // Set only after a successful open; it stays 0 when no estimate could be had.
    q.setExpectedRows(expected);
    // An empty result gives false whether or not the warning is shown.
    if (q.isEmpty()) {
        if (reportEmpty) ShowAlert(dm.ui, "Não existem registros para esta seleção!"_w, AlertKind::Warning);
        return false;
    }
    return true;
}

bool OpenExportFile(DataModule& dm, const std::string& path, ExportFile& file, bool askOverwrite) {
    bool ok = true;
    if (askOverwrite && FileExists(path)) {
        // Kept until the new file replaces it on close: a run that fails or
        // is killed midway leaves the earlier file as it was.
        ok = AskYesNo(dm.ui, "O Arquivo \"" + path + "\" já existe, deseja substitui-lo?"_w);
    }
    if (!ok) {
        ShowAlert(dm.ui, "Não foi possível gerar o arquivo."_w, AlertKind::Error);
        return false;
    }
    file.create(path);
    return true;
}

void WriteExportLine(DataModule& dm, const std::string& line, ExportFile& file) {
    file.writeLine(line);
    dm.ui.stepMainProgress(1);
}

void CloseExportFile(DataModule& dm, const std::string& path, ExportFile& file, bool announce) {
    // breathe is passed as the whileSyncing callback. If the close throws, the exception leaves
    // before the success box, so that box is never shown for a failed file.
    file.close([&dm] { dm.ui.breathe(); });
    if (announce) ShowAlert(dm.ui, "Arquivo Gerado com Sucesso!.\r--> " + path, AlertKind::Information);
}

void ResetMainProgress(DataModule& dm, std::int64_t maximum) { dm.ui.resetMainProgress(maximum); }

void StepMainProgress(DataModule& dm, std::int64_t amount) { dm.ui.stepMainProgress(amount); }

// Only a streamed result is adjusted: the gauge is reset to the rows actually read and then
// stepped by the same count, so it ends full. For example, 1200 estimated and 1187 read gives 1187
// of 1187.
void FinishMainProgress(DataModule& dm, const db::Query& rows) {
    if (!rows.isStreaming()) return;
    dm.ui.resetMainProgress(rows.recordCount());
    dm.ui.stepMainProgress(rows.recordCount());
}

void PrepareDayProgress(DataModule& dm, std::int64_t maximum, bool hide) {
    if (hide) dm.ui.hideDayProgress();
    else dm.ui.showDayProgress(maximum, "Processando dia: " + FormatDateText("DD/MM/YYYY", dm.request.firstDay));
}

void StepDayProgress(DataModule& dm, std::int64_t amount, const std::string& dayText, const std::string& branchText) {
    // The branch label stays empty when the branch text is blank after trimming.
    dm.ui.stepDayProgress(amount, "Processando dia: " + dayText,
                          Trim(branchText).empty() ? std::string{} : "Filial: " + branchText);
}

// Branch 5 gives 5, and 0 gives the request's codLogica.
int BranchOrHeadOffice(const DataModule& dm, int branchId) { return branchId != 0 ? branchId : dm.request.codLogica; }

std::string ErrorGuardMessage(const std::string& text, const std::exception& error) {
    // Only a ConversionError adds its what() text after a blank line; any other exception gives
    // the text unchanged.
    if (dynamic_cast<const ConversionError*>(&error) == nullptr) return text;
    return text + "\n\n" + error.what();
}

}  // namespace kel
