/*
 * Turns rows of the sales movement query into customers-file, product and sale records through
 * ImsRecords. party picks the record from the profile and the row: prescriber for a prescription
 * sale, customer when boughtAsCustomer holds, otherwise an establishment. sale picks its customer
 * code by the same order of cases. Each party and product key goes into the item register before
 * its record is built, so a repeated key on a later row writes nothing. Column indexes are cached
 * per query, company validity and city names per id, and the record writers catch every exception
 * so a failing row is skipped and the run goes on.
 */
#include "layouts/ims/ims_row_records.h"

#include "data/data_module.h"
#include "base/date_time.h"
#include "run/export_request.h"
#include "data/lookups.h"
#include "base/text.h"
#include "run/user_interaction.h"
#include "db/query.h"
#include "layouts/ims/ims_records.h"
#include "layouts/shared/export_registers.h"
#include "layouts/shared/fixed_width.h"

namespace kel {

// Index of each column the records read, looked up by name once per bound query rather than per
// row.
struct ImsRowRecords::Columns {
    explicit Columns(const db::Query& q)
        : clientesId(q.columnIndex("clientes_id")), medicoId(q.columnIndex("medico_id")),
          empresaId(q.columnIndex("empresa_id")), fisJur(q.columnIndex("fis_jur")),
          comReceita(q.columnIndex("com_receita")), doc1(q.columnIndex("doc_1")), doc2(q.columnIndex("doc_2")),
          tipo1(q.columnIndex("tipo_1")), nomCli(q.columnIndex("nom_cli")), endereco(q.columnIndex("endereco")),
          numCli(q.columnIndex("num_cli")), numCli2(q.columnIndex("num_cli2")),
          complemento(q.columnIndex("complemento")), cep(q.columnIndex("cep")), cep2(q.columnIndex("cep2")),
          bairro(q.columnIndex("bairro")), cidadeId(q.columnIndex("cidade_id")), uf(q.columnIndex("uf")),
          telefone1(q.columnIndex("telefone1")), fax(q.columnIndex("fax")), cadCli(q.columnIndex("cad_cli")),
          email(q.columnIndex("email")), crmIms(q.columnIndex("crm_ims")), nomMedico(q.columnIndex("nom_medico")),
          medEndereco(q.columnIndex("med_endereco")), medNumero(q.columnIndex("med_numero")),
          medBairro(q.columnIndex("med_bairro")), medCep(q.columnIndex("med_cep")),
          medCidadeId(q.columnIndex("med_cidade_id")), medUf(q.columnIndex("med_uf")),
          medFone(q.columnIndex("med_fone")), medCadastro(q.columnIndex("med_cadastro")),
          cgcEmpresa(q.columnIndex("cgc_empresa")), codigoIms(q.columnIndex("codigo_ims")),
          cgcFilial(q.columnIndex("cgc_filial")), filialId(q.columnIndex("filial_id")),
          produtoId(q.columnIndex("produto_id")), barras(q.columnIndex("barras")),
          descProd(q.columnIndex("desc_prod")), nomFabr(q.columnIndex("nom_fabr")),
          precoCmpUn(q.columnIndex("preco_cmp_un")), descGrupo(q.columnIndex("desc_grupo")),
          clasfis(q.columnIndex("clasfis")), cadProd(q.columnIndex("cad_prod")),
          devolucao(q.columnIndex("devolucao")), quantiUni(q.columnIndex("quanti_uni")) {}

