#pragma once
// What one export run reads: the request that the window (or the command
// line) fills just before it calls an exporter and partly clears afterwards,
// and the run options that the exporters read from the window's controls.
// One plain record, so the same run works from the window, the command line
// and the tests.

#include <string>
#include <vector>

#include "base/date_time.h"

namespace kel {

namespace db { class Query; }

// Layout indexes of the layout combo box.
enum LayoutIndex : int { kLayoutCloseUp = 0, kLayoutGenexis = 1, kLayoutIms = 2, kLayoutTivit = 3, kLayoutInestra = 4 };
// IMS profiles of the profile combo box.
enum ImsProfile : int { kProfileDelivery = 0, kProfileNetwork = 1, kProfileDistributor = 2 };

struct RunOptions {
    int layoutIndex = kLayoutCloseUp;     // cmbLayout
    bool prescriptionOnly = false;        // chkReceita "Apenas produtos com receita"
    bool concludedOnly = false;           // checkVendasNConf "Apenas vendas concluídas"
    int imsProfile = kProfileDelivery;    // cbPerfil
    bool dailySalesListing = false;       // chkResumoVendas "Gerar resumo de vendas"
    DateTime firstDayShown;               // dtInicial
    DateTime lastDayShown;                // dtFinal
    std::string branchComboText;          // displayed text of cmbFilial ("Todas" for all)
    int currentBranchId = 0;              // filial_id of the branch list's current row
    std::string pharmacyCode;             // EditCodClose "Código da Farmácia"
    std::string sigla;                    // EditSiglaClose "Sigla"
    std::string manufacturerCnpj;         // EditCNPJFabricante, with its mask characters
    bool newCloseUpLayout = false;        // close/novo_layout_closeup
};

struct ExportRequest {
    db::Query* mainQuery = nullptr;       // lent for the run
    db::Query* auxQuery = nullptr;
    std::string appFolder;                // ends in "/"
    std::string destFolder;               // destination + layout name + "/"
    // Marked group / manufacturer ids; empty means no filter. Only whole
    // numbers ever reach the statements.
    std::vector<int> groupFilter;
    std::vector<int> labFilter;
    std::string imsCode;
    std::string tivitCityCode;            // five digits
    std::string tivitCnpj;                // with its mask characters
    std::string closeUpSigla;
    int codFisica = 0;
    int codLogica = 0;
    DateTime firstDay;
    DateTime lastDay;
    bool formatImsCode = false;
    int selectedBranch = 0;

    RunOptions options;

    // Back to idle: no queries, no branch, the run's texts empty. Dates,
    // destination and filters keep their values.
    void clearRun();
};

// "(4, 7, 12)" for a filter list, empty for no filter.
std::string FilterText(const std::vector<int>& ids);

}  // namespace kel
