/*
 * Drives an IMS export over the request's days for the marked branches, grouped by IMS store code.
 * ExportIms wraps one ImsRun, turns SilentEnd into Declined, and restores the registration button
 * and day gauge on every exit. ImsRun::run goes through its phases in a fixed order: purchases
 * (only for the IMS layout outside the distributor profile), then stock, then sales. Each phase
 * loops over codes and days and writes files under destFolder/YYYY/MM/, and the sales phase also
 * fills listaprod for the optional listing. The run then writes the listing, shows divergences,
 * starts rar on the last month folder and reports the result.
 */
#include "layouts/ims/ims_export.h"

#include <chrono>
#include <limits>
#include <filesystem>
#include <fstream>
#include <thread>

#include "base/cnpj.h"
#include "data/data_module.h"
#include "base/encoding.h"
#include "run/export_file.h"
#include "run/export_run.h"
#include "platform/external_program.h"
#include "data/lookups.h"
#include "platform/platform.h"
#include "base/text.h"
#include "run/user_interaction.h"
#include "db/query.h"
#include "extract/required_fields.h"
#include "extract/sales_query.h"
#include "layouts/ims/daily_sales_listing.h"
#include "layouts/ims/ims_purchases_stock.h"
#include "layouts/ims/ims_records.h"
#include "layouts/ims/ims_row_records.h"
#include "layouts/shared/export_registers.h"
#include "layouts/shared/layout_files.h"

namespace kel {

using namespace literals;

// Appended to every branch's sales statement in openSalesQuery.
const char* const kImsSalesOrderBy = "Order by data_hora, numlanc, produto_id, devolucao";

namespace {

// Ends the run without a further message (the reason was shown already).
struct SilentEnd {};

// The IMS header records of a day's files, and of a purchases file.
class ImsHeaders : public LayoutHeaderWriter {
public:
    explicit ImsHeaders(ImsRecords& records) : records_(records) {}
    void writeHeaders(LayoutFileSet& files, const std::string& name, const std::string& cnpj,
                      const std::string& which, const DateTime& day) override {
        // The purchases file gets its header alone; any other value opens a day's customer,
        // product and sales files. The sales header carries no name or CNPJ, and every header uses
        // the day as both its first and last day.
        if (which == "Compra") {
            records_.header(files.purchaseFile, kImsPurchases, name, day, day, cnpj);
            return;
        }
        records_.header(files.customerFile, kImsCustomers, name, day, day, cnpj);
        records_.header(files.productFile, kImsProducts, name, day, day, cnpj);
        records_.header(files.salesFile, kImsSales, {}, day, day, {});
    }

private:
    ImsRecords& records_;
};

struct Branch {
    int id = 0;
    std::string name;
};

// One IMS store code and its branches among the marked ones.
struct Group {
    std::string code;  // codigo_ims as the database holds it
    std::string firstName;
};

class ImsRun {
public:
    // Initialisation follows the declaration order, which matters here: headers_ keeps a reference
    // to records_ and files_ keeps one to headers_, so both must be declared before files_.
    explicit ImsRun(DataModule& dm)
        : dm_(dm), r_(dm.request), records_(dm.request.imsCode), headers_(records_),
          files_(dm.request, kActiveIms, headers_), required_(dm, kActiveIms) {}

    void run(ExportStatus* status);

private:
    // Counts the shown days inclusively: first and last on the same day gives 1.
    std::int64_t periodDays() const {
        return r_.options.lastDayShown.dayNumber() - r_.options.firstDayShown.dayNumber() + 1;
    }
    std::string inMarked() const { return " and filial_id in (" + JoinBranchIds(marked_) + ")"; }
    std::vector<Group> codeGroups();
    std::vector<Branch> groupBranches(const Group& group, bool salesPhase);
    void step(std::int64_t amount, const DateTime& day, const std::string& branch);
    void loadStandardStore();
    bool standardStoreValid() const { return IsValidCnpj(KeepDigits(standardCnpj_)); }
    void setMonthFolders(const DateTime& day);
    void purchasesPhase(const std::vector<Group>& groups);
    void stockPhase(const std::vector<Group>& groups);
    void salesPhase();
    bool openSalesQuery(int branchId);
    void archiveMonthFolder();
    void openListing(const std::string& path);

