#pragma once
// The sales movement statement of the earlier builders (see the .cpp), with
// the arguments of BuildSalesQueryForBranchList and BuildSalesQueryForBranch.

#include <string>

namespace kel {
struct ExportRequest;
}

namespace kel::test {

std::string PreviousSalesQueryForBranchList(const ExportRequest& request, const std::string& branchList,
                                            bool groupByBranch, bool imsRules);
std::string PreviousSalesQueryForBranch(const ExportRequest& request, int branchId, bool groupByBranch,
                                        bool imsRules);

}  // namespace kel::test
