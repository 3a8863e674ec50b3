/*
 * Tests RequiredFieldCheck, which examines the current row of a sales query for missing data and
 * appends divergence lines to a DivergenceList. Each case writes the layout's section of
 * Obrigatorios.ini and the divergent-row flag of ConfigIMPORT.ini. It then opens a one-row select
 * built from kCompleteRow with some columns overridden, and compares the check's result and its
 * lines after converting them from cp1252 to UTF-8. Two further tests show that the settings file
 * is read when a check is built and is updated only after the check is destroyed.
 */
#include <gtest/gtest.h>

#include <map>

#include "data/data_module.h"
#include "base/encoding.h"
#include "extract/required_fields.h"
#include "settings/ini_file.h"
#include "scripted_interaction.h"
#include "temp_dir.h"
#include "test_database.h"

using namespace kel;
using namespace kel::literals;

namespace {

// A sales movement row with everything the check reads present.
const std::vector<std::pair<std::string, std::string>> kCompleteRow = {
    {"produto_id", "42"}, {"numlanc", "'777'"}, {"desc_prod", "'Dipirona'"}, {"desc_grupo", "'Geral'"},
    {"fabricantes_id", "20"}, {"nom_fabr", "'Lab'"}, {"cgc", "'11222333000181'"}, {"crm", "'12345'"},
    {"MEDICO_ID", "300"}, {"nom_medico", "'Ana'"}, {"med_endereco", "'Rua A'"}, {"med_bairro", "'Centro'"},
    {"med_cep", "'01000000'"}, {"med_cidade_id", "10"}, {"med_uf", "'SP'"}, {"med_fone", "'1111'"},
    {"clientes_id", "501"}, {"fis_jur", "'J'"}, {"nom_cli", "'Empresa'"}, {"doc_1", "'11222333000181'"},
    {"endereco", "'Av B'"}, {"cep", "'02000000'"}, {"cep2", "NULL"}, {"num_cli", "'10'"}, {"num_cli2", "NULL"},
    {"cidade_id", "10"}, {"uf", "'SP'"}};

// Sets each of the ten configurable keys to 1, in CRLF form; used as a section body, it turns
// every optional rule on.
const char* kAllKeys = "desc_prod=1\r\nnom_medico=1\r\nmed_cep=1\r\nnom_fabr=1\r\nmed_bairro=1\r\nmed_fone=1\r\n"
                       "cgc=1\r\nmed_endereco=1\r\nmed_uf=1\r\nmed_cidade=1\r\n";

struct Case {
    const char* name;
    int layout;
    std::string requiredKeys;  // body of the layout's section
    // Replacement SQL literals keyed by column name, quotes included; in these cases NULL and ''
    // both count as a missing value.
    std::map<std::string, std::string> overrides;
    // Written as the divergent-row flag; in these cases only kActiveCloseUp reacts to it.
    bool sendDivergent;
    // What check must return: true when the row may be exported.
    bool expected;
    std::vector<std::string> lines;  // UTF-8
};

class RequiredFieldsTest : public test::DatabaseTest {
protected:
    static void SetUpTestSuite() {
        // City 10 is the only city, so any other med_cidade_id or cidade_id counts as a missing
        // city.
        SetUpTestSuiteWith("insert into cidade (cidade_id, nome_cidade) values (10, 'Belo Horizonte')");
    }

    void SetUp() override {
        DatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Writes the test database's ini into the temporary directory before the DataModule is
        // built on that directory, so connectDatabase reaches the test server.
        database().writeSystemIni(dir.path());
        dm = std::make_unique<DataModule>(dir.path(), ui);
        ASSERT_TRUE(dm->connectDatabase());
        // Points the request at the module's two queries; openRow fills oConsulta, the query
        // passed to check.
        dm->request.mainQuery = &dm->oConsulta;
        dm->request.auxQuery = &dm->oConsultaAux;
    }

