/*
 * Checks one export row for data the active layout needs, building report lines for the product,
 * manufacturer, prescriber or customer. Which checks apply comes from the layout's section of the
 * required-fields INI, read at construction. Every key consulted is marked in asked_, and on
 * destruction writeBack adds the asked keys the file lacks. Column indices are resolved by bind
 * once per query generation. check returns whether the row may still be exported.
 */
#include "extract/required_fields.h"

#include "data/data_module.h"
#include "base/encoding.h"
#include "data/lookups.h"
#include "base/text.h"
#include "db/query.h"
#include "settings/ini_file.h"
#include "settings/settings_files.h"

namespace kel {

using namespace literals;

namespace {

// Columns the check reads, resolved once per opened query.
enum Col {
    // Order must match kColumnNames, which is indexed by these values.
    cProdutoId, cNumlanc, cDescProd, cDescGrupo, cFabricantesId, cNomFabr, cCgc, cCrm, cMedicoId, cNomMedico,
    cMedEndereco, cMedBairro, cMedCep, cMedCidadeId, cMedUf, cMedFone, cClientesId, cFisJur, cNomCli, cDoc1,
    cEndereco, cCep, cCep2, cNumCli, cNumCli2, cCidadeId, cUf, cCount
};

// Every one of these columns must be in the query, since bind resolves each with columnIndex,
// which throws.
const char* const kColumnNames[cCount] = {
    "produto_id", "numlanc", "desc_prod", "desc_grupo", "fabricantes_id", "nom_fabr", "cgc", "crm", "medico_id",
    "nom_medico", "med_endereco", "med_bairro", "med_cep", "med_cidade_id", "med_uf", "med_fone", "clientes_id",
    "fis_jur", "nom_cli", "doc_1", "endereco", "cep", "cep2", "num_cli", "num_cli2", "cidade_id", "uf"};

// Index of a key in RequiredFieldKeys().
int keyIndex(const std::string& key) {
    const auto& keys = RequiredFieldKeys();
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (EqualsIgnoreCase(key, keys[i].key)) return static_cast<int>(i);
    return -1;
}

// Ids are padded to 13 characters so the report's id columns line up.
std::string id13(const db::Field& f) { return ZeroPadded(f.asInt64(), 13); }

}  // namespace

std::string RequiredFieldsSection(int activeExportLayout) {
    switch (activeExportLayout) {
    case kActiveIms: return "IMS";
    case kActiveGenexis: return "GENEXIS";
    // Any layout other than IMS and Genexis reads the CLOSE-UP section.
    default: return "CLOSE-UP";
    }
}

RequiredFieldCheck::RequiredFieldCheck(DataModule& dm, int activeExportLayout)
    : dm_(dm), layout_(activeExportLayout), section_(RequiredFieldsSection(activeExportLayout)) {
    IniFile ini(dm.appFolder() + kRequiredFieldsIni);
    const auto& keys = RequiredFieldKeys();
    // A key missing from the file reads as not required.
    for (std::size_t i = 0; i < keys.size(); ++i) required_[i] = ini.readBool(section_, keys[i].key, false);
    sendDivergent_ = SendDivergentRecords(dm.appFolder());
}

RequiredFieldCheck::~RequiredFieldCheck() {
    try {
        writeBack();
    } catch (...) {
        // A settings file that cannot be written must not turn a finished
        // export into a failed one.
    }
}

bool RequiredFieldCheck::isFieldRequired(const std::string& key) {
    int i = keyIndex(key);
    if (i < 0) return false;
    // Marked even when the answer is false, so writeBack stores the default for keys not yet in
    // the file.
    asked_[i] = true;
    return required_[i];
}

void RequiredFieldCheck::writeBack() {
    // Set before writing, so a failed save is not retried on destruction.
    if (written_) return;
    written_ = true;
    IniFile ini(dm_.appFolder() + kRequiredFieldsIni);
    bool changed = false;
    const auto& keys = RequiredFieldKeys();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // A key already in the file may have been changed in the settings
        // dialog while this run went on: the file's value is the newer one.
        if (!asked_[i] || ini.hasKey(section_, keys[i].key)) continue;
        ini.writeString(section_, keys[i].key, required_[i] ? "1" : "0");
        changed = true;
    }
    // The file is saved only when a key was added.
    if (changed) ini.save();
}