    int clientesId, medicoId, empresaId, fisJur, comReceita, doc1, doc2, tipo1, nomCli, endereco, numCli, numCli2,
        complemento, cep, cep2, bairro, cidadeId, uf, telefone1, fax, cadCli, email, crmIms, nomMedico, medEndereco,
        medNumero, medBairro, medCep, medCidadeId, medUf, medFone, medCadastro, cgcEmpresa, codigoIms, cgcFilial,
        filialId, produtoId, barras, descProd, nomFabr, precoCmpUn, descGrupo, clasfis, cadProd, devolucao,
        quantiUni;
};

namespace {

std::string str(const db::Query& row, int column) { return row.field(column).asString(); }

// "Rua X" + "," + "120": the address and number as one field.
std::string joined(const std::string& street, const std::string& number) { return street + "," + number; }

}  // namespace

// profile_ chooses the rules in party, establishment and sale; the register is shared, so its keys
// stay across calls.
ImsRowRecords::ImsRowRecords(DataModule& dm, ImsRecords& records, ItemRegister& items, int profile)
    : dm_(dm), records_(records), items_(items), profile_(profile) {}

const ImsRowRecords::Columns& ImsRowRecords::columns(const db::Query& row) {
    // Rebuilt when nothing is cached, when another query object comes in, or when the same query's
    // generation has changed since the indexes were taken.
    if (!columns_ || bound_ != &row || generation_ != row.generation()) {
        columns_ = std::make_shared<Columns>(row);
        bound_ = &row;
        generation_ = row.generation();
    }
    return *columns_;
}

bool ImsRowRecords::companyIsValid(std::int64_t empresaId) {
    // A company's row does not change during a run; one look per company.
    auto it = companies_.find(empresaId);
    // EmpresaIsValid runs on the data module's oTemp query once per id; later calls read the map.
    if (it == companies_.end()) it = companies_.emplace(empresaId, EmpresaIsValid(dm_.oTemp, empresaId)).first;
    return it->second;
}

std::string ImsRowRecords::cityName(std::int64_t cidadeId) {
    // The look-up uses the auxiliary query, which establishment also opens and closes.
    auto it = cities_.find(cidadeId);
    if (it == cities_.end()) it = cities_.emplace(cidadeId, CityName(*dm_.request.auxQuery, cidadeId)).first;
    return it->second;
}

bool ImsRowRecords::boughtAsCustomer(const db::Query& row) {
    const Columns& c = columns(row);
    // A customer id of 0 means not bought as a customer, whatever fis_jur holds. Otherwise fis_jur
    // "J" passes, or a text reading as 62; any other text reads as 0 and fails.
    if (row.field(c.clientesId).asInt64() == 0) return false;
    const std::string fisJur = str(row, c.fisJur);
    return fisJur == "J" || ParseInt32Or(fisJur, 0) == 62;
}

void ImsRowRecords::party(const db::Query& row, ExportFile& customers) {
    const Columns& c = columns(row);
    // Network and distributor profiles always write the establishment; other profiles try
    // prescriber, then customer, then establishment.
    if (profile_ == kProfileNetwork || profile_ == kProfileDistributor) establishment(row, customers);
    else if (str(row, c.comReceita) == "S") prescriber(row, customers);
    else if (boughtAsCustomer(row)) customer(row, customers);
    else establishment(row, customers);
}

void ImsRowRecords::customer(const db::Query& row, ExportFile& customers) {
    try {
        const Columns& c = columns(row);
        const std::int64_t id = row.field(c.clientesId).asInt64();
        // The key is registered before the record is built, so a customer whose record fails is
        // not tried again on a later row.
        if (items_.find(kItemCustomer, static_cast<double>(id))) return;
        items_.append({kItemCustomer, static_cast<double>(id), {}, 0, {}});
        ImsParty p;
        p.documentType = 1;
        // Digits of doc_1, or of doc_2 when doc_1 has none.
        p.document = KeepDigits(str(row, c.doc1));
        if (p.document.empty()) p.document = KeepDigits(str(row, c.doc2));
        p.code = std::to_string(id);
        p.shortName = p.name = str(row, c.nomCli);
        const std::string number = str(row, c.numCli);
        // Street and number as "Rua X,120"; num_cli2 stands in for an empty num_cli, as cep2 does
        // for cep below.
        p.address = joined(str(row, c.endereco), number.empty() ? str(row, c.numCli2) : number);
        p.district = str(row, c.complemento);
        const std::string cep = str(row, c.cep);
        p.cep = cep.empty() ? str(row, c.cep2) : cep;
        p.city = cityName(row.field(c.cidadeId).asInt64());
        p.state = str(row, c.uf);
        p.telephone = str(row, c.telefone1);
        p.fax = str(row, c.fax);
        p.registrationDate = row.field(c.cadCli).asDateTime();
        p.email = str(row, c.email);
        p.partyKind = kPartyCustomer;
        records_.party(customers, p);
    } catch (const std::exception&) {
    }
}

void ImsRowRecords::prescriber(const db::Query& row, ExportFile& customers) {
    try {
        const Columns& c = columns(row);
        const std::int64_t id = row.field(c.medicoId).asInt64();
        if (items_.find(kItemPrescriber, static_cast<double>(id))) return;
        items_.append({kItemPrescriber, static_cast<double>(id), {}, 0, {}});
        ImsParty p;
        // Document type 3 and the council text crm_ims, which ImsPartyLine writes as is.
        p.documentType = 3;
        p.document = str(row, c.crmIms);
        p.code = std::to_string(id);
        p.shortName = p.name = str(row, c.nomMedico);
        // Prescribers have no fallback columns, and their fax and e-mail stay empty.
        p.address = joined(str(row, c.medEndereco), str(row, c.medNumero));
        p.district = str(row, c.medBairro);
        p.cep = str(row, c.medCep);
        p.city = cityName(row.field(c.medCidadeId).asInt64());
        p.state = str(row, c.medUf);
        p.telephone = str(row, c.medFone);
        p.registrationDate = row.field(c.medCadastro).asDateTime();
        p.partyKind = kPartyPrescriber;
        records_.party(customers, p);
    } catch (const std::exception&) {
    }
}

void ImsRowRecords::establishment(const db::Query& row, ExportFile& customers) {
    db::Query& aux = *dm_.request.auxQuery;
    try {
        const Columns& c = columns(row);
        const std::int64_t empresaId = row.field(c.empresaId).asInt64();
        ImsParty p;
        // Three sources: a valid company of the row under the delivery profile, the customer's own
        // data under the distributor profile, otherwise the branch. Each registers its key (id
        // plus document) before reading, so a key whose look-up finds no row is not tried again.
        if (profile_ == kProfileDelivery && empresaId > 0 && companyIsValid(empresaId)) {
            const std::string cnpj = str(row, c.cgcEmpresa);
            if (items_.find(kItemEstablishment, static_cast<double>(empresaId), cnpj)) return;
            items_.append({kItemEstablishment, static_cast<double>(empresaId), {}, 0, cnpj});
            aux.close();
            // The company's own row, with the city name from cidade when its id matches and the
            // text column e.cidade otherwise.
            aux.setSql(" select   e.empresa_id,   e.nome,   e.endereco,   e.numero,   e.cgc,   e.email,   e.telef,  "
                       " e.bairro,   e.cidade_id,   e.estado,   e.cep,   coalesce(c.nome_cidade, e.cidade) as "
                       "desc_cidade  from   empresa e  left join cidade c on(c.cidade_id = e.cidade_id)  where  "
                       " e.empresa_id = " +
                       std::to_string(empresaId));
            aux.open();
            if (aux.eof()) {
                aux.close();
                return;
            }
            p.documentType = 1;
            p.document = aux.field("cgc").asString();
            p.code = std::to_string(empresaId);
            p.shortName = p.name = aux.field("nome").asString();
            p.address = joined(aux.field("endereco").asString(), aux.field("numero").asString());
            p.district = aux.field("bairro").asString();
            p.cep = aux.field("cep").asString();
            p.city = aux.field("desc_cidade").asString();
            p.state = aux.field("estado").asString();
            p.telephone = aux.field("telef").asString();
            p.email = aux.field("email").asString();
            p.partyKind = kPartyCompany;
        } else if (profile_ == kProfileDistributor) {
            // The key pairs the customer id with doc_1, so the same customer with another document
            // is written again.
            const std::int64_t clienteId = row.field(c.clientesId).asInt64();
            const std::string doc = str(row, c.doc1);
            if (items_.find(kItemEstablishment, static_cast<double>(clienteId), doc)) return;
            items_.append({kItemEstablishment, static_cast<double>(clienteId), {}, 0, doc});
            aux.close();
            // Only the city name comes from the database here; a missing city leaves it empty.
            aux.setSql(" select c.cidade_id, c.nome_cidade from cidade c where cidade_id = " +
                       std::to_string(row.field(c.cidadeId).asInteger()));
            aux.open();
            p.documentType = row.field(c.tipo1).asInteger();
            p.document = doc;
            // The document must read as a whole number; otherwise ConversionError ends this record
            // in the catch below.
            p.code = RequireWholeNumber(doc, "document");
            p.shortName = p.name = str(row, c.nomCli);
            p.address = joined(str(row, c.endereco), str(row, c.numCli));
            p.district = str(row, c.bairro);
            p.cep = str(row, c.cep);
            p.city = aux.eof() ? std::string{} : aux.field("nome_cidade").asString();
            p.state = str(row, c.uf);
            p.telephone = str(row, c.telefone1);
            p.email = str(row, c.email);
            p.partyKind = kPartyEstablishment;
        } else {
            // The key is the row's IMS code with the branch CNPJ column; the record itself is
            // built from the branch row read below.
            const std::int64_t codigoIms = row.field(c.codigoIms).asInt64();
            const std::string cnpj = str(row, c.cgcFilial);
            if (items_.find(kItemEstablishment, static_cast<double>(codigoIms), cnpj)) return;
            items_.append({kItemEstablishment, static_cast<double>(codigoIms), {}, 0, cnpj});
            aux.close();
            aux.setSql("select filial_id, nome, ender, numero, cgc, email, telefone, bairro, cidade, UF, cep, reduz, "
                       "codigo_ims from filial where filial_id = " +
                       std::to_string(row.field(c.filialId).asInteger()) + " and uf <> \"\"");
            aux.open();
            if (aux.eof()) {
                aux.close();
                return;
            }
            p.documentType = 1;
            p.document = aux.field("cgc").asString();
            // The branch CNPJ must read as a whole number, or no record is written.
            p.code = RequireWholeNumber(p.document, "CNPJ");
            // Short name from reduz and full name from nome, where the other cases take both from
            // one column.
            p.shortName = aux.field("reduz").asString();
            p.name = aux.field("nome").asString();
            p.address = joined(aux.field("ender").asString(), aux.field("numero").asString());
            p.district = aux.field("bairro").asString();
            p.cep = aux.field("cep").asString();
            p.city = aux.field("cidade").asString();
            p.state = aux.field("UF").asString();
            p.telephone = aux.field("telefone").asString();
            p.email = aux.field("email").asString();
            p.partyKind = kPartyEstablishment;
        }
        // Closed before the write and again in the catch; the early returns either close it
        // themselves or have not opened it.
        aux.close();
        records_.party(customers, p);
    } catch (const std::exception&) {
        aux.close();
    }
}

void ImsRowRecords::product(const db::Query& row, ExportFile& products) {
    try {
        const Columns& c = columns(row);
        // Buffer for the text() views read below.
        std::string scratch;
        const db::Field id = row.field(c.produtoId);
        const double codigo = static_cast<double>(id.asInt64());
        if (items_.find(kItemProduct, codigo)) return;
        // Refused only for a key already there, which the look-up rules out;
        // the record is written all the same.
        if (!items_.append({kItemProduct, codigo, {}, 0, {}}))
            ShowAlert(dm_.ui, std::string(id.text(scratch)), AlertKind::Error);
        ImsProduct p;
        // A fractional product id throws in WholeNumberOf and skips the record, while the key
        // stays registered.
        p.productCode = WholeNumberOf(id);
        // A bar code that is not a whole number goes out as "0".
        p.barCode = WholeNumberText(row.field(c.barras).text(scratch)).value_or("0");
        p.description = str(row, c.descProd);
        p.manufacturer = str(row, c.nomFabr);
        p.price = row.field(c.precoCmpUn).asMoney();
        p.group = str(row, c.descGrupo);
        p.fiscalClass = str(row, c.clasfis);
        p.registrationDate = row.field(c.cadProd).asDateTime();
        records_.product(products, p);
    } catch (const std::exception&) {
    }
}

void ImsRowRecords::sale(const db::Query& row, ExportFile& sales, const DateTime& day) {
    try {
        const Columns& c = columns(row);
        ImsSale s;
        // devolucao "S" marks a return ('D'); anything else is a sale ('N').
        s.flag = str(row, c.devolucao) == "S" ? 'D' : 'N';
        const std::int64_t empresaId = row.field(c.empresaId).asInt64();
        // The same order of cases as party, so the sale's customer kind follows the party record
        // chosen for the row.
        if (profile_ == kProfileNetwork) {
            s.customerKind = kPartyEstablishment;
            // The branch CNPJ column must read as a whole number; a value that does not throws,
            // and the sale is not written.
            s.customerCode = RequireWholeNumber(str(row, c.cgcFilial), "CNPJ");
        } else if (profile_ == kProfileDistributor) {
            s.customerKind = kPartyEstablishment;
            s.customerCode = RequireWholeNumber(str(row, c.doc1), "document");
        } else if (str(row, c.comReceita) == "S") {
            s.customerKind = kPartyPrescriber;
            s.customerCode = std::to_string(row.field(c.medicoId).asInt64());
        } else if (boughtAsCustomer(row)) {
            s.customerKind = kPartyCustomer;
            s.customerCode = std::to_string(row.field(c.clientesId).asInt64());
        } else if (profile_ == kProfileDelivery && empresaId > 0 && companyIsValid(empresaId)) {
            s.customerKind = kPartyCompany;
            s.customerCode = std::to_string(empresaId);
        } else {
            s.customerKind = kPartyEstablishment;
            s.customerCode = RequireWholeNumber(str(row, c.cgcFilial), "CNPJ");
        }
        // Only the day of the month goes into the record.
        s.day = day.day();
        // quanti_uni as an integer; ImsRecords::sale adds it to the sold or returned total by the
        // flag.
        s.quantity = row.field(c.quantiUni).asInteger();
        s.productCode = WholeNumberOf(row.field(c.produtoId));
        records_.sale(sales, s);
    } catch (const std::exception&) {
    }
}

}  // namespace kel