    void openRow(const std::map<std::string, std::string>& overrides) {
        // Builds "select value as column, ..." over kCompleteRow in its order. Override keys that
        // are not in that list are ignored, so {desc_prod: "''"} only swaps the literal in front
        // of "as desc_prod".
        std::string sql = "select ";
        for (std::size_t i = 0; i < kCompleteRow.size(); ++i) {
            auto it = overrides.find(kCompleteRow[i].first);
            sql += (i ? ", " : "") + (it != overrides.end() ? it->second : kCompleteRow[i].second) + " as " +
                   kCompleteRow[i].first;
        }
        // The statement is passed in cp1252, the same encoding the divergence lines come back in.
        dm->oConsulta.setSql(utf8ToCp1252(sql));
        dm->oConsulta.open();
    }

    void writeSettings(const Case& c) {
        static const char* sections[] = {"IMS", "GENEXIS", "CLOSE-UP"};
        // c.layout indexes sections, so it must be 0, 1 or 2. Every case overwrites both files, so
        // no setting carries over from one case to the next.
        dir.write("Obrigatorios.ini", std::string("[") + sections[c.layout] + "]\r\n" + c.requiredKeys);
        dir.write("ConfigIMPORT.ini", std::string("[close]\r\nenviar_reg_divergentes=") + (c.sendDivergent ? "1" : "0") + "\r\n");
    }