void RequiredFieldCheck::bind(db::Query& row) {
    // A reopened query gets a new generation, so its columns are resolved again even on the same
    // object.
    if (boundQuery_ == &row && boundGeneration_ == row.generation()) return;
    columns_.assign(cCount, -1);
    // A missing column throws here, before boundQuery_ is set, so the next call tries again.
    for (int c = 0; c < cCount; ++c) columns_[c] = row.columnIndex(kColumnNames[c]);
    boundQuery_ = &row;
    boundGeneration_ = row.generation();
}

std::string RequiredFieldCheck::cityName(std::int64_t cidadeId) {
    auto it = cities_.find(cidadeId);
    if (it != cities_.end()) return it->second;
    // Each city id is looked up once per check object. The name is cached even when empty.
    std::string name = CityName(*dm_.request.auxQuery, cidadeId);
    cities_.emplace(cidadeId, name);
    return name;
}

namespace {

// Keys in the order of RequiredFieldKeys().
enum Key { kDescProd, kNomMedico, kMedCep, kNomFabr, kMedBairro, kMedFone, kCgc, kMedEndereco, kMedUf, kMedCidade };

// The texts of the lines, converted once.
struct Messages {
    std::string noDescription = " - Produto sem descrição"_w;
    std::string noGroup = " - Produto sem grupo";
    std::string noManufacturer = " - Produto sem fabricante;";
    std::string noManufacturerCnpj = " - Fabricante sem CNPJ;";
    std::string noPrescriberName = "Nome do Medico Não Cadastrado;"_w;
    std::string noPrescriberStreet = " - Endereco do medico não cadastrado"_w;
    std::string noPrescriberDistrict = " - Bairro do medico não cadastrado"_w;
    std::string noPrescriberPostcode = " - Cep do medico não cadastrado"_w;
    std::string noPrescriberCity = " - Cidade do medico não cadastrada"_w;
    std::string noPrescriberState = " - UF do medico não cadatrada"_w;
    std::string noPrescriberPhone = " - Telefone do medico não cadastrado"_w;
    std::string noCustomerName = " - Nome do Cliente não Cadastrado"_w;
    std::string noCustomerCnpj = " - CNPJ do Cliente não Cadastrado"_w;
    std::string noCustomerStreet = " - Endereço do Cliente não Cadastrado"_w;
    std::string noCustomerPostcode = " - CEP do Cliente não Cadastrado"_w;
    std::string noCustomerNumber = " - Número do Endereço do Cliente não Cadastrado"_w;
    std::string noCustomerCity = " - Cidade do Cliente não Cadastrada"_w;
    std::string noCustomerState = " - UF do Cliente não Cadastrada"_w;
};

const Messages& messages() {
    // Built on first use and shared by every check.
    static const Messages m;
    return m;
}

}  // namespace

