// kel-bench-sql [--previous] --config-dir DIR LAYOUT FROM TO
// Prints, one per line, the main statements the export of LAYOUT runs for
// the days FROM to TO (YYYY-MM-DD) with the settings of DIR and every branch.
// --previous prints them in the form the sales statement had before its
// rewrite, so the benchmark can show what the rewrite gained.
#include <iostream>
#include <string>

#include "data/data_module.h"
#include "base/encoding.h"
#include "platform/platform.h"
#include "base/text.h"
#include "run/user_interaction.h"
#include "extract/sales_query.h"
#include "layouts/closeup/closeup_export.h"
#include "layouts/genexis/genexis_export.h"
#include "layouts/ims/ims_export.h"
#include "layouts/inestra/inestra_export.h"
#include "layouts/tivit/tivit_export.h"
#include "layouts/ims/ims_purchases_stock.h"
#include "previous_sales_query.h"
#include "settings/settings_files.h"

namespace {

class Silent : public kel::UserInteraction {
public:
    void showMessage(const std::string& text, kel::AlertKind, const std::string& caption) override {
        std::cerr << kel::cp1252ToUtf8(caption + ": " + text) << "\n";
    }
    bool askQuestion(const std::string&, const std::string&) override { return false; }
    void showErrorLog(const std::vector<std::string>&) override {}
    void resetMainProgress(std::int64_t) override {}
    void stepMainProgress(std::int64_t) override {}
    void showDayProgress(std::int64_t, const std::string&) override {}
    void hideDayProgress() override {}
    void stepDayProgress(std::int64_t, const std::string&, const std::string&) override {}
    void setPhaseText(const std::string&) override {}
    void breathe() override {}
};

// The statement as one line, ready for `mariadb -e`.
std::string oneLine(std::string sql) { return kel::ReplaceAll(std::move(sql), "\n", " "); }

}  // namespace

int main(int argc, char** argv) {
    const bool previous = argc > 1 && std::string(argv[1]) == "--previous";
    // The per-branch statement in the form asked for.
    auto salesForBranch = [previous](const kel::ExportRequest& request, int branch, bool byBranch, bool ims) {
        return previous ? kel::test::PreviousSalesQueryForBranch(request, branch, byBranch, ims)
                        : kel::BuildSalesQueryForBranch(request, branch, byBranch, ims);
    };
    // The statements the export streams go out with the settings of its
    // streaming session; the previous form ran with the server's defaults.
    const std::string session = previous ? "" : std::string(kel::kSalesSessionSetup) + "; ";
    if (previous) {
        --argc;
        ++argv;
    }
    if (argc != 6 || std::string(argv[1]) != "--config-dir") {
        std::cerr << "uso: kel-bench-sql [--previous] --config-dir PASTA LAYOUT AAAA-MM-DD AAAA-MM-DD\n";
        return 2;
    }
    Silent ui;
    kel::DataModule dm(kel::WithTrailingSlash(kel::utf8ToCp1252(argv[2])), ui);
    if (!dm.create()) return 3;
    auto from = kel::DateTime::parseIso(argv[4]), to = kel::DateTime::parseIso(argv[5]);
    if (!from || !to) return 2;
    const std::string layout = argv[3];
    const kel::MainWindowSettings settings = kel::LoadMainWindowSettings(dm.appFolder(), dm.request.codFisica);
    kel::ExportRequest& r = dm.request;
    r.firstDay = *from;
    r.lastDay = *to;
    r.options.prescriptionOnly = settings.prescriptionOnly;
    r.options.concludedOnly = settings.concludedOnly;
    if (layout == "closeup") {
        r.options.layoutIndex = kel::kLayoutCloseUp;
        const std::string branches = kel::CheckCloseUpBranches(dm);
        if (branches.empty()) return 1;
        const std::string sql = previous ? kel::test::PreviousSalesQueryForBranchList(r, branches, false, false) +
                                               " Order by filial_id, medico_id"
                                         : kel::BuildSalesQueryForBranchList(r, branches, false, false) + " " +
                                               kel::kCloseUpOrderBy;
        std::cout << session << kel::cp1252ToUtf8(oneLine(sql)) << "\n";
        return 0;
    }
    if (layout == "tivit") {
        r.options.layoutIndex = kel::kLayoutTivit;
        std::cout << session << kel::cp1252ToUtf8(oneLine(kel::BuildTivitQuery(r))) << "\n";
        return 0;
    }
    if (layout == "inestra") {
        r.options.layoutIndex = kel::kLayoutInestra;
        std::cout << session << kel::cp1252ToUtf8(oneLine(salesForBranch(r, 0, false, false) + " " +
                                               (previous ? "Order by medico_id" : kel::kInestraOrderBy)))
                  << "\n";
        return 0;
    }
    if (layout == "genexis") {
        // One statement per day, as the export runs them.
        r.options.layoutIndex = kel::kLayoutGenexis;
        r.selectedBranch = settings.branchId;
        for (kel::DateTime day = *from; day <= *to; day = day.addDays(1)) {
            r.firstDay = r.lastDay = day;
            std::cout << session << kel::cp1252ToUtf8(oneLine(salesForBranch(r, r.selectedBranch, false, false) + " " +
                                                   (previous ? "Order by data_hora" : kel::kGenexisOrderBy)))
                      << "\n";
        }
        return 0;
    }
    if (layout == "ims") {
        // Every branch marked, as bench/run asks: per day, the purchases of
        // each branch, the stock position of each IMS code (its statements
        // run on one session, so they go out as one line) and the sales of
        // each branch.
        r.options.layoutIndex = kel::kLayoutIms;
        r.options.imsProfile = settings.profileIndex;
        std::vector<std::pair<int, int>> branches;  // IMS code, branch
        kel::db::Query& q = dm.oTemp;
        q.setSql("select codigo_ims, filial_id from filial where apagado = \"N\" and escritorio = \"N\" and "
                 "loja_padrao_ims <> \"P\" and codigo_ims > 0 order by codigo_ims, filial_id");
        q.open();
        for (q.first(); !q.eof(); q.next())
            branches.emplace_back(q.field(0).asInteger(), q.field(1).asInteger());
        q.close();
        r.auxQuery = &dm.oConsultaAux;
        const std::vector<std::string> excluded = kel::RoundingProducts(dm);
        for (kel::DateTime day = *from; day <= *to; day = day.addDays(1)) {
            if (r.options.imsProfile != kel::kProfileDistributor)
                for (auto [code, id] : branches) std::cout << oneLine(kel::ImsPurchasesSql(id, day)) << "\n";
            for (std::size_t i = 0; i < branches.size();) {
                std::vector<int> ids;
                const int code = branches[i].first;
                for (; i < branches.size() && branches[i].first == code; ++i) ids.push_back(branches[i].second);
                std::string line;
                for (const auto& sql : kel::ImsStockStatements(ids, excluded, day)) line += oneLine(sql) + "; ";
                std::cout << line << "\n";
            }
        }
        for (kel::DateTime day = *from; day <= *to; day = day.addDays(1)) {
            r.firstDay = r.lastDay = day;
            for (auto [code, id] : branches)
                std::cout << session << kel::cp1252ToUtf8(oneLine(salesForBranch(r, id, true, true) + " " +
                                                       (previous ? "Order by data_hora" : kel::kImsSalesOrderBy)))
                          << "\n";
        }
        return 0;
    }
    std::cerr << "layout sem medição: " << layout << "\n";
    return 2;
}
