#include "extract/required_fields.h"

#include "app/data_module.h"
#include "app/encoding.h"
#include "app/lookups.h"
#include "app/text.h"
#include "db/query.h"
#include "settings/ini_file.h"
#include "settings/settings_files.h"

namespace kel {

using namespace literals;

namespace {

// Columns the check reads, resolved once per opened query.
enum Col {
    cProdutoId, cNumlanc, cDescProd, cDescGrupo, cFabricantesId, cNomFabr, cCgc, cCrm, cMedicoId, cNomMedico,
    cMedEndereco, cMedBairro, cMedCep, cMedCidadeId, cMedUf, cMedFone, cClientesId, cFisJur, cNomCli, cDoc1,
    cEndereco, cCep, cCep2, cNumCli, cNumCli2, cCidadeId, cUf, cCount
};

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

std::string id13(const db::Field& f) { return ZeroPadded(f.asInt64(), 13); }

}  // namespace

std::string RequiredFieldsSection(int activeExportLayout) {
    switch (activeExportLayout) {
    case kActiveIms: return "IMS";
    case kActiveGenexis: return "GENEXIS";
    default: return "CLOSE-UP";
    }
}

RequiredFieldCheck::RequiredFieldCheck(DataModule& dm, int activeExportLayout)
    : dm_(dm), layout_(activeExportLayout), section_(RequiredFieldsSection(activeExportLayout)) {
    IniFile ini(dm.appFolder() + kRequiredFieldsIni);
    const auto& keys = RequiredFieldKeys();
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
    asked_[i] = true;
    return required_[i];
}

void RequiredFieldCheck::writeBack() {
    if (written_) return;
    written_ = true;
    IniFile ini(dm_.appFolder() + kRequiredFieldsIni);
    bool changed = false;
    const auto& keys = RequiredFieldKeys();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (!asked_[i]) continue;
        const std::string value = required_[i] ? "1" : "0";
        if (ini.hasKey(section_, keys[i].key) && ini.readString(section_, keys[i].key, "") == value) continue;
        ini.writeString(section_, keys[i].key, value);
        changed = true;
    }
    if (changed) ini.save();
}

void RequiredFieldCheck::bind(db::Query& row) {
    if (boundQuery_ == &row && boundGeneration_ == row.generation()) return;
    columns_.assign(cCount, -1);
    for (int c = 0; c < cCount; ++c) columns_[c] = row.columnIndex(kColumnNames[c]);
    boundQuery_ = &row;
    boundGeneration_ = row.generation();
}

std::string RequiredFieldCheck::cityName(std::int64_t cidadeId) {
    auto it = cities_.find(cidadeId);
    if (it != cities_.end()) return it->second;
    std::string name = CityName(*dm_.request.auxQuery, cidadeId);
    cities_.emplace(cidadeId, name);
    return name;
}

bool RequiredFieldCheck::check(db::Query& row, DivergenceList& divergences) {
    bind(row);
    auto f = [&](Col c) { return row.field(columns_[c]); };
    auto text = [&](Col c) { return f(c).asString(); };

    std::string productLine = "Produto ID...: " + id13(f(cProdutoId));
    std::string manufacturerLine, customerLine, prescriberLine;
    bool failed = false;

    if (isFieldRequired("desc_prod") && text(cDescProd).empty()) {
        productLine += " - Produto sem descrição"_w;
        failed = true;
    }
    if (layout_ == kActiveIms && text(cDescGrupo).empty()) {
        productLine += " - Produto sem grupo";
        failed = true;
    }
    const bool nomFabr = isFieldRequired("nom_fabr");
    const bool cgc = isFieldRequired("cgc");
    if ((nomFabr || cgc) && f(cFabricantesId).asInteger() == 0) {
        manufacturerLine = productLine + " - Produto sem fabricante;";
        failed = true;
    }
    if (nomFabr && text(cNomFabr).empty()) {
        manufacturerLine = productLine + " - Produto sem fabricante;";
        failed = true;
    }
    if (cgc && text(cCgc).empty()) {
        if (manufacturerLine.empty()) manufacturerLine = "Fabricante ID: " + id13(f(cFabricantesId));
        manufacturerLine += " - Fabricante sem CNPJ;";
        failed = true;
    }

    const std::int32_t councilNumber = ParseInt32Or(KeepDigits(text(cCrm)), 0);
    if (councilNumber != 0) {
        auto prescriberHead = [&] { return "Medico ID....: " + id13(f(cMedicoId)); };
        if (isFieldRequired("nom_medico") && text(cNomMedico).empty()) {
            prescriberLine = prescriberHead() + "Nome do Medico Não Cadastrado;"_w;
            failed = true;
        }
        auto rule = [&](const char* key, bool missing, const std::string& message) {
            if (!isFieldRequired(key) || !missing) return;
            if (prescriberLine.empty()) prescriberLine = prescriberHead();
            prescriberLine += message;
            failed = true;
        };
        rule("med_endereco", text(cMedEndereco).empty(), " - Endereco do medico não cadastrado"_w);
        rule("med_bairro", text(cMedBairro).empty(), " - Bairro do medico não cadastrado"_w);
        rule("med_cep", text(cMedCep).empty(), " - Cep do medico não cadastrado"_w);
        if (isFieldRequired("med_cidade"))
            rule("med_cidade", cityName(f(cMedCidadeId).asInt64()).empty(), " - Cidade do medico não cadastrada"_w);
        rule("med_uf", text(cMedUf).empty(), " - UF do medico não cadatrada"_w);
        rule("med_fone", text(cMedFone).empty(), " - Telefone do medico não cadastrado"_w);
    } else if (f(cClientesId).asInteger() != 0 && text(cFisJur) == "J" && layout_ == kActiveIms) {
        auto blank = [&](Col c) { return Trim(text(c)).empty(); };
        auto rule = [&](bool missing, const std::string& message) {
            if (!missing) return;
            if (customerLine.empty()) customerLine = "Cliente ID...: " + id13(f(cClientesId));
            customerLine += message;
            failed = true;
        };
        rule(blank(cNomCli), " - Nome do Cliente não Cadastrado"_w);
        rule(blank(cDoc1), " - CNPJ do Cliente não Cadastrado"_w);
        rule(blank(cEndereco), " - Endereço do Cliente não Cadastrado"_w);
        rule(blank(cCep) && blank(cCep2), " - CEP do Cliente não Cadastrado"_w);
        rule(blank(cNumCli) && blank(cNumCli2), " - Número do Endereço do Cliente não Cadastrado"_w);
        rule(Trim(cityName(f(cCidadeId).asInt64())).empty(), " - Cidade do Cliente não Cadastrada"_w);
        rule(blank(cUf), " - UF do Cliente não Cadastrada"_w);
    }

    if (!failed) return true;
    divergences.push_back("NumLanc......: " + text(cNumlanc));
    divergences.push_back(productLine);
    for (const std::string* line : {&manufacturerLine, &customerLine, &prescriberLine})
        if (!line->empty()) divergences.push_back(*line);
    return layout_ == kActiveCloseUp && sendDivergent_;
}

}  // namespace kel