    test::TempDir dir;
    test::ScriptedInteraction ui;
    std::unique_ptr<DataModule> dm;
};

// The expected product line: the fixed label with product 42 padded to 13 digits, followed by the
// case's messages.
std::string P(const char* tail) { return std::string("Produto ID...: 0000000000042") + tail; }

TEST_F(RequiredFieldsTest, RulesTable) {
    // The first line is always the sale number as stored, and the second the product line with any
    // product messages. A manufacturer id of NULL or 0 repeats the product line with "sem
    // fabricante", and a missing CNPJ then joins that same line; otherwise the CNPJ gets its own
    // line. Prescriber problems always get their own line. A CRM of letters or empty text switches
    // to the customer rules, while zeros, NULL or a value beyond 32 bits skip the prescriber
    // rules. Blanks count as present for product, manufacturer and prescriber names, but as
    // missing for the customer name.
    const Case cases[] = {
        {"complete row passes", kActiveIms, kAllKeys, {}, true, true, {}},
        {"no group fails for IMS only", kActiveIms, "", {{"desc_grupo", "NULL"}}, true, false,
         {"NumLanc......: 777", P(" - Produto sem grupo")}},
        {"no group is fine for Genexis", kActiveGenexis, "", {{"desc_grupo", "''"}}, true, true, {}},
        {"Close-Up exports a divergent row while allowed", kActiveCloseUp, "desc_prod=1\r\n", {{"desc_prod", "''"}},
         true, true, {"NumLanc......: 777", P(" - Produto sem descrição")}},
        {"Close-Up skips it when not allowed", kActiveCloseUp, "desc_prod=1\r\n", {{"desc_prod", "NULL"}}, false,
         false, {"NumLanc......: 777", P(" - Produto sem descrição")}},
        {"Genexis always skips", kActiveGenexis, "desc_prod=1\r\n", {{"desc_prod", "''"}}, true, false,
         {"NumLanc......: 777", P(" - Produto sem descrição")}},
        {"a key set to 0 is not required", kActiveCloseUp, "desc_prod=0\r\n", {{"desc_prod", "''"}}, false, true, {}},
        {"manufacturer line repeats the product line", kActiveIms, "desc_prod=1\r\nnom_fabr=1\r\n",
         {{"desc_prod", "''"}, {"fabricantes_id", "NULL"}}, true, false,
         {"NumLanc......: 777", P(" - Produto sem descrição"), P(" - Produto sem descrição - Produto sem fabricante;")}},
        {"manufacturer without CNPJ", kActiveCloseUp, "cgc=1\r\n", {{"cgc", "''"}}, false, false,
         {"NumLanc......: 777", P(""), "Fabricante ID: 0000000000020 - Fabricante sem CNPJ;"}},
        {"no manufacturer and no CNPJ", kActiveCloseUp, "cgc=1\r\n", {{"cgc", "''"}, {"fabricantes_id", "0"}}, false,
         false, {"NumLanc......: 777", P(""), P(" - Produto sem fabricante; - Fabricante sem CNPJ;")}},
        {"name and state of the prescriber run together", kActiveCloseUp, "nom_medico=1\r\nmed_uf=1\r\n",
         {{"nom_medico", "''"}, {"med_uf", "NULL"}}, false, false,
         {"NumLanc......: 777", P(""),
          "Medico ID....: 0000000000300Nome do Medico Não Cadastrado; - UF do medico não cadatrada"}},
        {"every prescriber rule in order", kActiveGenexis, kAllKeys,
         {{"med_endereco", "''"}, {"med_bairro", "NULL"}, {"med_cep", "''"}, {"med_cidade_id", "99"},
          {"med_uf", "''"}, {"med_fone", "NULL"}, {"MEDICO_ID", "NULL"}},
         true, false,
         {"NumLanc......: 777", P(""),
          "Medico ID....: 0000000000000 - Endereco do medico não cadastrado - Bairro do medico não cadastrado - Cep do "
          "medico não cadastrado - Cidade do medico não cadastrada - UF do medico não cadatrada - Telefone do medico "
          "não cadastrado"}},
        {"blanks count as present for product and prescriber", kActiveIms, kAllKeys,
         {{"desc_prod", "'   '"}, {"nom_medico", "' '"}, {"nom_fabr", "' '"}}, true, true, {}},
        {"council number with letters only: customer rules", kActiveIms, kAllKeys,
         {{"crm", "'ABC'"}, {"nom_medico", "''"}, {"nom_cli", "'  '"}}, true, false,
         {"NumLanc......: 777", P(""), "Cliente ID...: 0000000000501 - Nome do Cliente não Cadastrado"}},
        {"council number of zeros: no prescriber", kActiveIms, kAllKeys, {{"crm", "'0000'"}, {"nom_medico", "NULL"}},
         true, true, {}},
        {"council number beyond 32 bits: no prescriber", kActiveIms, kAllKeys,
         {{"crm", "'99999999999'"}, {"nom_medico", "NULL"}}, true, true, {}},
        {"council number NULL: no prescriber", kActiveCloseUp, kAllKeys, {{"crm", "NULL"}, {"nom_medico", "NULL"}},
         false, true, {}},
        {"every customer rule in order", kActiveIms, "",
         {{"crm", "''"}, {"nom_cli", "NULL"}, {"doc_1", "' '"}, {"endereco", "''"}, {"cep", "' '"}, {"cep2", "NULL"},
          {"num_cli", "NULL"}, {"num_cli2", "' '"}, {"cidade_id", "98"}, {"uf", "NULL"}},
         true, false,
         {"NumLanc......: 777", P(""),
          "Cliente ID...: 0000000000501 - Nome do Cliente não Cadastrado - CNPJ do Cliente não Cadastrado - Endereço "
          "do Cliente não Cadastrado - CEP do Cliente não Cadastrado - Número do Endereço do Cliente não Cadastrado - "
          "Cidade do Cliente não Cadastrada - UF do Cliente não Cadastrada"}},
        {"one of two postcodes is enough", kActiveIms, "", {{"crm", "''"}, {"cep", "NULL"}, {"cep2", "'01'"}}, true,
         true, {}},
        {"customer rules never for persons", kActiveIms, "", {{"crm", "''"}, {"fis_jur", "'F'"}, {"nom_cli", "NULL"}},
         true, true, {}},
        {"customer rules never outside IMS", kActiveGenexis, "", {{"crm", "''"}, {"nom_cli", "NULL"}}, true, true, {}},
        {"customer rules need a customer", kActiveIms, "", {{"crm", "''"}, {"clientes_id", "NULL"}, {"nom_cli", "NULL"}},
         true, true, {}},
        {"a sale number that is text", kActiveIms, "", {{"desc_grupo", "''"}, {"numlanc", "'A-1'"}}, true, false,
         {"NumLanc......: A-1", P(" - Produto sem grupo")}},
    };
    // Each case rewrites both files and builds a fresh check, because a check reads its settings
    // when it is built.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeSettings(c);
        openRow(c.overrides);
        DivergenceList list;
        RequiredFieldCheck check(*dm, c.layout);
        // Under kActiveIms and kActiveGenexis any divergence makes the result false.
        // kActiveCloseUp returns false only when the divergent-row flag is 0, yet it writes the
        // lines either way.
        EXPECT_EQ(check.check(dm->oConsulta, list), c.expected);
        std::vector<std::string> utf8;
        // The lines come back in cp1252 and are converted so they compare with the UTF-8
        // expectations.
        for (const auto& l : list) utf8.push_back(cp1252ToUtf8(l));
        EXPECT_EQ(utf8, c.lines);
    }
}

