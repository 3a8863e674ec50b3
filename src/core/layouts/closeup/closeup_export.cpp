#include "layouts/closeup/closeup_export.h"

#include <filesystem>

#include "base/cnpj.h"
#include "data/data_module.h"
#include "base/encoding.h"
#include "run/export_run.h"
#include "base/maker.h"
#include "platform/platform.h"
#include "base/text.h"
#include "run/user_interaction.h"
#include "db/query.h"
#include "extract/prescriber_states.h"
#include "extract/required_fields.h"
#include "extract/sales_query.h"
#include "layouts/closeup/closeup_records.h"
#include "transfer/ftp_upload.h"

namespace kel {

using namespace literals;

// Branch, then prescriber, as the layout asks; sale number and product break
// the ties, so lines of one prescriber come in the same order whatever plan
// the server picks (the order it used to give them as a side effect of its
// GROUP BY).
const char* const kCloseUpOrderBy = "Order by filial_id, medico_id, numlanc, produto_id";

namespace {

void notice(DataModule& dm, const std::string& text) { ShowAlert(dm.ui, text, AlertKind::Information, "Aviso"); }

// Files an earlier run left unfinished (".kel") in the destination.
void DeleteLeftoverFiles(const std::string& folder) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(FsPath(folder), ec)) {
        std::error_code ignore;
        if (entry.is_regular_file(ignore) && entry.path().extension() == ".kel")
            std::filesystem::remove(entry.path(), ignore);
    }
}

// Writes the branch file of the new layout; nothing when the query is empty.
void WriteBranchFile(DataModule& dm) {
    const RunOptions& o = dm.request.options;
    db::Query& q = dm.oTemp;
    q.close();
    if (Trim(o.branchComboText) == "Todas")
        q.setSql("select * from filial where apagado <> \"S\"");
    else
        q.setSql("select * from filial where filial_id = " + std::to_string(o.currentBranchId) +
                 " and apagado <> \"S\"");
    q.open();
    std::vector<std::string> lines;
    for (q.first(); !q.eof(); q.next()) lines.push_back(CloseUpBranchLine(q));
    q.close();
    if (lines.empty()) return;
    SaveLinesCrLf(Trim(dm.request.destFolder + o.sigla + "Filial" + ".txt"), lines);
}

// The finished name: the first ".kel" of the file name becomes ".txt". Only
// the name: a folder such as "~/.kel/" above it stays as it is.
std::string FinishedName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(0, nameStart) + ReplaceFirst(path.substr(nameStart), ".kel", ".txt");
}

bool SendCloseUpFile(DataModule& dm, const std::string& body, const std::string& path, const DateTime& runTime) {
    if (TEnviarFTP::SendFile(dm, body, path)) {
        SendNotice("ARQUIVO ENVIADO", path, runTime);
        return true;
    }
    SendNotice("ERRO AO ENVIAR ARQUIVO P/ FEBRAFAR", path, runTime);
    return false;
}

}  // namespace

std::string CheckCloseUpBranches(DataModule& dm) {
    std::string list;
    db::Query& q = dm.oTemp;
    q.close();
    if (dm.request.selectedBranch != 0) {
        q.setSql("select filial_id, nome, cgc from filial where filial_id = " +
                 std::to_string(dm.request.selectedBranch) + " and apagado <> \"S\" ");
        q.open();
        if (q.eof())
            notice(dm, "Filial não localizada."_w);
        else if (IsValidCnpj(KeepDigits(q.field("cgc").asString())))
            list = q.field("filial_id").asString();
        else
            notice(dm, "A filial seleciona não possui um CNPJ válido."_w);
    } else {
        q.setSql("select filial_id, nome, cgc from filial where apagado = \"N\" and escritorio = \"N\" and filial_id <> 1");
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            std::string cgc = q.field("cgc").asString();
            if (!Trim(cgc).empty() && IsValidCnpj(KeepDigits(cgc))) list += q.field("filial_id").asString() + ",";
        }
        if (!list.empty()) list.pop_back();
        else notice(dm, "Não foi localizada nenhuma filial com CNPJ válido."_w);
    }
    q.close();
    return list;
}

