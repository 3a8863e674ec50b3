#pragma once
// The Tivit record layouts: header, manufacturer identification, sale and
// trailer lines, and the document masks they are written with.

#include <string>
#include <string_view>

namespace kel {

class DateTime;
class Money;
namespace db { class Query; }

// "12.345.678/0001-90" from the digits of the value; empty when it has none.
// Fewer than 14 digits give shorter pieces between the same separators,
// digits past the 14th are dropped.
std::string CnpjMask(std::string_view value);

// "123.456.789-01" from the digits of the value read as a number; empty when
// it has none. Under 11 digits the number is zero-filled to 11; a longer one
// keeps its extra digits in front of the first dot.
std::string CpfMask(std::string_view value);

// The buyer document of a sale line from CNPJ_CLI and fis_jur, as stored.
std::string TivitBuyerDocument(std::string_view cnpjCli, std::string_view fisJur);

// "H", "VENDA001" and the day the file is written (17 characters).
std::string TivitHeader(const DateTime& today);
// "I", the distributor CNPJ as typed and the manufacturer's masked CNPJ.
std::string TivitIdentification(std::string_view distributorCnpj, std::string_view manufacturerCnpj);
inline const char* TivitTrailer() { return "T"; }

// The branch postcode field: the digits right-aligned in 8 with blanks, then
// split as "12345-678" (9 characters).
void AppendTivitCep(std::string& line, std::string_view cep);
// The amount field: the total rounded to cents as "000000012.50".
void AppendTivitAmount(std::string& line, const Money& total);

// The V line (142 characters when every value fits its field) of the current
// row of a Tivit query. A sale number or quantity that is not a number
// throws ConversionError.
class TivitSaleBuilder {
public:
    explicit TivitSaleBuilder(const db::Query& row);
    std::string line(const db::Query& row, std::string_view cityCode) const;

private:
    int cnpjCli_, fisJur_, nomFilial_, cepFilial_, barras_, quantiUni_, valorTot_, dataHora_, numlanc_;
};

}  // namespace kel
