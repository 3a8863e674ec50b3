/*
 * Loads a table of malformed rows into the test database once for the suite, then runs every
 * export layout over a single day. Each run must either write files or refuse with a message that
 * names the offending column. Written files must end records only in CR LF, and, where the layout
 * allows, all records that start with the same character must have the same length. FakePrograms
 * puts programs that always succeed first on PATH, so the run's external steps do nothing.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/encoding.h"
#include "data/data_module.h"
#include "db/query.h"
#include "run/export_dispatch.h"
#include "scripted_interaction.h"
#include "temp_dir.h"
#include "test_database.h"

using namespace kel;

namespace {

// One day (5 March 2024) of ERP rows as badly kept as real ones get: NULL in
// the columns the exporters read, zero dates and dates before 1900, text as
// long as its column, quotes, semicolons, tabs and line breaks in names,
// letters where digits belong, CNPJ/CPF with and without punctuation, and
// Windows-1252 bytes 0x80-0x9F next to bytes that are not valid UTF-8
// (written as hex so the fixture's own conversion does not touch them).
// Branch 1 is the head office, 3 the standard IMS store, 4 a branch of NULLs.
const char* kFixture = R"(
insert into cidade (cidade_id, nome_cidade, uf) values (1, 'São Paulo', 'SP'), (2, NULL, NULL);
insert into filial (filial_id, nome, reduz, cgc, inscr, ender, numero, bairro, cidade, cidade_id, uf, cep, telefone,
                    email, dtcadastro, escritorio, apagado, codigo_ims, loja_padrao_ims) values
  (1, 'Matriz', 'Matriz', '44.555.666/0001-77', '', 'Rua M', '1', 'Centro', 'São Paulo', 1, 'SP', '01001-000', '',
   '', '0000-00-00 00:00:00', 'N', 'N', NULL, 'N'),
  (3, 'Drogaria "São" José; Filial\tTrês\r\nLinha 2', 'Reduz\r\n;"x', '11.222.333/0001-81', 'ISENTO;\t',
   'Rua\r\nQuebrada, 10; fundos', 'S/N', CONCAT('Bairro ', X'80818D8F909D9F', X'C328FF'), 'São\nPaulo', 1, 's;',
   '30.110-000', '(31) 3333;4444\r\n', 'a"b@x;y', '1850-01-01 00:00:00', 'N', 'N', 12, 'S'),
  (4, NULL, NULL, '11222333000181', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'N', 'N', 12,
   NULL);
insert into filial_config_layout (filial_id, cod_closeup, apagado) values (1, 11, 'N'), (3, 33, 'N'), (4, NULL, 'N');
insert into grupo (grupo_id, descricao, apagado) values (10, 'Geral;\r\n"Grupo"\t', 'N'), (11, NULL, 'N');
insert into fabricantes (fabricantes_id, descricao, cgc, apagado) values
  (20, 'Lab "Aspas"; \tQuebra\r\nFim', '11.222.333/0001-81', 'N'), (21, NULL, NULL, 'N'),
  (22, 'Laboratório com um nome muito longo que ocupa tudo', 'ABCDEFGHIJKLMNOPQR', 'N');
insert into produto (produto_id, descricao, barras, grupo_id, fabricantes_id, preco_cmp_un, clasfis, dtcadastro,
                     apagado, tipo) values
  (100, 'Dipirona "500"; mg\tcom\r\nquebra', '7891000100103', 10, 20, 1.2250, '3004;90"99', '1899-12-31 00:00:00',
   'N', 'P'),
  (101, NULL, NULL, 11, 21, NULL, NULL, NULL, 'N', 'P'),
  (102, 'Produto com uma descrição que ocupa as sessenta posições todas', '78910001ABCDE123456X', 10, 22,
   99999999999.9999, '123456789012345', '0000-00-00 00:00:00', 'N', 'P'),
  (103, CONCAT(X'809D8F', 'Caf', X'E9', X'C328', ' ', X'FFFE'), '  7891234 5  ', 999, 999, -5.5000, 'abc',
   '0000-00-00 00:00:00', 'N', 'P');
insert into estoque_minimo (produto_id, filial_id, estoque) values
  (100, 3, 5), (101, 3, NULL), (102, 3, -2147483648), (103, 3, 2147483647), (100, 4, NULL), (101, 4, 1),
  (100, 1, 1), (101, 1, 1), (102, 1, 1), (103, 1, 1);
insert into clientes (clientes_id, nome, fis_jur, cpf, cgc, rg, inscr, endereco, numero1, numero2, cep, bairro,
                      cidade_id, uf, email, telefone1, complemento, dtcadastro) values
  (50, 'Ana "A"; da\tSilva\r\n', 'F', '123.456.789-01', NULL, 'MG-12.345;67', NULL, 'Rua\r\nA', 'abc', 'x;y',
   '01.310-100', 'B\tairro', 1, 'SP', 'a;b"@c', '(11) 9;9999\r\n', 'Apto\r\n"1"', '0000-00-00 00:00:00'),
  (51, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (52, 'Empresa com um nome comprido que preenche as sessenta posições', 'J', 'ABC', '12345678000195', NULL,
   'ISENTO', NULL, NULL, NULL, 'CEP-ABC', NULL, 2, 'X', NULL, NULL, NULL, '1850-01-01 00:00:00'),
  (53, CONCAT('Jos', X'E9', ' ', X'8096', X'C328'), 'F', '12345678901', '12.345.678/0001-95', NULL, NULL,
   NULL, NULL, NULL, '1234567890', NULL, 999, NULL, NULL, NULL, NULL, '1899-12-30 00:00:00');
insert into medico (MEDICO_ID, NOME, CRM, tipo, uf_conselho, uf, CEP, apagado) values
  (300, 'Dr. "João";\tda\r\nSilva', 'CRM-12A45', 'CRM', 'sp', 'SP', '01.310-100', 'N'),
  (301, NULL, NULL, NULL, NULL, NULL, NULL, 'N'),
  (302, 'Dra. Nome Muito Comprido Que Ocupa As Cinquenta Pos', 'ABCDEFGHIJKLMNOPQRST', 'XYZWV', 'Z1', '9;',
   'abcdefghij', 'N');
insert into medico_enderecos (enderecos_id, medico_id, uf, CEP, apagado) values (400, 300, NULL, NULL, 'N');
insert into movment (movment_id, filial_id, produto_id, data_hora, quanti_uni, valor_tot, preco_unit, numlanc,
                     clientes_id, usuario_id, oper, cancelado) values
  (1, 3, 100, '2024-03-05 08:00:00', 2, 7.0000, 3.5000, 'ABC;"\r\n', 50, NULL, 2, 'N'),
  (2, 3, 101, '2024-03-05 09:00:00', NULL, NULL, NULL, NULL, NULL, NULL, 2, 'N'),
  (3, 3, 102, '2024-03-05 10:00:00', 2147483647, 99999999999.9999, 99999999999.9999, '99999999999999999999', 52,
   2147483647, 3, 'N'),
  (4, 3, 103, '2024-03-05 11:00:00', -3, -1.0000, -0.3333, '', 53, -1, 7, 'N'),
  (5, 4, 100, '2024-03-05 12:00:00', 1, 1.0000, 1.0000, '12\t34', 51, 1, 2, 'N'),
  (6, 3, 100, '2024-03-05 13:00:00', 1, 1.0000, 1.0000, '55', 999, 1, 2, NULL),
  (7, 1, 100, '2024-03-05 14:00:00', 1, 1.0000, 1.0000, '56', 50, 1, 2, 'N'),
  (8, 3, 100, '0000-00-00 00:00:00', 1, 1.0000, 1.0000, '57', 50, 1, 2, 'N'),
  (9, 3, 100, NULL, 1, 1.0000, 1.0000, '58', 50, 1, 2, 'N');
insert into venda_receita (movment_id, filial_id, qtde, numero, data, medico_id, medico_endereco_id, apagado) values
  (1, 3, NULL, 'ABC;"\r\n123', '0000-00-00', 300, 400, 'N'),
  (2, 3, -1, NULL, '1800-01-01', 301, NULL, 'N'),
  (3, 3, 2147483647, '12345678901234567890', NULL, 302, 999, 'N'),
  (4, 3, 1, '7', '2024-03-01', 999, NULL, NULL);
insert into venda_sngpc (movment_id, filial_id, comprador_nome, comprador_doc_tipo, comprador_doc_num, apagado) values
  (1, 3, 'Comprador\r\n;"', 2, 'ABC.123/x-9', 'N'), (4, 3, NULL, NULL, NULL, 'N');
insert into fornece (fornece_id, nome, cgc) values (1, 'Distribuidora "X";\r\n', '12.345.678/0001-95'), (2, NULL, NULL);
insert into entradas (filial_id, fornece_id, produto_id, data_hora, numnota, quantiuni, valorit, icms,
                      substituicao_tributaria, descit1, descit2) values
  (3, 1, 100, '2024-03-05 07:00:00', 4567, 10, 250.00, 18, 0, 5, 0),
  (3, 2, 101, '2024-03-05 07:30:00', NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (3, 999, 102, '2024-03-05 07:45:00', -1, 2147483647, 99999999999.9999, 100, 1, 100, 100);
)";

// The archiver and text viewer the IMS run starts, replaced by programs
// that only succeed.
class FakePrograms {
public:
    // PATH is saved before it is changed, as empty text when it is unset, so the destructor can
    // put it back.
    explicit FakePrograms(const std::string& folder) : oldPath_(std::getenv("PATH") ? std::getenv("PATH") : "") {
        std::filesystem::create_directories(folder);
        // The folder must end in a slash, because each script path is the folder and the name
        // joined directly. Each script only exits with status 0.
        for (const char* name : {"rar", "xdg-open"}) {
            const std::string path = folder + name;
            test::WriteFileBytes(path, "#!/bin/sh\nexit 0\n");
            // Mode 0755 makes the script executable, so a lookup through PATH can run it.
            chmod(path.c_str(), 0755);
        }
        // Prepending puts these scripts ahead of any real programs with the same names.
        setenv("PATH", (folder + ":" + oldPath_).c_str(), 1);
    }
    // PATH is restored when the object leaves scope, and each layout case builds its own instance
    // with its own folder.
    ~FakePrograms() { setenv("PATH", oldPath_.c_str(), 1); }

private:
    std::string oldPath_;
};

// One layout run: the layout constant, the subfolder the run writes to, the profile used by the
// layouts that take one (0 elsewhere), and whether the newer variant of the layout is chosen.
struct LayoutCase {
    const char* name;
    int layout;
    const char* folder;
    int imsProfile;
    bool newCloseUp;
    // Records of one kind may differ in length (a field the layout leaves
    // out when empty, a number at the end of its range written whole).
    bool variableLength;
    // The run refuses these rows with a message and writes nothing.
    bool refused;
};

// The first two rows differ only in the newer-variant flag, and the three rows with the same
// layout differ only in profile. Rows marked refused are expected to fail on the sale number that
// contains letters.
const LayoutCase kLayouts[] = {
    {"Close-Up", kLayoutCloseUp, "CLOSE-UP", 0, false, false, true},
    {"Close-Up, new layout", kLayoutCloseUp, "CLOSE-UP", 0, true, false, true},
    {"GENEXIS", kLayoutGenexis, "GENEXIS", 0, false, true, false},
    {"IMS delivery", kLayoutIms, "IMS", kProfileDelivery, false, true, false},
    {"IMS network", kLayoutIms, "IMS", kProfileNetwork, false, true, false},
    {"IMS distributor", kLayoutIms, "IMS", kProfileDistributor, false, false, false},
    {"TIVIT", kLayoutTivit, "TIVIT", 0, false, false, true},
    {"INESTRA", kLayoutInestra, "INESTRA", 0, false, true, false},
};

class BadDataTest : public test::DatabaseTest {
protected:
    // The insert script runs once for the whole suite, and all cases read the same rows.
    static void SetUpTestSuite() { SetUpTestSuiteWith(kFixture); }
};

// Every layout gets its own temporary folder, fake programs, scripted UI and data module, so only
// the shared database carries over from one case to the next.
TEST_F(BadDataTest, EveryLayoutSurvivesTheRowsAndKeepsItsRecordsWhole) {
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        FakePrograms programs(dir.path() + "bin/");
        test::ScriptedInteraction ui;
        // The system settings make branch 1 both codes of the head office, matching the codes set
        // on the request below.
        database().writeSystemIni(dir.path(), "[FilialMatriz]\r\nCodFisica=1\r\nCodLogica=1\r\n");
        DataModule dm(dir.path(), ui);
        // An ASSERT inside the loop ends the whole test, so a failed create skips the remaining
        // layouts.
        ASSERT_TRUE(dm.create());
        const std::string dest = dir.path() + c.folder + "/";
        std::filesystem::create_directories(dest);

        ExportRequest& r = dm.request;
        // The request holds pointers to the module's own queries, so dm must outlive the run, as
        // it does within this iteration.
        r.mainQuery = &dm.oConsulta;
        r.auxQuery = &dm.oConsultaAux;
        r.destFolder = dest;
        r.codFisica = r.codLogica = 1;
        // The first and last day are equal, so the run covers one day. Rows whose time is a zero
        // date or NULL fall outside that day.
        r.firstDay = r.lastDay = r.options.firstDayShown = r.options.lastDayShown = DateTime::fromDate(2024, 3, 5);
        r.closeUpSigla = r.options.sigla = "SP";
        r.tivitCityCode = "03550";
        r.tivitCnpj = "99.888.777/0001-66";
        r.options.layoutIndex = c.layout;
        r.options.imsProfile = c.imsProfile;
        r.options.newCloseUpLayout = c.newCloseUp;
        r.options.pharmacyCode = "12";
        r.options.branchComboText = "Todas";
        // With the listing switched on, its file is written too and then checked only for stray
        // line breaks.
        r.options.dailySalesListing = true;
        // Every branch marked for the IMS runs.
        for (dm.oFilial.first(); !dm.oFilial.eof(); dm.oFilial.next())
            dm.oFilial.setValue("marcado", std::string("S"));
        // Marking the branches moves the cursor to the end of the list, so it is rewound before
        // the run reads it.
        dm.oFilial.first();

        // Starts as Failed, so a throw caught by the assertion below leaves a failing status.
        ExportStatus status = ExportStatus::Failed;
        ASSERT_NO_THROW(status = RunLayoutExport(dm, false));
        EXPECT_EQ(status, c.refused ? ExportStatus::Failed : ExportStatus::Written)
            << (ui.messages.empty() ? "" : ui.messages.back().text);
        if (c.refused) {
            // The sale number with letters: the box names it, so the row can be found.
            ASSERT_FALSE(ui.messages.empty()) << "refused without a word";
            EXPECT_NE(ui.messages.back().text.find("(campo numlanc)"), std::string::npos) << ui.messages.back().text;
        }

        int files = 0;
        // The walk is recursive, so files the run puts in subfolders are checked as well.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dest)) {
            if (!entry.is_regular_file()) continue;
            const std::string name = entry.path().lexically_relative(dest).string();
            SCOPED_TRACE(name);
            // A file name starting with a dot is taken as a temporary file the run failed to
            // remove.
            EXPECT_NE(entry.path().filename().string().front(), '.') << "a temporary file left behind";
            // Archives are neither counted nor read as text.
            if (entry.path().extension() == ".rar") continue;
            ++files;
            // The daily sales listing is a report for people: its lines
            // differ in length, but a line break inside a line still breaks it.
            const bool records = entry.path().filename() != "ListaProduto.txt" && !c.variableLength;
            const std::string content = test::ReadFileBytes(entry.path().string());
            // Records end in CR LF and nowhere else; records of one kind
            // (first character) have one length.
            std::map<char, std::size_t> lengths;
            std::size_t start = 0;
            // Each pass cuts out the text up to the next CR LF and moves start past those two
            // bytes. A lone CR or LF stays inside the line and is caught on the next line.
            for (std::size_t end; (end = content.find("\r\n", start)) != std::string::npos; start = end + 2) {
                const std::string line = content.substr(start, end - start);
                EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "a line break inside: " << line;
                // An empty line has no first character to group by.
                if (line.empty() || !records) continue;
                // The first line of each kind fixes the length. For example, if the first line
                // starting with 'H' is 120 characters, a later 'H' line of 119 characters fails.
                const auto [it, fresh] = lengths.emplace(line.front(), line.size());
                EXPECT_EQ(line.size(), it->second) << "record of another length: " << line;
            }
            // The text after the last CR LF may be non-empty, since a missing final CR LF is
            // accepted, but it must hold no CR or LF.
            const std::string rest = content.substr(start);
            EXPECT_EQ(rest.find_first_of("\r\n"), std::string::npos) << "a line break after the last record";
        }
        // A refused run may still have finished its branch list first.
        if (!c.refused) {
            // A run that was not refused must have left at least one file that is not an archive.
            EXPECT_GT(files, 0);
        }
    }
}

}  // namespace