std::string ComposeCloseUpNotice(DataModule& dm) {
    db::Query& q = *dm.request.mainQuery;
    q.close();
    q.setSql("select nome, cgc, telefone, cidade, uf from filial where filial_id = " +
             std::to_string(dm.request.codFisica));
    q.open();
    auto value = [&q](const char* column) { return q.eof() ? std::string{} : q.field(column).asString(); };
    std::string body = "Razão Social: "_w + value("nome") + "<BR>" + "CNPJ: " + value("cgc") + "<BR>" +
                       "Telefone: " + value("telefone") + "<BR>" + value("cidade") + "/" + value("uf") +
                       "<BR><BR><BR>" +
                       "<B>Esta é uma mensagem enviada automaticamente e não deve ser respondida.</B><BR>"_w +
                       "<FONT FACE=\"Times New Roman\" SIZE=2><BR>" + "<BR>" + "<B>" +
                       UpperAscii(TConstantesKelClass::CompanyName()) + "</B><BR>" +
                       TConstantesKelClass::CompanyAddressHtml() + "Tel.: " + TConstantesKelClass::CompanyPhone() +
                       "</FONT>";
    q.close();
    return body;
}

bool ExportCloseUp(DataModule& dm, bool sendFtp, ExportStatus* status) {
    auto report = [status](ExportStatus s) {
        if (status) *status = s;
    };
    report(ExportStatus::Failed);
    DivergenceList divergences;
    RequiredFieldCheck required(dm, kActiveCloseUp);

    const std::string body = ComposeCloseUpNotice(dm);
    const std::string branches = CheckCloseUpBranches(dm);
    if (branches.empty()) {
        report(ExportStatus::NoData);
        return false;
    }
    db::Query& q = *dm.request.mainQuery;
    q.close();
    q.clearSql();
    q.addLine(BuildSalesQueryForBranchList(dm.request, branches, false, false));
    q.addLine(kCloseUpOrderBy);
    if (!RunExportQuery(dm, true, SalesRowEstimate(dm.request, branches, 0, false))) {
        // An empty result leaves the query open; a failed one closed.
        report(q.isOpen() ? ExportStatus::NoData : ExportStatus::Failed);
        return false;
    }
    DeleteLeftoverFiles(dm.request.destFolder);

    // The name carries the run time to the second. Two runs within one second
    // (the catch-up sends week after week) would give the same name and the
    // second would replace the first file, here and on the server; the time
    // moves on to the next free second instead.
    DateTime runTime = DateTime::now();
    auto nameAt = [&dm](const DateTime& t) {
        return dm.request.destFolder + dm.request.closeUpSigla + FormatDateText("yymmdd_hhmmss", t) + ".kel";
    };
    while (FileExists(FinishedName(nameAt(runTime))))
        runTime = runTime.addSeconds(1);
    const std::string path = nameAt(runTime);
    ExportFile file;
    bool result = false;
    if (!OpenExportFile(dm, path, file, !sendFtp)) {
        report(ExportStatus::Declined);
        return false;
    }
    try {
        q.first();
        ResetMainProgress(dm, q.progressTotal());
        const RunOptions& o = dm.request.options;
        if (o.newCloseUpLayout) WriteBranchFile(dm);

        CloseUpRecordBuilder records(q);
        PrescriberStates states(dm);
        const int enderecosCol = q.columnIndex("enderecos_id");
        const int medUfCol = q.columnIndex("med_uf");
        for (; !q.eof(); q.next()) {
            if (required.check(q, divergences)) {
                const std::string state = states.stateOf(q, enderecosCol, medUfCol);
                std::string record =
                    o.newCloseUpLayout ? records.newLayout(q, o.pharmacyCode, state) : records.oldLayout(q, state);
                StripAccentsInPlace(record);
                WriteExportLine(dm, record, file);
            } else {
                StepMainProgress(dm, 1);
            }
        }
        FinishMainProgress(dm, q);
        CloseExportFile(dm, path, file, !sendFtp);
        result = true;
        report(ExportStatus::Written);
        if (!divergences.empty()) dm.ui.showErrorLog(divergences);
        if (sendFtp) {
            result = SendCloseUpFile(dm, body, path, runTime);
            if (!result) report(ExportStatus::UploadFailed);
        }
        std::filesystem::rename(FsPath(path), FsPath(FinishedName(path)));
    } catch (const std::exception& e) {
        file.abandon();
        DeleteFileIfExists(path);
        SendNotice("ERRO AO GERAR ARQUIVO", "", runTime);
        ShowAlert(dm.ui, ErrorGuardMessage("Erro ao gerar arquivo Close-UP.", e), AlertKind::Error, "Erro");
        report(ExportStatus::Failed);
        result = false;
    }
    return result;
}

}  // namespace kel
