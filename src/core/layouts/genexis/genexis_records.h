#pragma once
// The Genexis records: H (header), I (identification), V (product or sale),
// E (stock) and T (trailer), each built from values already read from the
// row. Fields that the layout does not cut move the rest of the line when
// their value is longer than the field.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/date_time.h"
#include "base/money.h"
#include "layouts/shared/layout_files.h"

namespace kel {

// Which file a header or identification record belongs to.
enum GenexisFileKind : int { kGenexisProductFile = 1, kGenexisSalesFile = 2, kGenexisStockFile = 7 };

// "H", the record set ("CADPROD   ", "VENDA001" or "POSESTOQ") and the day
// as YYYYMMDD: 19 characters in the product file, 17 in the other two.
std::string GenexisHeaderLine(int kind, const DateTime& day);
// "I" and the branch CNPJ in 18; the stock file adds the manufacturer's
// CNPJ in 18.
std::string GenexisBranchLine(int kind, std::string_view branchCnpj, std::string_view manufacturerCnpj = {});

struct GenexisProduct {
    std::string_view manufacturerCnpj;  // cgc as stored
    std::string_view manufacturerName;  // nom_fabr
    std::int64_t productId = 0;
    std::string_view ean;               // barras
    std::string_view description;       // desc_prod
    std::string_view group;             // desc_grupo
    std::string_view status;            // "A" or "D"
    Money purchasePrice;                // preco_cmp_un
    std::string_view fiscalClass;       // clasfis
    DateTime registered;                // cad_prod
};
// The product file's V record, 285 characters.
std::string GenexisProductLine(const GenexisProduct& p);

struct GenexisSale {
    std::string_view manufacturerCnpj;  // cgc as stored; only its digits are written
    std::string_view branchCnpj;        // digits
    std::string_view branchCep;         // digits
    std::int64_t quantity = 0;
    std::string_view ean;
    Money unitPrice;
    DateTime day;
    std::int64_t saleNumber = 0;
    std::string_view councilKind;       // med_tipo
    std::string_view councilNumber;     // crm as stored
    std::string_view prescriberState;
    std::string_view prescriberCep;     // as stored; only its digits are written
};
// The sales file's V record: 137 characters with a two-letter state, 135
// without prescriber.
std::string GenexisSaleLine(const GenexisSale& s);

// "E", the EAN in 14 and the stock in 7 digits (a negative stock as 0).
std::string GenexisStockLine(std::string_view ean, std::int32_t stock);

// The H and I records when the day's files open and the T record (without
// a line end) before they close.
class GenexisHeaders : public LayoutHeaderWriter {
public:
    void writeHeaders(LayoutFileSet& files, const std::string& name, const std::string& cnpj,
                      const std::string& which, const DateTime& day) override;
    void writeTrailers(LayoutFileSet& files) override;
};

}  // namespace kel
