#pragma once
// The two IMS files that do not come from the sales movement query: the
// purchases ("B") of a branch and day, and the stock position ("S") of a set
// of branches at the end of a day.

#include <cstdint>
#include <string>
#include <vector>

namespace kel {

class DataModule;
class DateTime;
class ExportFile;
class ImsRecords;

// The purchase lines the branch received on the day, one record each into
// `file`, adding to the purchase totals of `records`. The statement runs on
// the data module's purchases query; its own failure reaches the caller.
// From the first row on every failure is swallowed and ends the branch: the
// records and totals written before it stay.
void WriteImsPurchases(DataModule& dm, ImsRecords& records, ExportFile& file, int branchId, const DateTime& day);

// The statement WriteImsPurchases runs.
std::string ImsPurchasesSql(int branchId, const DateTime& day);

// The stock position at the end of `day` of the branches `branchIds`
// (current stock rolled back by the net outflow after the day), without the
// products `excludedProducts`, one record per product in id order into
// `file`. Runs on the request's auxiliary query, whose session holds the
// temporary tables tmp_mov and temp_pos_estoque; the statements' failures
// reach the caller. The first product whose bar code or quantity is not a
// number ends the records (those before it stay). Returns the records
// written.
std::int64_t WriteImsStock(DataModule& dm, ImsRecords& records, ExportFile& file, const std::string& cnpj,
                   const std::vector<int>& branchIds, const std::vector<std::string>& excludedProducts,
                   const DateTime& day);

// The statements WriteImsStock runs, in order, on one session: the last one
// reads the position.
std::vector<std::string> ImsStockStatements(const std::vector<int>& branchIds,
                                            const std::vector<std::string>& excludedProducts, const DateTime& day);

// The rounding products of the branches (filial.produto_arredond), as the
// stock statements exclude them: only values that are whole numbers, each
// once, in the order read. A value such as "12AB" is left out.
std::vector<std::string> RoundingProducts(DataModule& dm);

}  // namespace kel
