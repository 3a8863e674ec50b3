/*
 * Runs one-row lookups on a query the caller lends: each sets its SQL, opens it, reads the first
 * row and closes it again, so one query serves every lookup in turn.
 */
#include "data/lookups.h"

#include "base/cnpj.h"
#include "base/text.h"
#include "db/query.h"

namespace kel {

namespace {

// The first column of the first row as text; empty when the statement returns no row.
std::string firstValue(db::Query& q, std::string sql) {
    q.close();
    q.setSql(std::move(sql));
    q.open();
    std::string value = q.eof() ? std::string{} : q.field(0).asString();
    q.close();
    return value;
}

}  // namespace

bool EmpresaIsValid(db::Query& scratch, std::int64_t empresaId) {
    scratch.close();
    scratch.setSql("select  empresa_id,  nome,  endereco,  numero,  cgc,  email,  telef,  bairro,  cidade,  estado,  cep "
                   "from empresa where empresa_id = " + std::to_string(empresaId));
    scratch.open();
    // The short-circuit keeps the fields from being read when no row came back.
    bool valid = !scratch.eof() && IsValidCnpj(scratch.field("cgc").asString()) &&
                 !Trim(scratch.field("estado").asString()).empty();
    scratch.close();
    return valid;
}

std::string CityName(db::Query& aux, std::int64_t cidadeId) {
    return firstValue(aux, "select nome_cidade from cidade where cidade_id = " + std::to_string(cidadeId));
}

std::string DefaultImsStore(db::Query& aux) {
    return firstValue(aux,
                      "select filial_id from filial where apagado = \"N\" and escritorio = \"N\" and loja_padrao_ims = \"S\"");
}

}  // namespace kel