TEST_F(RequiredFieldsTest, SettingsAreReadOnceAndTheRunOnlyAddsTheKeysTheFileLacks) {
    // The file starts with nom_fabr=1 and an unrelated section; desc_prod is absent, so the check
    // reads it as 0.
    dir.write("Obrigatorios.ini", "[IMS]\r\nnom_fabr=1\r\n[outra]\r\nx=1\r\n");
    // An empty CRM leaves no prescriber, and the empty group is a divergence under kActiveIms.
    openRow({{"crm", "''"}, {"desc_grupo", "''"}});
    DivergenceList list;
    const std::string savedMeanwhile = "[IMS]\r\ndesc_grupo=1\r\ndesc_prod=1\r\nnom_fabr=0\r\n[outra]\r\nx=1\r\n";
    {
        RequiredFieldCheck check(*dm, kActiveIms);
        // The settings dialog saved while the run went on: the change takes
        // effect at the next run only, and the run must not undo it.
        dir.write("Obrigatorios.ini", savedMeanwhile);
        dir.write("ConfigIMPORT.ini", "[close]\r\nenviar_reg_divergentes=0\r\n");
        // Each of the three rows fails on the empty group and adds two lines, which gives the six
        // counted below.
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(check.check(dm->oConsulta, list));
        // Nothing is written while the rows go by.
        EXPECT_EQ(dir.read("Obrigatorios.ini"), savedMeanwhile);
    }
    EXPECT_EQ(list.size(), 6u);
    // After the check is destroyed, the file keeps the values saved meanwhile and gains only the
    // keys the run looked up and did not find, each set to 0.
    IniFile ini(dir.file("Obrigatorios.ini"));
    EXPECT_EQ(ini.readString("IMS", "desc_prod", "?"), "1");  // the dialog's value, not the 0 the run read
    EXPECT_EQ(ini.readString("IMS", "nom_fabr", "?"), "0");   // nor the 1 it read
    EXPECT_EQ(ini.readString("IMS", "cgc", "?"), "0");        // asked and missing: added
    EXPECT_EQ(ini.readString("IMS", "nom_medico", "?"), "?");  // no prescriber row: never asked
    EXPECT_EQ(ini.readString("IMS", "desc_grupo", "?"), "1");   // unknown keys are kept
    EXPECT_EQ(ini.readString("outra", "x", "?"), "1");
}

TEST_F(RequiredFieldsTest, EmptySettingsCreateTheFileWithTheAskedKeys) {
    // No Obrigatorios.ini is written in this test, so the check starts with no settings and
    // reports only the empty group.
    openRow({{"desc_grupo", "''"}});
    DivergenceList list;
    {
        RequiredFieldCheck check(*dm, kActiveIms);
        EXPECT_FALSE(check.check(dm->oConsulta, list));
    }
    // Entry 0 is the sale number, and entry 1 the product line with the group message.
    EXPECT_EQ(cp1252ToUtf8(list[1]), P(" - Produto sem grupo"));
    IniFile ini(dir.file("Obrigatorios.ini"));
    // All ten keys the check looked up are created with 0, the prescriber keys included, because
    // this row's CRM selects a prescriber.
    for (const char* key : {"desc_prod", "nom_fabr", "cgc", "nom_medico", "med_endereco", "med_bairro", "med_cep",
                            "med_cidade", "med_uf", "med_fone"})
        EXPECT_EQ(ini.readString("IMS", key, "?"), "0") << key;
}

}  // namespace
