#pragma once
// The Close-Up record layouts. Every builder reads the current row of a sales
// movement query; a value that cannot be converted throws ConversionError.

#include <string>

namespace kel {

namespace db { class Query; }

class CloseUpRecordBuilder {
public:
    // Resolves the columns of the query's current result.
    explicit CloseUpRecordBuilder(const db::Query& row);

    // 190 characters: pharmacy code, branch code and CNPJ, bar code,
    // prescriber state and council number, sale, product and operator.
    std::string newLayout(const db::Query& row, const std::string& pharmacyCode, const std::string& state) const;
    // 159 characters.
    std::string oldLayout(const db::Query& row, const std::string& state) const;

private:
    int codCloseup_, cgcFilial_, barras_, crm_, numlanc_, dataHora_, quantiUni_, descProd_, nomFabr_, usuarioId_,
        produtoId_, nomMedico_;
};

// One line of the branch file (106 characters), from a row of filial.
std::string CloseUpBranchLine(const db::Query& filial);

}  // namespace kel