bool RequiredFieldCheck::check(db::Query& row, DivergenceList& divergences) {
    bind(row);
    const Messages& m = messages();
    std::string scratch;
    // Each call makes a fresh Field. All text reads share scratch, so each view is used before the
    // next read.
    auto f = [&](Col c) { return row.field(columns_[c]); };
    auto empty = [&](Col c) { return f(c).text(scratch).empty(); };
    // Customer checks use blank, which counts spaces-only text as missing; the other checks use
    // empty.
    auto blank = [&](Col c) { return Trim(f(c).text(scratch)).empty(); };
    auto required = [&](Key k) {
        asked_[k] = true;
        return required_[k];
    };

    std::string productLine;
    std::string manufacturerLine, customerLine, prescriberLine;
    bool failed = false;
    // Built once, with the product id, and returned by reference, so messages append to the same
    // line.
    auto product = [&]() -> std::string& {
        if (productLine.empty()) productLine = "Produto ID...: " + id13(f(cProdutoId));
        return productLine;
    };

    if (required(kDescProd) && empty(cDescProd)) {
        product() += m.noDescription;
        failed = true;
    }
    if (layout_ == kActiveIms && empty(cDescGrupo)) {
        product() += m.noGroup;
        failed = true;
    }
    const bool nomFabr = required(kNomFabr);
    const bool cgc = required(kCgc);
    // A manufacturer id of 0 counts as no manufacturer whenever either manufacturer key is
    // required.
    if ((nomFabr || cgc) && f(cFabricantesId).asInteger() == 0) {
        manufacturerLine = product() + m.noManufacturer;
        failed = true;
    }
    if (nomFabr && empty(cNomFabr)) {
        manufacturerLine = product() + m.noManufacturer;
        failed = true;
    }
    if (cgc && empty(cCgc)) {
        // The CNPJ message appends to an existing manufacturer line, or starts its own line with
        // the manufacturer id.
        if (manufacturerLine.empty()) manufacturerLine = "Fabricante ID: " + id13(f(cFabricantesId));
        manufacturerLine += m.noManufacturerCnpj;
        failed = true;
    }

    // Only the digits of crm are kept: "CRM 12.345" gives 12345. No digits gives 0, which skips
    // the prescriber checks.
    const std::int32_t councilNumber = ParseInt32Or(KeepDigits(f(cCrm).text(scratch)), 0);
    if (councilNumber != 0) {
        auto rule = [&](bool missing, const std::string& message) {
            if (!missing) return;
            if (prescriberLine.empty()) prescriberLine = "Medico ID....: " + id13(f(cMedicoId));
            prescriberLine += message;
            failed = true;
        };
        // The name's message follows the id directly.
        if (required(kNomMedico)) rule(empty(cNomMedico), m.noPrescriberName);
        if (required(kMedEndereco)) rule(empty(cMedEndereco), m.noPrescriberStreet);
        if (required(kMedBairro)) rule(empty(cMedBairro), m.noPrescriberDistrict);
        if (required(kMedCep)) rule(empty(cMedCep), m.noPrescriberPostcode);
        if (required(kMedCidade)) rule(cityName(f(cMedCidadeId).asInt64()).empty(), m.noPrescriberCity);
        if (required(kMedUf)) rule(empty(cMedUf), m.noPrescriberState);
        if (required(kMedFone)) rule(empty(cMedFone), m.noPrescriberPhone);
    } else if (layout_ == kActiveIms && f(cClientesId).asInteger() != 0 && f(cFisJur).text(scratch) == "J") {
        auto rule = [&](bool missing, const std::string& message) {
            if (!missing) return;
            if (customerLine.empty()) customerLine = "Cliente ID...: " + id13(f(cClientesId));
            customerLine += message;
            failed = true;
        };
        rule(blank(cNomCli), m.noCustomerName);
        rule(blank(cDoc1), m.noCustomerCnpj);
        rule(blank(cEndereco), m.noCustomerStreet);
        // The postcode counts as missing only when both cep and cep2 are blank; the number rule
        // below works the same way.
        rule(blank(cCep) && blank(cCep2), m.noCustomerPostcode);
        rule(blank(cNumCli) && blank(cNumCli2), m.noCustomerNumber);
        rule(Trim(cityName(f(cCidadeId).asInt64())).empty(), m.noCustomerCity);
        rule(blank(cUf), m.noCustomerState);
    }

    if (!failed) return true;
    // The report always holds the numlanc line and the product line, then any manufacturer,
    // customer and prescriber lines, in that order.
    divergences.push_back("NumLanc......: " + f(cNumlanc).asString());
    divergences.push_back(product());
    for (const std::string* line : {&manufacturerLine, &customerLine, &prescriberLine})
        if (!line->empty()) divergences.push_back(*line);
    // A failing row is still exported only in the Close-Up layout with sending of divergent
    // records on.
    return layout_ == kActiveCloseUp && sendDivergent_;
}

}  // namespace kel
