// The synthetic ERP data is what every database test and the demo stand on:
// these tests pin the properties they rely on.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each instance gets its own folder, named from the process ID and a counter, so parallel test
// processes and several folders in one test do not collide. Anything left from an earlier run with
// the same name is removed first.
class TempDir {
 public:
  TempDir() {
    static int counter = 0;
    path_ = fs::temp_directory_path() /
            ("kel-datagen-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(path_);
  }
  ~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// A path fixed at build time wins. Otherwise KEL_TEST_DATAGEN is used, and failing that the bare
// name, which the shell looks up on PATH.
std::string Datagen() {
#ifdef KEL_DATAGEN
  return KEL_DATAGEN;
#else
  const char* p = std::getenv("KEL_TEST_DATAGEN");
  return p ? p : "kel-datagen";
#endif
}

// Wraps the text in single quotes for the POSIX shell and turns each embedded quote into '\''
// (close, escaped quote, reopen), so a'b becomes 'a'\''b'.
std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Exit status of kel-datagen writing a small chain into dir.
int RunDatagen(const fs::path& dir, const std::string& extra = "") {
  // A fixed seed, sizes and start date make runs reproducible. extra is appended unquoted so
  // callers can add flags and shell redirections.
  const std::string cmd = Quote(Datagen()) + " --out " + Quote(dir.string()) +
                          " --seed 7 --branches 8 --products 300 --days 4 --sales-per-day 60"
                          " --start 2024-03-01 --quiet " + extra;
  const int status = std::system(cmd.c_str());
  // A run ended by a signal reports -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void SmallChain(const fs::path& dir, const std::string& extra = "") {
  ASSERT_EQ(RunDatagen(dir, extra), 0) << Datagen();
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

using Row = std::vector<std::string>;

// Splits each line on every tab with no unescaping, so each row has one field more than its tabs.
// \N stays as the literal NULL marker for callers to test.
std::vector<Row> ReadTable(const fs::path& dir, const std::string& table) {
  std::vector<Row> rows;
  std::istringstream in(ReadFile(dir / (table + ".tsv")));
  std::string line;
  while (std::getline(in, line)) {
    Row r;
    std::size_t start = 0;
    for (;;) {
      const auto tab = line.find('\t', start);
      // When no tab remains, tab - start is huge and substr takes the rest of the line.
      r.push_back(line.substr(start, tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    rows.push_back(std::move(r));
  }
  return rows;
}

std::string Digits(const std::string& s) {
  std::string d;
  for (char c : s)
    if (c >= '0' && c <= '9') d += c;
  return d;
}

// Written out here rather than taken from the generator, so that a wrong
// weight table there cannot agree with itself.
bool CnpjIsValid(const std::string& text) {
  const std::string d = Digits(text);
  if (d.size() != 14 || d == std::string(14, '0')) return false;
  // Weights run 5,4,3,2,9,...,2 for the first check digit and 6,5,...,2,9,...,2 for the second. A
  // remainder below 2 gives 0, otherwise 11 minus it. For 11222333000181 the first sum is 102,
  // remainder 3, so the digit is 8.
  auto check = [&](std::size_t n) {
    int sum = 0, weight = static_cast<int>(n) - 7;  // 5 for the first digit, 6 for the second
    for (std::size_t i = 0; i < n; ++i) {
      sum += (d[i] - '0') * weight;
      weight = weight == 2 ? 9 : weight - 1;
    }
    const int r = sum % 11;
    return (r < 2 ? 0 : 11 - r) == d[n] - '0';
  };
  return check(12) && check(13);
}

bool CpfIsValid(const std::string& text) {
  // Weights run from n+1 down to 2: 10..2 for the first check digit, 11..2 for the second, with
  // the same remainder rule as CnpjIsValid.
  const std::string d = Digits(text);
  if (d.size() != 11) return false;
  for (std::size_t n : {9u, 10u}) {
    int sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += (d[i] - '0') * static_cast<int>(n + 1 - i);
    const int r = sum % 11;
    if ((r < 2 ? 0 : 11 - r) != d[n] - '0') return false;
  }
  return true;
}

std::map<std::string, Row> ById(const std::vector<Row>& rows) {
  std::map<std::string, Row> m;
  // A repeated id keeps its last row.
  for (const auto& r : rows) m[r.at(0)] = r;
  return m;
}

}  // namespace

TEST(DatagenDocuments, CheckersOfThisTestKnowRealDocuments) {
  EXPECT_TRUE(CnpjIsValid("11.222.333/0001-81"));
  EXPECT_FALSE(CnpjIsValid("11.222.333/0001-82"));
  EXPECT_TRUE(CnpjIsValid("10000017000100"));  // both remainders below 2
  EXPECT_TRUE(CpfIsValid("529.982.247-25"));
  EXPECT_FALSE(CpfIsValid("529.982.247-24"));
}

TEST(DatagenDocuments, GeneratedDocumentsPassIndependentChecks) {
  TempDir dir;
  SmallChain(dir.path());
  int cpfs = 0, cnpjs = 0, valid_cnpjs = 0;
  // clientes: 2 fis_jur, 3 cpf, 4 cgc.
  for (const auto& r : ReadTable(dir.path(), "clientes")) {
    // Only people with eleven CPF digits count. Company CNPJs are counted but only required to be
    // mostly valid.
    if (r[2] == "F" && Digits(r[3]).size() == 11) {
      ++cpfs;
      EXPECT_TRUE(CpfIsValid(r[3])) << "cliente " << r[0] << " CPF " << r[3];
    }
    if (r[2] == "J" && r[4] != "\\N") {
      ++cnpjs;
      valid_cnpjs += CnpjIsValid(r[4]);
    }
  }
  EXPECT_GT(cpfs, 100);
  // A few company CNPJs are typed wrongly on purpose.
  EXPECT_GT(valid_cnpjs * 10, cnpjs * 8);
  EXPECT_LT(valid_cnpjs, cnpjs);
  for (const auto& r : ReadTable(dir.path(), "fornece")) {
    if (r[2] != "\\N") {
      EXPECT_TRUE(CnpjIsValid(r[2])) << "fornece " << r[0];
    }
  }
}

TEST(Datagen, RejectsBadArguments) {
  TempDir dir;
  // Bad arguments exit with status 2; the redirection rides in extra to silence stderr.
  EXPECT_EQ(RunDatagen(dir.path(), "--days 0 2>/dev/null"), 2);
  EXPECT_EQ(RunDatagen(dir.path(), "--start 2024-02-30 2>/dev/null"), 2);
  EXPECT_EQ(RunDatagen(dir.path(), "--branches 78 2>/dev/null"), 2);
}

TEST(Datagen, SameArgumentsGiveIdenticalFiles) {
  TempDir a, b, c;
  SmallChain(a.path());
  SmallChain(b.path());
  SmallChain(c.path(), "--seed 8");
  int files = 0;
  for (const auto& entry : fs::directory_iterator(a.path())) {
    if (entry.path().extension() != ".tsv") continue;
    ++files;
    const auto name = entry.path().filename();
    EXPECT_EQ(ReadFile(entry.path()), ReadFile(b.path() / name)) << name;
  }
  EXPECT_EQ(files, 18);
  // The same seed gives byte-identical files for all 18 tables; another seed changes the sales.
  EXPECT_NE(ReadFile(a.path() / "movment.tsv"), ReadFile(c.path() / "movment.tsv"));
}

TEST(Datagen, EveryRowHasTheColumnsItsLoadStatementNames) {
  TempDir dir;
  SmallChain(dir.path(), "--odd-rows");  // includes texts with tabs and backslashes
  std::istringstream script(ReadFile(dir.path() / "load.sql"));
  std::string line;
  int statements = 0;
  while (std::getline(script, line)) {
    // Only load lines count. The path sits between the first pair of quotes, and the column list
    // follows the last (, so its commas plus one give the expected width.
    if (line.rfind("LOAD DATA LOCAL INFILE '", 0) != 0) continue;
    ++statements;
    const auto path_start = line.find('\'') + 1;
    const fs::path file = line.substr(path_start, line.find('\'', path_start) - path_start);
    EXPECT_TRUE(file.is_absolute()) << file;
    const auto cols = line.substr(line.rfind('(') + 1);
    const auto expected = static_cast<std::size_t>(std::count(cols.begin(), cols.end(), ',') + 1);
    const auto table = file.stem().string();
    const auto rows = ReadTable(file.parent_path(), table);
    EXPECT_FALSE(rows.empty()) << table;
    // ReadTable splits on every raw tab, so equal widths under --odd-rows show that tabs inside
    // texts are escaped in the files.
    for (const auto& r : rows) ASSERT_EQ(r.size(), expected) << table << " row " << r.at(0);
  }
  EXPECT_EQ(statements, 18);
}

TEST(Datagen, BranchesCoverTheCasesExportersDistinguish) {
  TempDir dir;
  SmallChain(dir.path());
  const auto filial = ReadTable(dir.path(), "filial");
  ASSERT_EQ(filial.size(), 10u);  // 8 stores, an office, a closed store
  // Columns: 3 cgc, 16 escritorio, 17 apagado, 19 loja_padrao_ims.
  EXPECT_TRUE(CnpjIsValid(filial[0][3])) << "head office";
  EXPECT_FALSE(CnpjIsValid(filial[2][3])) << "branch 3 carries a mistyped CNPJ";
  int punctuated_valid = 0, bare_valid = 0, standard = 0;
  for (const auto& r : filial) {
    // Valid CNPJs must occur both punctuated and bare, and exactly one live branch is the standard
    // store.
    if (CnpjIsValid(r[3])) (r[3].find('/') != std::string::npos ? punctuated_valid : bare_valid)++;
    if (r[17] == "N" && r[19] == "S") ++standard;
  }
  EXPECT_GT(punctuated_valid, 0);
  EXPECT_GT(bare_valid, 0);
  EXPECT_EQ(standard, 1);
  // Row 9 is the live office; row 10 is the closed store and is not an office.
  EXPECT_EQ(filial[8][16], "S");
  EXPECT_EQ(filial[8][17], "N");
  EXPECT_EQ(filial[9][16], "N");
  EXPECT_EQ(filial[9][17], "S");
}

TEST(Datagen, TextIsSingleByteWindows1252) {
  TempDir dir;
  SmallChain(dir.path());
  const auto cities = ReadFile(dir.path() / "cidade.tsv");
  // Accented city names appear with one byte per accented letter. The two-byte sequences the
  // messages call UTF-8 must appear nowhere.
  EXPECT_NE(cities.find("S\xE3o Paulo\tSP"), std::string::npos);
  EXPECT_NE(cities.find("Niter\xF3i"), std::string::npos);
  for (const char* table : {"cidade", "filial", "clientes", "medico", "produto", "grupo", "fabricantes"}) {
    const auto text = ReadFile(dir.path() / (std::string(table) + ".tsv"));
    EXPECT_EQ(text.find("\xC3\xA3"), std::string::npos) << table << " holds UTF-8";
    EXPECT_EQ(text.find("\xC3\xA7"), std::string::npos) << table << " holds UTF-8";
  }
}

TEST(Datagen, ChildRowsPointAtTheirMovements) {
  TempDir dir;
  SmallChain(dir.path());
  const auto movment = ById(ReadTable(dir.path(), "movment"));
  // movment: 1 filial_id, 2 dafilial_id, 3 parafilial_id, 9 numlanc, 12 oper.
  int prescriptions = 0, sale_lines = 0;
  for (const auto& [id, m] : movment) {
    // Sale lines are operations 2 and 3; prescriptions may also hang off operation 7.
    if (m[12] == "2" || m[12] == "3") ++sale_lines;
  }
  for (const auto& r : ReadTable(dir.path(), "venda_receita")) {
    const auto it = movment.find(r[1]);
    ASSERT_NE(it, movment.end()) << "venda_receita " << r[0];
    EXPECT_EQ(it->second[1], r[2]) << "venda_receita " << r[0] << " branch";
    EXPECT_TRUE(it->second[12] == "2" || it->second[12] == "3" || it->second[12] == "7");
    ++prescriptions;
  }
  // Between an eighth and a third of the sale-line count.
  EXPECT_GT(prescriptions * 8, sale_lines) << "about a fifth of the sale lines carry a prescription";
  EXPECT_LT(prescriptions * 3, sale_lines);
  // A transfer movement is operation 10, sent from its own branch to a different one.
  for (const auto& r : ReadTable(dir.path(), "transferencia")) {
    const auto it = movment.find(r[1]);
    ASSERT_NE(it, movment.end()) << "transferencia " << r[0];
    EXPECT_EQ(it->second[12], "10");
    EXPECT_EQ(it->second[2], it->second[1]);
    EXPECT_NE(it->second[3], "\\N");
    EXPECT_NE(it->second[3], it->second[1]);
  }
  std::set<std::pair<std::string, std::string>> sales;
  // Sales are keyed by sale number and branch. CRM prescriptions match on the same pair, mostly
  // but not always.
  for (const auto& [id, m] : movment) sales.insert({m[9], m[1]});
  int matched = 0, unmatched = 0;
  for (const auto& r : ReadTable(dir.path(), "receitas_crm")) {
    (sales.count({r[7], r[1]}) ? matched : unmatched)++;
  }
  EXPECT_GT(matched, unmatched);
  EXPECT_GT(unmatched, 0);
}

TEST(Datagen, SaleNumbersAreDigitsUnlessOddRowsAreAsked) {
  TempDir plain, odd;
  SmallChain(plain.path());
  SmallChain(odd.path(), "--odd-rows");
  auto non_numeric = [](const fs::path& dir) {
    int n = 0;
    for (const auto& r : ReadTable(dir, "movment")) {
      // An empty number counts as not numeric.
      if (r[9].empty() || Digits(r[9]) != r[9]) ++n;
    }
    return n;
  };
  EXPECT_EQ(non_numeric(plain.path()), 0);
  EXPECT_GT(non_numeric(odd.path()), 0);
}
