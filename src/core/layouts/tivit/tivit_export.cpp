/*
 * Assembles the Tivit sales statement and writes its result as one file: a header, then per
 * manufacturer an identification line followed by its sale lines, then a trailer. ExportTivit
 * loads the shared main query with BuildTivitQuery and runs it with TivitRowEstimate as the gauge
 * estimate. It walks the rows in manufacturer order, with TivitRowCheck deciding which rows become
 * lines and TivitSaleBuilder formatting them. The outcome goes to the return value and, when
 * given, to the caller's status. The divergence report is shown only after the file is published.
 */
#include "layouts/tivit/tivit_export.h"

#include "data/data_module.h"
#include "base/date_time.h"
#include "base/encoding.h"
#include "run/export_run.h"
#include "base/text.h"
#include "run/user_interaction.h"
#include "db/query.h"
#include "layouts/tivit/tivit_records.h"
#include "layouts/tivit/tivit_row_check.h"
#include "settings/settings_files.h"

namespace kel {

using namespace literals;

namespace {

std::string dayRange(const ExportRequest& r) {
    // From midnight of the first day to 23:59:59 of the last, both inclusive under BETWEEN; shared
    // by the statement and the estimate so both cover the same period.
    return "\"" + FormatDateText("yyyy-mm-dd", r.firstDay) + " 00:00:00\" and \"" +
           FormatDateText("yyyy-mm-dd", r.lastDay) + " 23:59:59\"";
}

std::string branchCondition(const ExportRequest& r) {
    // Branch 0 means all branches and adds no condition; otherwise a row matches when either
    // filial_id or dafilial_id is that branch.
    if (r.selectedBranch == 0) return {};
    const std::string id = std::to_string(r.selectedBranch);
    return " and (movment.filial_id = " + id + " or movment.dafilial_id = " + id + ")";
}

}  // namespace

std::string BuildTivitQuery(const ExportRequest& r) {
    const bool prescriptionOnly = r.options.prescriptionOnly;
    std::string sql;
    sql.reserve(2048);
    sql += " Select";
    // With prescriptionOnly the branch column and the filial join both use venda_receita, which
    // the JOIN below makes required; otherwise venda_receita may be missing and movment's branch
    // is used.
    sql += prescriptionOnly ? " venda_receita.filial_id," : " movment.filial_id,";
    sql += "   filial.nome as nom_filial,"
           "   filial.cgc as cgc_filial,"
           "   filial.cep as cep_filial,"
           "   movment.produto_id,"
           "   movment.data_hora,"
           "   coalesce(venda_receita.qtde, movment.quanti_uni) as quanti_uni,"
           "   movment.valor_tot,"
           "   movment.preco_unit,"
           "   movment.numlanc,"
           "   0  as oper,"
           "   venda_receita.medico_id,"
           "   movment.clientes_id,"
           "   clientes.fis_jur,"
           "   clientes.cpf,"
           "   clientes.cgc,"
           "   coalesce(venda_sngpc.comprador_doc_num, if(clientes.fis_jur = \"F\", clientes.cpf, clientes.cgc)) as CNPJ_CLI,"
           "   produto.descricao as desc_prod,"
           "   produto.barras,"
           "   fabricantes.cgc as cgc_fabr,"
           "   fabricantes.fabricantes_id";
    sql += " from movment ";
    sql += prescriptionOnly ? " JOIN" : " LEFT JOIN";
    sql += " venda_receita ON (venda_receita.movment_id = movment.movment_id and venda_receita.apagado <> \"S\") ";
    sql += " LEFT JOIN   clientes ON (clientes.clientes_id = movment.clientes_id and clientes.apagado <> \"S\")"
           " JOIN   produto  ON (produto.produto_id = movment.produto_id and produto.apagado <> \"S\" ";
    // The filters sit in the condition of the inner produto join, so rows of other products drop
    // out of the result.
    if (!r.labFilter.empty()) sql += " and produto.fabricantes_id in " + FilterText(r.labFilter);
    if (!r.groupFilter.empty()) sql += " and produto.grupo_id in " + FilterText(r.groupFilter);
    sql += ")  JOIN   fabricantes ON (fabricantes.fabricantes_id = produto.fabricantes_id and fabricantes.apagado <> \"S\")"
           " JOIN   filial on (filial.filial_id = ";
    sql += prescriptionOnly ? "venda_receita.filial_id" : "movment.filial_id";
    sql += " and filial.apagado <> \"S\")  LEFT JOIN venda_sngpc on (venda_sngpc.movment_id = venda_receita.movment_id"
           " and venda_sngpc.apagado <> \"S\") ";
    sql += " where movment.apagado <> \"S\" and movment.oper in (2,3,7) ";
    // A movement with entrega "S" counts only once its dtchegada_entrega is later than the 1900
    // value; entrega "N" always counts.
    sql += "and movment.data_hora between " + dayRange(r) +
           " and movment.cancelado <> \"S\" and ((movment.entrega = \"N\") or (movment.entrega = \"S\" and "
           "movment.dtchegada_entrega > \"1900-01-01 00:00:00\"))";
    sql += branchCondition(r);
    // The box takes digits through its mask; whatever else arrives (the
    // command line takes any text) is dropped, so the filter is a plain
    // string of digits inside the quotes.
    const std::string manufacturer = KeepDigits(r.options.manufacturerCnpj);
    if (!manufacturer.empty()) sql += " and fabricantes.cgc = \"" + manufacturer + "\"";
    // The lines of one sale share manufacturer and time; the movement id
    // settles their order, so the same data always gives the same file.
    sql += " order by fabricantes.cgc, movment.data_hora, movment.movment_id";
    return sql;
}

std::string TivitRowEstimate(const ExportRequest& r) {
    // The estimate repeats the movment conditions and the branch condition but has no joins,
    // filters or delivery test, so it can be higher than the real row count.
    return "select count(*) from movment where movment.data_hora between " + dayRange(r) +
           " and movment.apagado <> \"S\" and movment.oper in (2,3,7) and movment.cancelado <> \"S\"" +
           branchCondition(r);
}

bool ExportTivit(DataModule& dm, ExportStatus* status) {
    auto report = [status](ExportStatus s) {
        if (status) *status = s;
    };
    // Failed is set first, so any exit that does not report otherwise ends as Failed.
    report(ExportStatus::Failed);
    db::Query& q = *dm.request.mainQuery;
    // The main query is shared, so it is closed and its old text cleared before the new statement
    // goes in.
    q.close();
    q.clearSql();
    q.addLine(BuildTivitQuery(dm.request));
    if (!RunExportQuery(dm, true, TivitRowEstimate(dm.request))) {
        // An empty result leaves the query open; a failed one closed.
        report(q.isOpen() ? ExportStatus::NoData : ExportStatus::Failed);
        return false;
    }

    std::string name;
    // The file name comes from the settings, "tivit.txt" when none is stored.
    AccessConfigImport(dm.appFolder(), "tivit", "file", "tivit.txt", name, false);
    const std::string path = dm.request.destFolder + name;
    ExportFile file;
    bool published = false;
    // A file that is not opened is reported as Declined, not Failed, and nothing is written.
    if (!OpenExportFile(dm, path, file, true)) {
        q.close();
        report(ExportStatus::Declined);
        return false;
    }
    try {
        std::string header = TivitHeader(DateTime::today());
        StripAccentsInPlace(header);
        file.writeLine(header);
        ResetMainProgress(dm, q.progressTotal());
        // The gauge is reset to the query's total before the first row is read.
        q.first();

        TivitRowCheck check(q);
        TivitSaleBuilder sales(q);
        // The column index is resolved once, outside the row loop.
        const int cgcFabr = q.columnIndex("cgc_fabr");
        const std::string& cityCode = dm.request.tivitCityCode;
        std::string lastManufacturer;
        for (; !q.eof(); q.next()) {
            if (check.check(q)) {
                const std::string_view manufacturer = q.field(cgcFabr).raw();
                // The statement orders by fabricantes.cgc, so each manufacturer's rows are
                // contiguous: rows A, A, B give I(A), V, V, I(B), V.
                if (manufacturer != lastManufacturer) {
                    std::string identification = TivitIdentification(dm.request.tivitCnpj, manufacturer);
                    StripAccentsInPlace(identification);
                    file.writeLine(identification);
                    // Copied into a string because the view points into the current row, which
                    // next() replaces.
                    lastManufacturer = manufacturer;
                }
                std::string sale = sales.line(q, cityCode);
                StripAccentsInPlace(sale);
                file.writeLine(sale);
            }
            // One step per row, written or not, so the gauge ends with the rows.
            StepMainProgress(dm, 1);
        }
        FinishMainProgress(dm, q);
        // The trailer is the plain "T", so it skips StripAccents.
        file.writeLine(TivitTrailer());
        CloseExportFile(dm, path, file, true);
        // Set only after the file holds the final name, so the catch deletes only this run's file.
        published = true;

        // The key exists in the settings after every run.
        AccessConfigImport(dm.appFolder(), "tivit", "file", "tivit.txt", name, false);
        std::string unused;
        AccessConfigImport(dm.appFolder(), "tivit", "file", name, unused, true);

        report(ExportStatus::Written);
        // The report lines are read only after Written is reported; rows that failed the check
        // appear here, not in the file.
        const std::vector<std::string> divergences = check.reportLines();
        if (!divergences.empty()) dm.ui.showErrorLog(divergences);
        return true;
    } catch (const std::exception& e) {
        // The query is closed and the temporary file dropped on any error after the file was
        // opened.
        q.close();
        file.abandon();
        // Only a file this run put under the final name goes; before that the
        // name still holds the earlier run's file.
        if (published) DeleteFileIfExists(path);
        ShowAlert(dm.ui, ErrorGuardMessage("Erro ao gerar arquivo Tivit.", e), AlertKind::Error, "Erro");
        report(ExportStatus::Failed);
        return false;
    }
}

}  // namespace kel
