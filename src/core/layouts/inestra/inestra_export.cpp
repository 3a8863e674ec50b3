/*
 * Builds the Inestra file: runs the branch's sales statement in prescriber order, then writes one
 * fixed-width line per row, with the prescriber's state from PrescriberStates and a running line
 * number. InestraLineBuilder looks up its column indexes once from the open query, so it is made
 * after the query runs and before the loop. The status starts as Failed and each exit path sets
 * its own value. Once CloseExportFile has put the file under its final name, an exception deletes
 * that file again.
 */
#include "layouts/inestra/inestra_export.h"

#include "data/data_module.h"
#include "base/date_time.h"
#include "base/encoding.h"
#include "run/export_run.h"
#include "base/text.h"
#include "run/user_interaction.h"
#include "db/query.h"
#include "extract/prescriber_states.h"
#include "extract/sales_query.h"
#include "layouts/shared/fixed_width.h"
#include "settings/settings_files.h"

namespace kel {

using namespace literals;

const char* const kInestraOrderBy = "Order by medico_id, numlanc, produto_id";

InestraLineBuilder::InestraLineBuilder(const db::Query& row)
    : cgcFilial_(row.columnIndex("cgc_filial")),
      dataHora_(row.columnIndex("data_hora")),
      numReceita_(row.columnIndex("num_receita")),
      usuarioId_(row.columnIndex("usuario_id")),
      dtreceita_(row.columnIndex("dtreceita")),
      crm_(row.columnIndex("crm")),
      barras_(row.columnIndex("barras")),
      quantiUni_(row.columnIndex("quanti_uni")) {}

std::string InestraLineBuilder::line(const db::Query& row, std::string_view state, std::int64_t lineNumber) const {
    std::string scratch;
    std::string line;
    line.reserve(138);
    line += "01";
    // Only the CGC's digits are kept, right-aligned with blanks in 14 positions; a longer one
    // keeps its last 14 digits.
    AppendFilled(line, KeepDigits(row.field(cgcFilial_).text(scratch)), ' ', true, 14);
    line += FormatDateText("dd/mm/yyyy", row.field(dataHora_).asDateTime());
    AppendZeros(line, row.field(numReceita_).text(scratch), 12);
    AppendZeros(line, row.field(usuarioId_).text(scratch), 6);
    line += FormatDateText("dd/mm/yyyy", row.field(dtreceita_).asDateTime());
    AppendZeros(line, row.field(crm_).text(scratch), 10);
    line += '1';
    // The state is not padded, so an empty or one-letter state shortens the line and moves every
    // later field left.
    AppendRecordText(line, FirstChars(state, 2));
    // Cut to its first 13 characters before padding, because AppendZeros alone would keep the last
    // 13 of a longer code.
    AppendZeros(line, FirstChars(row.field(barras_).text(scratch), 13), 13);
    AppendZeros(line, FirstChars(row.field(quantiUni_).text(scratch), 4), 4);
    line += "00";
    line.append(44, ' ');
    AppendZeros(line, std::to_string(lineNumber), 6);
    return line;
}

bool ExportInestra(DataModule& dm, ExportStatus* status) {
    auto report = [status](ExportStatus s) {
        if (status) *status = s;
    };
    // Set first, so a return or exception that reports nothing else leaves Failed.
    report(ExportStatus::Failed);
    const ExportRequest& r = dm.request;
    db::Query& q = *r.mainQuery;
    q.close();
    q.clearSql();
    q.addLine(BuildSalesQueryForBranch(r, r.selectedBranch, false, false));
    q.addLine(kInestraOrderBy);
    // A false result with the query still open is reported as no data; a closed query is reported
    // as a failure.
    if (!RunExportQuery(dm, true, SalesRowEstimate(r, {}, r.selectedBranch, false))) {
        report(q.isOpen() ? ExportStatus::NoData : ExportStatus::Failed);
        return false;
    }

    std::string name;
    // The file name comes from the settings, with inestra.txt when the key is absent.
    AccessConfigImport(dm.appFolder(), "inestra", "file", "inestra.txt", name, false);
    const std::string path = r.destFolder + name;
    ExportFile file;
    bool published = false;
    // Nothing has been written yet, so only the query is closed and no file is deleted.
    if (!OpenExportFile(dm, path, file, true)) {
        q.close();
        report(ExportStatus::Declined);
        return false;
    }
    try {
        q.first();
        ResetMainProgress(dm, q.progressTotal());
        // Built after first() so the indexes come from the open result.
        InestraLineBuilder lines(q);
        PrescriberStates states(dm);
        const int enderecosCol = q.columnIndex("enderecos_id");
        const int medUfCol = q.columnIndex("med_uf");
        std::int64_t lineNumber = 1;
        for (; !q.eof(); q.next()) {
            std::string line = lines.line(q, states.stateOf(q, enderecosCol, medUfCol), lineNumber);
            ++lineNumber;
            // Accents are removed from the finished line, after every field has been padded.
            StripAccentsInPlace(line);
            WriteExportLine(dm, line, file);
        }
        FinishMainProgress(dm, q);
        CloseExportFile(dm, path, file, true);
        // Set only after the close returns, so a throw inside the close never deletes the file.
        published = true;

        // The key exists in the settings after every run.
        AccessConfigImport(dm.appFolder(), "inestra", "file", "inestra.txt", name, false);
        std::string unused;
        // The name read back is stored again under the same key.
        AccessConfigImport(dm.appFolder(), "inestra", "file", name, unused, true);
        report(ExportStatus::Written);
        return true;
    } catch (const std::exception& e) {
        q.close();
        // The open file is dropped here, before any delete of the published one.
        file.abandon();
        // Only a file this run put under the final name goes; before that the
        // name still holds the earlier run's file.
        if (published) DeleteFileIfExists(path);
        ShowAlert(dm.ui, ErrorGuardMessage("Erro ao gerar arquivo Inestra.", e), AlertKind::Error, "Erro");
        report(ExportStatus::Failed);
        return false;
    }
}

}  // namespace kel