    DataModule& dm_;
    ExportRequest& r_;
    ImsRecords records_;
    ImsHeaders headers_;
    LayoutFileSet files_;
    ExportRegisters registers_;
    RequiredFieldCheck required_;
    DivergenceList divergences_;
    std::vector<int> marked_;
    std::string standardName_;
    std::string standardCnpj_;
    std::string yearFolder_, monthFolder_;  // "2024/", "03/"
    DateTime first_, last_;
    // Counts only the sales phase's customer, product and sales files, three per code and day; run
    // reports no data when it stays 0.
    int filesWritten_ = 0;
    // The last labels passed to step, shown again on run's final gauge step.
    std::string dayLabel_, branchLabel_;
};

std::string DayText(const DateTime& day) { return FormatDateText("DD/MM/YYYY", day); }

void CreateFolder(const std::string& path) {
    std::error_code ignore;  // a folder that cannot be made shows as the file that cannot be created
    std::filesystem::create_directory(FsPath(path), ignore);
}

// Returns one Group per IMS code among the marked branches. Grouping by codigo_ims keeps one
// filial row per code, and that row's name becomes firstName. The code is kept as the decimal text
// of its integer value.
std::vector<Group> ImsRun::codeGroups() {
    db::Query& q = dm_.QCodigoIMS;
    q.close();
    q.clearSql();
    q.addLine("Select nome, cgc, cep, codigo_ims, filial_id from filial where apagado = \"N\" and escritorio = \"N\" "
              "and loja_padrao_ims <> \"P\" ");
    q.addLine(inMarked());
    // Branches without an IMS code are left out of every phase: there is no
    // code to name their files or select them by.
    q.addLine(" and codigo_ims > 0");
    q.addLine(" and codigo_ims IS NOT NULL");
    q.addLine(" group by codigo_ims");
    q.addLine(" order by codigo_ims asc, loja_padrao_ims desc");
    q.open();
    std::vector<Group> groups;
    for (q.first(); !q.eof(); q.next())
        groups.push_back({std::to_string(q.field("codigo_ims").asInteger()), q.field("nome").asString()});
    q.close();
    return groups;
}

// The sales phase keeps a branch unless apagado or escritorio is "S" and orders by filial_id; the
// other phases require both to be "N".
std::vector<Branch> ImsRun::groupBranches(const Group& group, bool salesPhase) {
    db::Query& q = dm_.QFilial;
    q.close();
    q.clearSql();
    if (salesPhase) {
        q.addLine("Select filial_id, nome, cgc, cep, codigo_ims from filial where apagado <> \"S\" and escritorio <> "
                  "\"S\" and codigo_ims = " +
                  group.code + " and loja_padrao_ims <> \"P\" ");
        q.addLine(inMarked());
        q.addLine(" order by filial_id, codigo_ims asc, loja_padrao_ims desc");
    } else {
        q.addLine("Select filial_id, nome, cgc, cep, codigo_ims from filial where apagado = \"N\" and escritorio = "
                  "\"N\" and codigo_ims = " +
                  group.code + " and loja_padrao_ims <> \"P\"");
        q.addLine(inMarked());
        q.addLine(" order by codigo_ims asc, loja_padrao_ims desc");
    }
    q.open();
    std::vector<Branch> branches;
    for (q.first(); !q.eof(); q.next()) branches.push_back({q.field("filial_id").asInteger(), q.field("nome").asString()});
    q.close();
    return branches;
}

// Loads the default store's name and CNPJ (digits only) and sets the request's imsCode from its
// codigo_ims, through ZeroPadded to 4 when formatImsCode is on and as bare digits otherwise. A
// missing row keeps the earlier values. With no default store it asks the user to register one and
// ends the run without a further message.
void ImsRun::loadStandardStore() {
    const std::string id = DefaultImsStore(*r_.auxQuery);
    if (id.empty()) {
        ShowAlert(dm_.ui, "Defina pelo menos uma filial como padrão!"_w, AlertKind::Information, "Atenção"_w);
        dm_.ui.openImsRegistration();
        throw SilentEnd{};
    }
    db::Query& q = *r_.auxQuery;
    q.close();
    q.setSql("Select nome, cgc, cep, codigo_ims from filial where filial_id = " +
             std::to_string(ParseInt32Or(id, 0)));
    q.open();
    if (!q.eof()) {
        standardCnpj_ = KeepDigits(q.field("cgc").asString());
        standardName_ = q.field("nome").asString();
        const std::string code = q.field("codigo_ims").asString();
        r_.imsCode = r_.formatImsCode ? ZeroPadded(ParseInt32Or(code, 0), 4) : KeepDigits(code);
    }
    q.close();
}

// Keeps the labels for run's final gauge step and advances the day gauge by amount.
void ImsRun::step(std::int64_t amount, const DateTime& day, const std::string& branch) {
    dayLabel_ = DayText(day);
    branchLabel_ = branch;
    StepDayProgress(dm_, amount, dayLabel_, branchLabel_);
}

// Creates destFolder/YYYY/ before its MM/ folder, because create_directory makes only one level at
// a time.
void ImsRun::setMonthFolders(const DateTime& day) {
    yearFolder_ = FormatDateText("YYYY", day) + "/";
    monthFolder_ = FormatDateText("MM", day) + "/";
    CreateFolder(r_.destFolder + yearFolder_);
    CreateFolder(r_.destFolder + yearFolder_ + monthFolder_);
}

// Writes one purchases file per code and day, named B + store code text + M + month + .D + day. It
// holds the purchases of every branch of the code under the default store's header.
void ImsRun::purchasesPhase(const std::vector<Group>& groups) {
    for (const Group& group : groups) {
        for (DateTime day = first_; day <= last_; day = day.addDays(1)) {
            setMonthFolders(day);
            const std::vector<Branch> branches = groupBranches(group, false);
            // The default store is read again each day; when its CNPJ is not valid the day gets no
            // file and no gauge step.
            loadStandardStore();
            if (!standardStoreValid()) continue;
            const std::string path = r_.destFolder + yearFolder_ + monthFolder_ + "B" + ImsStoreCodeText(group.code) +
                                     "M" + FormatDateText("MM", day) + ".D" + FormatDateText("DD", day);
            step(1, day, branches.empty() ? std::string{} : branches.front().name);
            ResetMainProgress(dm_, static_cast<std::int64_t>(branches.size()));
            ExportFile& file = files_.purchaseFile;
            file.create(path);
            files_.writeHeaders(standardName_, standardCnpj_, "Compra", day);
            // Purchase totals restart for each file, so the trailer and the count checked below
            // cover this file only.
            records_.resetPurchaseTotals();
            for (const Branch& b : branches) {
                WriteImsPurchases(dm_, records_, file, b.id, day);
                StepMainProgress(dm_, 1);
            }
            records_.trailer(file, kImsPurchases);
            file.close([this] { dm_.ui.breathe(); });
            // Header and trailer only: no purchases that day.
            if (records_.counters.purchaseCount == 2) DeleteFileIfExists(path);
        }
        dm_.ui.breathe();
    }
}

void ImsRun::stockPhase(const std::vector<Group>& groups) {
    // Rounding products are read once and left out of every stock file.
    const std::vector<std::string> excluded = RoundingProducts(dm_);
    for (const Group& group : groups) {
        // Each code's stock file holds the stock of that code's branches.
        const std::vector<Branch> branches = groupBranches(group, false);
        std::vector<int> ids;
        for (const Branch& b : branches) ids.push_back(b.id);
        for (DateTime day = first_; day <= last_; day = day.addDays(1)) {
            setMonthFolders(day);
            // A skipped day still creates its month folders but no file. The CNPJ tested is the
            // one loaded before this phase, since the stock phase does not reload the default
            // store.
            if (!standardStoreValid() || ids.empty()) continue;
            const std::string path = r_.destFolder + yearFolder_ + monthFolder_ + "S" +
                                     ZeroPadded(ParseInt32Or(group.code, 0), 4) + "M" + FormatDateText("MM", day) +
                                     ".D" + FormatDateText("DD", day);
            ResetMainProgress(dm_, static_cast<std::int64_t>(branches.size()));
            // The gauge is labelled with the code's last branch and, after the write, advanced by
            // the whole branch count at once.
            step(1, day, branches.back().name);
            ExportFile& file = files_.stockFile;
            file.create(path);
            const std::int64_t written = WriteImsStock(dm_, records_, file, standardCnpj_, ids, excluded, day);
            StepMainProgress(dm_, static_cast<std::int64_t>(branches.size()));
            // A short pause before the file is closed, the window kept alive.
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(40);
            while (std::chrono::steady_clock::now() < until) {
                dm_.ui.breathe();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            file.close([this] { dm_.ui.breathe(); });
            // A file for which WriteImsStock reports no records is removed after closing.
            if (written == 0) DeleteFileIfExists(path);
        }
        dm_.ui.breathe();
    }
}

// Rebuilds the main query for one branch with the IMS order and overwrites sql.txt in the
// application folder with it, using CRLF line ends. salesPhase reads the rows only when
// RunExportQuery returns true.
bool ImsRun::openSalesQuery(int branchId) {
    db::Query& q = *r_.mainQuery;
    q.close();
    q.clearSql();
    q.addLine(BuildSalesQueryForBranch(r_, branchId, true, true));
    q.addLine(kImsSalesOrderBy);
    {
        // A trace of the last statement for support: written plainly (it is
        // replaced for every branch and day) and never worth failing a run.
        std::ofstream trace(FsPath(dm_.appFolder() + "sql.txt"), std::ios::binary | std::ios::trunc);
        trace << ReplaceAll(q.sql(), "\n", "\r\n") << "\r\n";
    }
    return RunExportQuery(dm_, false, SalesRowEstimate(r_, {}, branchId, true));
}

// Days are the outer loop here. The request's firstDay and lastDay are set to each day before
// BuildSalesQueryForBranch receives the request, and the codes are fetched again for that day.
// Every code with a valid default store gets one customer, product and sales file for the day,
// opened once and filled from all of its branches in turn.
void ImsRun::salesPhase() {
    ListingRows listing(dm_);
    ImsRowRecords rows(dm_, records_, registers_.items, r_.options.imsProfile);
    const ImsFiles slots{files_.customerFile, files_.productFile, files_.salesFile};
    for (DateTime day = first_; day <= last_; day = day.addDays(1)) {
        dm_.ui.setPhaseText("Gerando Arquivos de Vendas, Clientes e Produtos...");
        r_.firstDay = day;
        r_.lastDay = day;
        const std::vector<Group> groups = codeGroups();
        for (const Group& group : groups) {
            // Each code has files of its own, so each starts its register.
            registers_.items.clear();
            const std::vector<Branch> branches = groupBranches(group, true);
            loadStandardStore();
            // An invalid default store skips the code for this day but still advances the gauge by
            // one, labelled with the first branch or the code's name.
            if (!standardStoreValid()) {
                step(1, day, branches.empty() ? group.firstName : branches.front().name);
                dm_.ui.breathe();
                continue;
            }
            files_.open(standardName_, standardCnpj_, day, group.code);
            for (const Branch& b : branches) {
                step(0, day, b.name);
                if (openSalesQuery(b.id)) {
                    db::Query& q = *r_.mainQuery;
                    ResetMainProgress(dm_, q.progressTotal());
                    registers_.manufacturers.clear();
                    for (q.first(); !q.eof(); q.next()) {
                        // Rows failing the required-field check, which is given divergences_,
                        // write nothing to the files or the listing but still count on the gauge.
                        if (required_.check(q, divergences_)) {
                            rows.writeRow(q, slots, day);
                            // Only the listing reads the table.
                            if (r_.options.dailySalesListing) listing.add(q);
                        }
                        StepMainProgress(dm_, 1);
                    }
                    FinishMainProgress(dm_, q);
                }
                step(1, day, b.name);
                dm_.ui.breathe();
            }
            // The trailers are written and three files counted even when no branch of the code
            // returned rows.
            records_.trailer(files_.customerFile, kImsCustomers);
            records_.trailer(files_.productFile, kImsProducts);
            records_.trailer(files_.salesFile, kImsSales);
            filesWritten_ += 3;
            files_.close([this] { dm_.ui.breathe(); });
            dm_.ui.breathe();
        }
    }
    // The last partial batch must reach listaprod before run writes the listing from it.
    listing.flush();
}

// Packs only the month of the folders set last, that of the last day handled; the trailing "/" is
// cut off to get the bare year and month.
void ImsRun::archiveMonthFolder() {
    const std::string year = Trim(yearFolder_.substr(0, yearFolder_.size() - 1));
    const std::string month = Trim(monthFolder_.substr(0, monthFolder_.size() - 1));
    std::error_code ec;
    // Nothing was written for the month: nothing to pack.
    if (!std::filesystem::is_directory(FsPath(r_.destFolder + year + "/" + month), ec)) return;
    const std::vector<std::string> args = ImsArchiveArguments(r_.destFolder, year, month);
    // When rar is not found, the files stay unpacked and a warning names the archive and the
    // folder.
    const std::string rar = FindProgram("rar", "KEL_ARCHIVER");
    if (rar.empty()) {
        ShowAlert(dm_.ui,
                  "O compactador \"rar\" não foi encontrado; o arquivo "_w + args[1] +
                      " não foi gerado. Os arquivos da pasta "_w + args[2] + " estão completos."_w,
                  AlertKind::Warning);
        return;
    }
    try {
        // The archiver starts without being waited for, so the run finishes while it packs; only a
        // failure to start is reported.
        StartDetached(rar, args);
    } catch (const std::exception& e) {
        ShowAlert(dm_.ui, "Não foi possível iniciar o compactador: "_w + e.what(), AlertKind::Warning);
    }
}

// A missing viewer is turned into an exception, so it gets the same warning as a failed start.
void ImsRun::openListing(const std::string& path) {
    const std::string viewer = FindProgram("xdg-open", "KEL_TEXT_VIEWER");
    try {
        if (viewer.empty()) throw std::runtime_error("xdg-open");
        StartDetached(viewer, {path});
    } catch (const std::exception&) {
        ShowAlert(dm_.ui, "Não foi possível abrir o resumo de vendas "_w + path + ".", AlertKind::Warning);
    }
}

void ImsRun::run(ExportStatus* status) {
    // imsCode is formatted before anything is named, and loadStandardStore later replaces it from
    // the default store.
    if (r_.formatImsCode) r_.imsCode = ZeroPadded(ParseInt32Or(r_.imsCode, 0), 4);
    first_ = r_.firstDay.date();
    last_ = r_.lastDay.date();
    // This first range (the days between the bounds, without +1) is replaced by each phase's own
    // range before that phase works.
    PrepareDayProgress(dm_, last_.dayNumber() - first_.dayNumber(), false);

    marked_ = MarkedBranchList(dm_);
    // MarkedBranchList has already warned and opened the selection, so the run ends without
    // another message.
    if (marked_.empty()) throw SilentEnd{};

    const std::vector<Group> groups = codeGroups();
    if (!groups.empty()) {
        PrepareDayProgress(dm_, static_cast<std::int64_t>(groups.size()) * periodDays(), false);
        dm_.ui.setPhaseText("Gerando Arquivos de Compras. Aguarde...");
        // The branch list is fetched and discarded. The loadStandardStore here loads the default
        // store that stockPhase tests, which matters when the purchases phase is skipped.
        groupBranches(groups.front(), false);
        loadStandardStore();
        if (r_.options.imsProfile != kProfileDistributor && r_.options.layoutIndex == kLayoutIms)
            purchasesPhase(groups);
        // Each of these phases gets one gauge step per code and day.
        PrepareDayProgress(dm_, static_cast<std::int64_t>(groups.size()) * periodDays(), false);
        dm_.ui.setPhaseText("Gerando Arquivos de Estoques. Aguarde...");
        stockPhase(groups);
    }

    dm_.ui.setPhaseText({});
    CreateListingTable(dm_);
    {
        db::Query& q = dm_.QCodigoIMS;
        q.close();
        q.clearSql();
        q.addLine("Select * from filial where apagado = \"N\" and escritorio = \"N\" and loja_padrao_ims <> \"P\" ");
        q.addLine(inMarked());
        q.open();
        // One step per active marked branch and day, since salesPhase steps once after each
        // branch.
        PrepareDayProgress(dm_, q.recordCount() * periodDays(), false);
        q.close();
    }
    salesPhase();

    // Without a purchases or stock phase the folders are those of the last
    // day, where the sales phase wrote.
    if (yearFolder_.empty()) setMonthFolders(last_);
    std::string listingPath;
    // The listing is written only after salesPhase's final flush, into the month folder of the
    // last folders set.
    if (r_.options.dailySalesListing) listingPath = WriteDailySalesListing(dm_, yearFolder_, monthFolder_);

    r_.mainQuery->close();
    if (!divergences_.empty()) dm_.ui.showErrorLog(divergences_);

    archiveMonthFolder();

    // Only sales files count: purchases or stock files alone still give the no-data message.
    if (filesWritten_ > 0) {
        StepDayProgress(dm_, std::numeric_limits<std::int32_t>::max(), dayLabel_, branchLabel_);  // the gauge stops at its end
        ShowAlert(dm_.ui, "Arquivo gerado com sucesso!", AlertKind::Information);
        if (status) *status = ExportStatus::Written;
    } else {
        ShowAlert(dm_.ui, "Não existem registros para esta seleção!"_w, AlertKind::Warning);
        if (status) *status = ExportStatus::NoData;
    }
    dm_.ui.enableImsRegistration(true);
    if (!listingPath.empty()) openListing(listingPath);
}

}  // namespace

// Arguments for rar: "a" (add), the archive YYYYMM.rar inside the month folder, and the month
// folder itself as the content.
std::vector<std::string> ImsArchiveArguments(const std::string& destFolder, const std::string& year,
                                             const std::string& month) {
    return {"a", destFolder + year + "/" + month + "/" + year + month + ".rar", destFolder + year + "/" + month};
}

// Collects the filial_id of each row marked "S" in oFilial, then moves back to the record that was
// current so the caller's position is kept. A closed table or no marks gives an empty list after a
// warning that opens the branch selection.
std::vector<int> MarkedBranchList(DataModule& dm) {
    std::vector<int> ids;
    db::Query& q = dm.oFilial;
    if (q.isOpen()) {
        const std::int64_t current = q.recNo();
        for (q.first(); !q.eof(); q.next())
            if (q.field("marcado").asString() == "S") ids.push_back(q.field("filial_id").asInteger());
        if (!q.isEmpty()) q.moveTo(current);
    }
    if (ids.empty()) {
        ShowAlert(dm.ui, "É necessário selecionar pelo menos uma filial."_w, AlertKind::Warning);
        dm.ui.openBranchSelection();
    }
    return ids;
}

// status starts as Failed, so any exception other than SilentEnd leaves that value as it
// propagates. Restore re-enables IMS registration and resets the day gauge on every exit, returned
// or thrown.
void ExportIms(DataModule& dm, ExportStatus* status) {
    if (status) *status = ExportStatus::Failed;
    dm.ui.enableImsRegistration(false);
    struct Restore {
        DataModule& dm;
        ~Restore() {
            dm.ui.enableImsRegistration(true);
            PrepareDayProgress(dm, 0, true);
        }
    } restore{dm};
    try {
        ImsRun run(dm);
        run.run(status);
    } catch (const SilentEnd&) {
        if (status) *status = ExportStatus::Declined;
    }
}

}  // namespace kel
