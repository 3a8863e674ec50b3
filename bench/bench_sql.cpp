// kel-bench-sql [--previous] --config-dir DIR LAYOUT FROM TO
// Prints, one per line, the main statements the export of LAYOUT runs for
// the days FROM to TO (YYYY-MM-DD) with the settings of DIR and every branch.
// --previous prints them in the form the sales statement had before its
// rewrite, so the benchmark can show what the rewrite gained.
#include <iostream>
#include <string>

#include "app/data_module.h"
#include "app/encoding.h"
#include "app/platform.h"
#include "app/text.h"
#include "app/user_interaction.h"
#include "extract/sales_query.h"
#include "layouts/closeup/closeup_export.h"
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
        std::cout << kel::cp1252ToUtf8(oneLine(sql)) << "\n";
        return 0;
    }
    std::cerr << "layout sem medição: " << layout << "\n";
    return 2;
}
