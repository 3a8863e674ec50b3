#pragma once
// One-row lookups the layouts make in the ERP database. They run on the
// query they are given (the data module's scratch or auxiliary query) and
// close it again; database errors reach the caller.

#include <cstdint>
#include <string>

namespace kel {

namespace db { class Query; }

// True when the company row exists, its CNPJ passes the check digits and its
// state is not empty.
bool EmpresaIsValid(db::Query& scratch, std::int64_t empresaId);

// nome_cidade of the city, empty when there is none.
std::string CityName(db::Query& aux, std::int64_t cidadeId);

// filial_id of the standard IMS store as text, empty when there is none.
std::string DefaultImsStore(db::Query& aux);

}  // namespace kel
