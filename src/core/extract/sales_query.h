#pragma once
// The sales movement statement most exporters share: the sale lines of
// movment with their prescription, prescriber, buyer, product and stock;
// prescription records without a matching sale unless only concluded sales
// are asked for; and, for the IMS distributor profile, outgoing transfers.
// The callers add their own ORDER BY line.

#include <string>
#include <vector>

namespace kel {

struct ExportRequest;

// The statement for a list of branch ids written "3,5,12" (no blanks). The
// list must be whole numbers separated by commas; anything else throws
// std::invalid_argument, so no text can change the statement.
std::string BuildSalesQueryForBranchList(const ExportRequest& request, const std::string& branchList,
                                         bool groupByBranch, bool imsRules);

// The statement for one branch; 0 drops the branch conditions.
std::string BuildSalesQueryForBranch(const ExportRequest& request, int branchId, bool groupByBranch, bool imsRules);

// A cheap count that comes close to the number of rows the statement of the
// same arguments returns (sale lines and prescription records of the period
// and branches, without the joins): the end of a progress gauge while the
// rows themselves are still on their way. `branchList` as for the list
// builder, or empty with `branchId` for the single-branch one.
std::string SalesRowEstimate(const ExportRequest& request, const std::string& branchList, int branchId,
                             bool imsRules);

// Set on the session that runs the statement. The statement folds a month
// of sale lines to one narrow row each (about 60 bytes); with the server's
// default 16 MB for in-memory temporary tables a chain's month goes to disk
// and the fold takes twice as long. A cap, not an allocation: the server
// takes memory only as rows arrive.
extern const char* const kSalesSessionSetup;

// "3,5,12" from ids.
std::string JoinBranchIds(const std::vector<int>& ids);

}  // namespace kel
