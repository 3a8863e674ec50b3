/*
 * Writes a synthetic pharmacy-chain database as one tab-separated file per table, plus a load.sql
 * that bulk-loads them; the same seed and options give the same bytes. Generate checks the options
 * and hands them to Generator, whose Run fills the registration tables first (cities, branches,
 * groups, makers, products, stock, suppliers, companies, customers, prescribers) and then walks
 * the days writing sales, prescriptions, transfers, adjustments and purchases through one
 * TableWriter per table. Later steps read what earlier ones kept in memory, and each step draws
 * from its own Rng stream. The free functions at the end handle dates counted in days since
 * 1970-01-01, check digits and Windows-1252 text.
 */
#include "datagen.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>

namespace kel::datagen {

namespace {

// ---------------------------------------------------------------------------
// Random numbers.  xoshiro256** seeded through splitmix64: the standard
// library's distributions differ between library versions, and the files must
// come out byte for byte the same for the same arguments everywhere.

std::uint64_t SplitMix64(std::uint64_t& x) {
  // Each call moves the caller's x forward by a fixed odd step and returns a scrambled copy of it.
  // Rng's constructor can therefore draw four different state words from one running x.
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// The 128-bit type holds the full product Next()*n, whose high 64 bits Below returns.
__extension__ typedef unsigned __int128 U128;

class Rng {
 public:
  // The stream number is mixed into the seed, so one seed with streams 1, 2, 3… gives unrelated
  // sequences. Generator gives each table and each branch-day its own stream. Drawing more numbers
  // in one step therefore leaves the rows of the other steps unchanged.
  Rng(std::uint64_t seed, std::uint64_t stream) {
    std::uint64_t x = seed ^ (stream * 0xD1B54A32D192ED03ULL);
    for (auto& v : s_) v = SplitMix64(x);
  }

  // The output comes from s_[1] before the state words are mixed. The shift, xor and rotate steps
  // must stay in this order, or the same seed would produce different files.
  std::uint64_t Next() {
    const std::uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
  }

  // Uniform in [0, n).
  std::uint64_t Below(std::uint64_t n) {
    // Keeping the high word of the 128-bit product maps a 64-bit value onto [0, n) without a
    // division. For n = 10, a Next() of half of 2^64 gives 5. For n = 0 the result is 0.
    return static_cast<std::uint64_t>((static_cast<U128>(Next()) * n) >> 64);
  }
  // Uniform in [lo, hi].
  int Range(int lo, int hi) {
    // hi - lo + 1 counts the allowed values. Range(1, 3) calls Below(3) and adds 1, giving 1, 2 or
    // 3. hi must not be below lo.
    return lo + static_cast<int>(Below(static_cast<std::uint64_t>(hi - lo) + 1));
  }
  // This is Range for 64-bit bounds, with the same rule that hi must not be below lo.
  std::int64_t Range64(std::int64_t lo, std::int64_t hi) {
    return lo + static_cast<std::int64_t>(Below(static_cast<std::uint64_t>(hi - lo) + 1));
  }
  // True with probability num/den.
  bool Chance(std::uint64_t num, std::uint64_t den) { return Below(den) < num; }
  // Percent(p) is true for p of 100 equally likely outcomes, so Percent(0) is never true and
  // Percent(100) always is. PerMille does the same over 1000 outcomes.
  bool Percent(int p) { return Below(100) < static_cast<std::uint64_t>(p); }
  bool PerMille(int p) { return Below(1000) < static_cast<std::uint64_t>(p); }

  // The vector must not be empty. Each element is equally likely to be returned.
  template <class T>
  const T& Pick(const std::vector<T>& v) {
    return v[Below(v.size())];
  }

 private:
  // k must lie in 1..63, because a shift by 64 is undefined. The class uses only 7 and 45.
  static std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  // This is the xoshiro state. Next rewrites all four words on every call.
  std::uint64_t s_[4];
};

// Picks indexes with fixed integer weights through a lookup table, so that a
// pick costs one random number whatever the number of items.
class WeightedTable {
 public:
  // Each of the 65536 slots takes the item whose running weight total covers the slot's midpoint.
  // An item's share of slots is therefore close to its share of the weight. Example: weights {1,
  // 3} give a total of 4, and slot k's target is (2k+1)*4/131072. That target stays below 1 up to
  // k = 16383, so slots 0..16383 (a quarter) hold item 0 and the rest hold item 1. An item of
  // weight zero never gets a slot, because the loop moves past it while the total is still at or
  // below the target. An empty list or one with all-zero weights throws.
  void Build(const std::vector<std::uint64_t>& weights) {
    constexpr std::size_t kSlots = 1 << 16;
    slots_.assign(kSlots, 0);
    U128 total = 0;
    for (auto w : weights) total += w;
    if (total == 0) throw std::runtime_error("weighted table without weight");
    std::size_t item = 0;
    U128 cumulative = weights.empty() ? 0 : weights[0];
    for (std::size_t k = 0; k < kSlots; ++k) {
      const U128 target = (static_cast<U128>(2 * k + 1) * total) / (2 * kSlots);
      while (cumulative <= target && item + 1 < weights.size()) cumulative += weights[++item];
      slots_[k] = static_cast<int>(item);
    }
  }
  // A pick costs one random number whatever the item count. The resolution is 1/65536 of the total
  // weight, so an item far lighter than that may never be picked.
  int Pick(Rng& rng) const { return slots_[rng.Below(slots_.size())]; }

 private:
  // Maps each slot to an item index, which is the position in the weights passed to Build.
  std::vector<int> slots_;
};

// ---------------------------------------------------------------------------
// Text helpers.  Every text below is turned into Windows-1252 once, when the
// pools are built; rows are then assembled from those bytes.

std::string Upper1252(std::string s) {
  // Shifts ASCII a–z and the Windows-1252 lower-case letters 0xE0–0xFE down by 32 to their
  // capitals. 0xF7 is skipped because it is the division sign, not a letter. Every other byte,
  // 0xFF included, is left as it is.
  for (auto& ch : s) {
    auto c = static_cast<unsigned char>(ch);
    if (c >= 'a' && c <= 'z') {
      c = static_cast<unsigned char>(c - 32);
    } else if (c >= 0xE0 && c <= 0xFE && c != 0xF7) {
      c = static_cast<unsigned char>(c - 32);
    }
    ch = static_cast<char>(c);
  }
  return s;
}

// Cuts a Windows-1252 text to the width of its column.
std::string Fit(std::string s, std::size_t width) {
  // The text is single-byte, so cutting by bytes cuts by characters. Trailing spaces are dropped
  // after the cut, so a cut at a word break leaves no blank: Fit("AB CD", 3) gives "AB".
  if (s.size() > width) s.resize(width);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Converts each UTF-8 literal to Windows-1252 once. Later picks then copy bytes that are ready to
// write.
std::vector<std::string> Pool(std::initializer_list<const char*> items) {
  std::vector<std::string> out;
  out.reserve(items.size());
  for (const char* s : items) out.push_back(ToCp1252(s));
  return out;
}

// Each of the n characters is drawn from 0–9, so leading zeros can occur. Callers that need a
// non-zero first digit overwrite s[0].
std::string Digits(Rng& rng, int n) {
  std::string s(static_cast<std::size_t>(n), '0');
  for (auto& c : s) c = static_cast<char>('0' + rng.Below(10));
  return s;
}

// Writes the plain decimal form that text columns such as numero and numlanc receive.
std::string Num(std::int64_t v) { return std::to_string(v); }

// Adds left zeros up to the width without ever cutting: Pad(7, 4) gives "0007", and Pad(12345, 4)
// stays "12345".
std::string Pad(std::int64_t v, int width) {
  std::string s = std::to_string(v);
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), '0');
  return s;
}

// Expects the 14 digits that ValidCnpjDigits builds and returns them in the XX.XXX.XXX/XXXX-XX
// shape.
std::string FormatCnpj(const std::string& d) {
  return d.substr(0, 2) + "." + d.substr(2, 3) + "." + d.substr(5, 3) + "/" + d.substr(8, 4) + "-" +
         d.substr(12, 2);
}

// Expects 11 digits and returns them in the XXX.XXX.XXX-XX shape.
std::string FormatCpf(const std::string& d) {
  return d.substr(0, 3) + "." + d.substr(3, 3) + "." + d.substr(6, 3) + "-" + d.substr(9, 2);
}

// An eight-digit base, a four-digit order and two check digits make 14 digits. Branches keeps one
// base for the chain and passes each branch id as the order, so branch 3 ends its twelve digits in
// 0003.
std::string ValidCnpjDigits(const std::string& base8, int order) {
  std::string twelve = base8 + Pad(order, 4);
  return twelve + CnpjCheckDigits(twelve);
}

// The first digit is forced to be 1–9. Four draws in five get order 0001; the rest get an order
// from 2 to 40.
std::string RandomCnpjDigits(Rng& rng) {
  std::string base = Digits(rng, 8);
  base[0] = static_cast<char>('1' + rng.Below(9));
  return ValidCnpjDigits(base, rng.Chance(4, 5) ? 1 : rng.Range(2, 40));
}

// Same digits with the last check digit off by one.
std::string BreakCheckDigit(std::string digits) {
  // The digit is raised by one, wrapping 9 to 0, so a text ending "…99" becomes "…90". Formatted
  // text also works, because a formatted number still ends in a digit.
  auto& c = digits.back();
  c = static_cast<char>('0' + (c - '0' + 1) % 10);
  return digits;
}

// The first digit is forced to be 1–9 before the two check digits are added to make 11.
std::string RandomCpfDigits(Rng& rng) {
  std::string nine = Digits(rng, 9);
  nine[0] = static_cast<char>('1' + rng.Below(9));
  return nine + CpfCheckDigits(nine);
}

// length counts the check digit, so the prefix is padded with random digits up to length - 1. For
// "7000001" the sum from the right is 1×3, then zeros, then 7×3 at position 6, which makes 24. The
// check digit is (10 - 4) % 10 = 6, giving "70000016".
std::string Ean(Rng& rng, int length, std::string prefix) {
  std::string s = prefix + Digits(rng, length - 1 - static_cast<int>(prefix.size()));
  // GS1 check digit: weights 3 and 1 from the right.
  int sum = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const int digit = s[s.size() - 1 - i] - '0';
    sum += (i % 2 == 0) ? 3 * digit : digit;
  }
  s += static_cast<char>('0' + (10 - sum % 10) % 10);
  return s;
}

// The prefix fills the first digits of the eight: prefix "01" plus six random digits, written as
// 01xxx-xxx when punctuated.
std::string Cep(Rng& rng, const std::string& prefix, bool punctuated) {
  std::string d = prefix + Digits(rng, 8 - static_cast<int>(prefix.size()));
  return punctuated ? d.substr(0, 5) + "-" + d.substr(5) : d;
}

// A mobile number is 9 plus four digits; a landline starts with 2–5 plus three digits. Both end
// with a dash and four digits, giving "(11) 9xxxx-xxxx" or "(11) 3xxx-xxxx".
std::string Phone(Rng& rng, int ddd, bool mobile) {
  std::string n = mobile ? "9" + Digits(rng, 4) : std::to_string(rng.Range(2, 5)) + Digits(rng, 3);
  return "(" + std::to_string(ddd) + ") " + n + "-" + Digits(rng, 4);
}

// ---------------------------------------------------------------------------
// LOAD DATA writer: tab between fields, \N for NULL, backslash escapes.

class TableWriter {
 public:
  // Creates or truncates DIR/TABLE.tsv and throws with the errno text when that fails. A row is
  // built by chaining one field call per column and ending with EndRow.
  TableWriter(const std::filesystem::path& dir, std::string table, std::vector<std::string> columns)
      : table_(std::move(table)), columns_(std::move(columns)), path_(dir / (table_ + ".tsv")) {
    file_ = std::fopen(path_.c_str(), "wb");
    if (!file_) {
      throw std::runtime_error("cannot create " + path_.string() + ": " + std::strerror(errno));
    }
    // The buffer reserves room for one flush plus some slack, so appending rows rarely
    // reallocates.
    buf_.reserve(kFlushAt + 4096);
  }
  TableWriter(const TableWriter&) = delete;
  TableWriter& operator=(const TableWriter&) = delete;
  // Only Close writes the rows still buffered. The destructor just releases the handle, for
  // instance while an exception unwinds.
  ~TableWriter() {
    if (file_) std::fclose(file_);
  }

  // \N is the NULL marker LOAD DATA reads when fields are escaped by a backslash, which is how
  // load.sql declares them.
  TableWriter& Null() {
    Sep();
    buf_ += "\\N";
    return *this;
  }
  // std::to_chars writes the digits without locale or allocation. Twenty-four bytes fit any int64,
  // sign included.
  TableWriter& Int(std::int64_t v) {
    Sep();
    char tmp[24];
    auto r = std::to_chars(tmp, tmp + sizeof tmp, v);
    buf_.append(tmp, r.ptr);
    return *this;
  }
  // This lets a caller write either the value or NULL in one chained call.
  TableWriter& IntOrNull(std::int64_t v, bool null) { return null ? Null() : Int(v); }
  // The escapes keep a tab, newline or backslash inside a value from splitting fields or rows:
  // "C:\TEMP" is written as "C:\\TEMP" and read back unchanged.
  TableWriter& Str(std::string_view s) {
    Sep();
    for (char c : s) {
      switch (c) {
        case '\\': buf_ += "\\\\"; break;
        case '\t': buf_ += "\\t"; break;
        case '\n': buf_ += "\\n"; break;
        case '\r': buf_ += "\\r"; break;
        case '\0': buf_ += "\\0"; break;
        default: buf_ += c;
      }
    }
    return *this;
  }
  // Flags are written as the text S or N, not as numbers.
  TableWriter& Flag(bool yes) { return Str(yes ? "S" : "N"); }
  // Amount in hundredths, written with two decimals.
  TableWriter& Money(std::int64_t cents) {
    // The sign is written first and the magnitude formatted afterwards, so the last two digits
    // come from a non-negative remainder. -1234 becomes "-12.34", and 5 becomes "0.05".
    Sep();
    if (cents < 0) {
      buf_ += '-';
      cents = -cents;
    }
    char tmp[24];
    auto r = std::to_chars(tmp, tmp + sizeof tmp, cents / 100);
    buf_.append(tmp, r.ptr);
    buf_ += '.';
    buf_ += static_cast<char>('0' + (cents % 100) / 10);
    buf_ += static_cast<char>('0' + cents % 10);
    return *this;
  }
  // The value is a day number as produced by DaysFromCivil, and it is written as YYYY-MM-DD.
  TableWriter& Date(std::int64_t day) {
    Sep();
    AppendDate(day);
    return *this;
  }
  // Seconds since 1970-01-01 00:00:00, local wall-clock time.
  TableWriter& DateTime(std::int64_t t) {
    // This is floor division. t = -1 gives day -1 at 86399 seconds, "1969-12-31 23:59:59". t =
    // 90061 gives day 1 at 3661 seconds, "1970-01-02 01:01:01". No time zone is applied.
    Sep();
    std::int64_t day = t / 86400;
    std::int64_t secs = t % 86400;
    if (secs < 0) {
      secs += 86400;
      --day;
    }
    AppendDate(day);
    const auto two = [this](std::int64_t v) {
      buf_ += static_cast<char>('0' + v / 10);
      buf_ += static_cast<char>('0' + v % 10);
    };
    buf_ += ' ';
    two(secs / 3600);
    buf_ += ':';
    two(secs / 60 % 60);
    buf_ += ':';
    two(secs % 60);
    return *this;
  }

  // A row with too few or too many fields throws here, before it reaches the file. Resetting
  // column_ makes the next Sep start the new row without a tab. The buffer goes to disk once it
  // reaches 1 MiB.
  void EndRow() {
    if (column_ != columns_.size()) {
      throw std::logic_error(table_ + ": row with " + std::to_string(column_) + " fields, table has " +
                             std::to_string(columns_.size()));
    }
    buf_ += '\n';
    column_ = 0;
    ++rows_;
    if (buf_.size() >= kFlushAt) Flush();
  }

  // Must run once, after the last row, to write the buffer's tail. file_ is cleared even when
  // fclose fails, so the destructor never closes it a second time.
  void Close() {
    Flush();
    if (std::fclose(file_) != 0) {
      file_ = nullptr;
      throw std::runtime_error("cannot write " + path_.string());
    }
    file_ = nullptr;
  }

  const std::string& table() const { return table_; }
  const std::vector<std::string>& columns() const { return columns_; }
  const std::filesystem::path& path() const { return path_; }
  std::int64_t rows() const { return rows_; }

 private:
  // Rows are written to the file in chunks of 1 MiB.
  static constexpr std::size_t kFlushAt = 1 << 20;

  // Puts a tab before every field except the first one of a row.
  void Sep() {
    if (column_++ > 0) buf_ += '\t';
  }
  // A short write throws, naming the file and the errno text. The buffer is emptied only after a
  // full write.
  void Flush() {
    if (!buf_.empty() && std::fwrite(buf_.data(), 1, buf_.size(), file_) != buf_.size()) {
      throw std::runtime_error("cannot write " + path_.string() + ": " + std::strerror(errno));
    }
    buf_.clear();
  }
  // Rows of a table come mostly in date order, so the text of the last day is kept and
  // re-formatted only when the day changes.
  void AppendDate(std::int64_t day) {
    if (day != cached_day_) {
      std::int64_t y;
      unsigned m, d;
      CivilFromDays(day, y, m, d);
      char tmp[32];
      std::snprintf(tmp, sizeof tmp, "%04lld-%02u-%02u", static_cast<long long>(y), m, d);
      cached_text_ = tmp;
      cached_day_ = day;
    }
    buf_ += cached_text_;
  }

  // This is the table name. It also names the .tsv file and the target table in load.sql.
  std::string table_;
  std::vector<std::string> columns_;
  std::filesystem::path path_;
  std::FILE* file_ = nullptr;
  std::string buf_;
  // Counts the fields written in the current row. EndRow compares it with the column count.
  std::size_t column_ = 0;
  std::int64_t rows_ = 0;
  // Starts at INT64_MIN so that the first date written gets formatted.
  std::int64_t cached_day_ = INT64_MIN;
  std::string cached_text_;
};

// ---------------------------------------------------------------------------
// The chain.

struct City {
  // City rows are written in the order they are read in. Elsewhere a city is referred to by its
  // index in cities_, and its cidade_id is that index + 1.
  std::string name;  // Windows-1252
  std::string uf;
  std::string cep_prefix;
  int ddd;
};

// Branch ids start at 1. The city field is an index into cities_, written as index + 1.
struct Branch {
  int id = 0;
  bool office = false;
  bool deleted = false;
  int city = 0;  // index into cities
};

// group is a 1-based position in kGroups. tipo is 'P', 'S' or 'C'. Prices are kept in cents. The
// medicine flag decides stock quantities, the NCM prefix and how often a sale carries a
// prescription.
struct Product {
  int id = 0;
  int group = 0;  // grupo_id
  char tipo = 'P';
  bool deleted = false;
  bool controlled = false;
  bool medicine = false;
  std::int64_t cost = 0;   // cents
  std::int64_t price = 0;  // cents
};

// doc holds bare digits. It is cleared when the customer row has no document, which makes
// Prescription invent a buyer for SNGPC.
struct Customer {
  int id = 0;
  bool person = true;
  std::string name;
  std::string doc;  // digits
};

// Holds the enderecos_id values of this prescriber's medico_enderecos rows, which may be none.
struct Prescriber {
  int id = 0;
  std::vector<int> addresses;  // enderecos_id
};

// Used only for the kGroups table, which lists a group's name, controlled flag and deleted flag.
struct Group {
  const char* name;
  bool controlled;
  bool deleted;
};

// Position i is grupo_id i + 1. The constants below and the lookup kGroups[p.group - 1] rely on
// this order, so an entry must not be inserted or moved.
constexpr Group kGroups[] = {
    {"MEDICAMENTOS GENÉRICOS", false, false},  // 1
    {"MEDICAMENTOS ÉTICOS", false, false},     // 2
    {"MEDICAMENTOS SIMILARES", false, false},  // 3
    {"PSICOTRÓPICOS", true, false},            // 4
    {"ANTIMICROBIANOS", true, false},          // 5
    {"HORMÔNIOS", false, false},               // 6
    {"PERFUMARIA", false, false},              // 7
    {"HIGIENE PESSOAL", false, false},         // 8
    {"DERMOCOSMÉTICOS", false, false},         // 9
    {"FRALDAS E ABSORVENTES", false, false},   // 10
    {"CONVENIÊNCIA", false, false},            // 11
    {"NUTRIÇÃO E SUPLEMENTOS", false, false},  // 12
    {"ORTOPEDIA", false, false},               // 13
    {"CORRELATOS", false, false},              // 14
    {"SERVIÇOS FARMACÊUTICOS", false, false},  // 15
    {"FITOTERÁPICOS", false, false},           // 16
    {"VETERINÁRIA", false, false},             // 17
    {"MANIPULAÇÃO (DESATIVADO)", false, true},  // 18
    {"ANTICONCEPCIONAIS", false, false},       // 19
};
// Group 18, the deleted one, has no constant. Products writes that id directly.
constexpr int kGroupGeneric = 1, kGroupEthical = 2, kGroupSimilar = 3, kGroupPsycho = 4,
              kGroupAntimicrobial = 5, kGroupHormone = 6, kGroupPerfume = 7, kGroupHygiene = 8,
              kGroupDermo = 9, kGroupDiapers = 10, kGroupConvenience = 11, kGroupNutrition = 12,
              kGroupOrthopedics = 13, kGroupSupplies = 14, kGroupServices = 15, kGroupHerbal = 16,
              kGroupVet = 17, kGroupContraceptive = 19;

// Holds every writer and all the in-memory state that later steps read from earlier ones. Run is
// its only entry point.
class Generator {
 public:
  // The output folder is made absolute because load.sql names each file by its full path and may
  // be run from another folder. o_ is a reference, so the Options must outlive the Generator.
  explicit Generator(const Options& o) : o_(o), dir_(std::filesystem::absolute(o.out_dir).lexically_normal()) {}

  // The step order matters. Branches needs the cities and pools, Stock needs the products and
  // branches, Customers needs the company count, and Day needs everything. Writers close only
  // after OddMovements, because late steps still append rows to early tables.
  std::vector<TableCount> Run() {
    std::filesystem::create_directories(dir_);
    OpenWriters();
    BuildPools();
    Cities();
    Branches();
    Groups();
    Manufacturers();
    Products();
    Stock();
    Suppliers();
    Companies();
    Customers();
    Prescribers();
    // Each branch numbers its own documents, in ranges of its own, so that a
    // sale number never repeats across branches.
    Rng seq_rng(o_.seed, 9);
    // Sized one past the branch count so each can be indexed by the 1-based branch id; slot 0 is
    // unused.
    seq_.assign(branches_.size() + 1, 0);
    transfer_seq_.assign(branches_.size() + 1, 0);
    adjust_seq_.assign(branches_.size() + 1, 0);
    // Sale numbers start between 100,000 and 150,000, transfers from 8,000,000 and adjustments
    // from 7,000,000. SaleNumber adds branch × 10,000,000, so branch 3 at sequence 120001 gets
    // "30120001".
    for (auto& s : seq_) s = 100'000 + seq_rng.Range(0, 50'000);
    for (auto& s : transfer_seq_) s = 8'000'000 + seq_rng.Range(0, 50'000);
    for (auto& s : adjust_seq_) s = 7'000'000 + seq_rng.Range(0, 50'000);
    // Each day number counts from o_.start_day, so day 0 is the first day written.
    for (int day = 0; day < o_.days; ++day) Day(day);
    if (o_.odd_rows) OddMovements();
    std::vector<TableCount> counts;
    // all_ keeps the order in which the writers were opened, and that order fixes both the
    // returned counts and the LOAD DATA order in load.sql.
    for (auto* w : all_) {
      w->Close();
      counts.push_back({w->table(), w->rows()});
    }
    WriteLoadScript();
    return counts;
  }

 private:
  // ---- set-up ------------------------------------------------------------
  void OpenWriters() {
    // The member unique_ptr owns the writer; all_ only lists it. The column list given here is the
    // one EndRow checks and the one load.sql names.
    auto open = [this](std::unique_ptr<TableWriter>& w, const char* table, std::vector<std::string> cols) {
      w = std::make_unique<TableWriter>(dir_, table, std::move(cols));
      all_.push_back(w.get());
    };
    open(cidade_, "cidade", {"cidade_id", "nome_cidade", "uf"});
    open(filial_, "filial",
         {"filial_id", "nome", "reduz", "cgc", "inscr", "ender", "numero", "bairro", "cidade", "cidade_id", "uf",
          "cep", "telefone", "fax", "email", "dtcadastro", "escritorio", "apagado", "codigo_ims",
          "loja_padrao_ims", "lojas_leram", "produto_arredond"});
    open(fcl_, "filial_config_layout",
         {"filial_config_layout_id", "filial_id", "cod_closeup", "cod_ims", "loja_padrao_ims", "apagado",
          "dtcadastro", "dtalteracao", "lojas_leram"});
    open(grupo_, "grupo", {"grupo_id", "descricao", "controlado", "apagado"});
    open(fabricantes_, "fabricantes", {"fabricantes_id", "descricao", "cgc", "apagado"});
    open(produto_, "produto",
         {"produto_id", "descricao", "barras", "fabricantes_id", "grupo_id", "preco_cmp_un", "clasfis",
          "dtcadastro", "apagado", "tipo", "controla_validade"});
    open(estoque_, "estoque_minimo", {"estoque_minimo_id", "produto_id", "filial_id", "estoque", "apagado"});
    open(fornece_, "fornece", {"fornece_id", "nome", "cgc", "apagado"});
    open(empresa_, "empresa",
         {"empresa_id", "nome", "endereco", "numero", "cgc", "email", "telef", "bairro", "cidade", "cidade_id",
          "estado", "cep", "apagado"});
    open(clientes_, "clientes",
         {"clientes_id", "nome", "fis_jur", "cpf", "cgc", "rg", "inscr", "endereco", "numero1", "numero2", "cep",
          "cep2", "bairro", "cidade_id", "uf", "email", "telefone1", "fax", "empresa_id", "complemento",
          "dtcadastro", "apagado"});
    open(medico_, "medico",
         {"MEDICO_ID", "NOME", "ENDERECO", "numero", "BAIRRO", "cidade_id", "CEP", "TELEFONE", "CRM", "tipo",
          "uf_conselho", "uf", "DTCADASTRO", "apagado"});
    open(medend_, "medico_enderecos",
         {"enderecos_id", "medico_id", "ENDERECO", "numero", "BAIRRO", "cidade_id", "CEP", "uf", "apagado"});
    open(movment_, "movment",
         {"movment_id", "filial_id", "dafilial_id", "parafilial_id", "produto_id", "data_hora", "quanti_uni",
          "valor_tot", "preco_unit", "numlanc", "clientes_id", "usuario_id", "oper", "e_s", "apagado",
          "cancelado", "entrega", "dtchegada_entrega"});
    open(receita_, "venda_receita",
         {"venda_receita_id", "movment_id", "filial_id", "qtde", "numero", "data", "medico_id",
          "medico_endereco_id", "apagado"});
    open(sngpc_, "venda_sngpc",
         {"venda_sngpc_id", "movment_id", "filial_id", "comprador_nome", "comprador_doc_tipo",
          "comprador_doc_num", "apagado"});
    open(crm_, "receitas_crm",
         {"receitas_crm_id", "filial_id", "produto_id", "data_hora", "quanti_uni", "valor_tot", "preco_unit",
          "numlanc", "clientes_id", "usuario_id", "num_receita", "dtreceita", "enderecos_id", "medico_id",
          "apagado"});
    open(transf_, "transferencia", {"transferencia_id", "movment_id", "recebido", "recusado", "apagado"});
    open(entradas_, "entradas",
         {"entradas_id", "filial_id", "fornece_id", "produto_id", "data_hora", "numnota", "quantiuni", "valorit",
          "icms", "substituicao_tributaria", "descit1", "descit2", "apagado"});
  }

  // Built once, before the registration tables, because Branches, Customers and Prescribers all
  // pick from these lists.
  void BuildPools() {
    male_names_ = Pool({"José", "João", "Antônio", "Francisco", "Carlos", "Paulo", "Pedro", "Lucas", "Luiz",
                        "Marcos", "Luís", "Gabriel", "Rafael", "Daniel", "Marcelo", "Bruno", "Eduardo", "Felipe",
                        "Raimundo", "Rodrigo", "Sebastião", "Fábio", "Vinícius", "Otávio", "Cássio", "Estêvão",
                        "Caetano", "Joaquim", "Benedito", "Tomás"});
    female_names_ = Pool({"Maria", "Ana", "Francisca", "Antônia", "Adriana", "Juliana", "Márcia", "Fernanda",
                          "Patrícia", "Aline", "Sandra", "Camila", "Amanda", "Bruna", "Jéssica", "Letícia", "Júlia",
                          "Luciana", "Vanessa", "Mariana", "Gabriela", "Cláudia", "Débora", "Tânia", "Conceição",
                          "Inês", "Lúcia", "Mônica", "Vitória", "Beatriz", "Sônia", "Rosângela", "Lívia", "Joana"});
    family_particles_ = Pool({"da Silva", "dos Santos", "de Oliveira", "da Conceição", "de Souza", "dos Reis",
                              "da Costa", "de Jesus", "da Cunha", "de Araújo", "de Assis", "do Nascimento"});
    surnames_ = Pool({"Silva", "Santos", "Oliveira", "Souza", "Rodrigues", "Ferreira", "Alves", "Pereira", "Lima",
                      "Gomes", "Costa", "Ribeiro", "Martins", "Carvalho", "Almeida", "Lopes", "Soares", "Fernandes",
                      "Vieira", "Barbosa", "Rocha", "Dias", "Nascimento", "Andrade", "Moreira", "Nunes", "Marques",
                      "Machado", "Mendes", "Freitas", "Cardoso", "Ramos", "Gonçalves", "Santana", "Teixeira",
                      "Araújo", "Conceição", "Magalhães", "Simões", "Guimarães", "Brandão", "Falcão", "Assunção",
                      "Damião", "Leão", "Patrício", "Romão", "Brás", "Gusmão", "Sampaio"});
    streets_ = Pool({"Rua São Bento", "Avenida Paulista", "Rua da Consolação", "Av. Brigadeiro Faria Lima",
                     "Rua Augusta", "Rua XV de Novembro", "Rua Barão de Itapetininga", "Avenida Getúlio Vargas",
                     "Rua Tiradentes", "Rua Dom Pedro II", "Travessa São José", "Rua José Bonifácio",
                     "Rua Marechal Deodoro", "Avenida Brasil", "Rua Sete de Setembro", "Alameda Santos",
                     "Rua Padre Anchieta", "Rua Conselheiro Crispiniano", "Avenida João Pessoa",
                     "Rua Visconde de Mauá", "Rua Voluntários da Pátria", "Praça da Sé", "Rua Frei Caneca",
                     "Avenida Nossa Senhora de Copacabana", "Rua Marquês de Pombal", "Estrada do Galeão",
                     "Rua Cônego Eugênio Leite", "Avenida Afonso Pena", "Rua Amélia Müller", "Largo do Paiçandu"});
    districts_ = Pool({"Centro", "Jardim América", "Vila Mariana", "Consolação", "Copacabana", "Tijuca",
                       "Boa Viagem", "Savassi", "Batel", "Moinhos de Vento", "Jardim Paulistano",
                       "Vila Nova Conceição", "Santa Cecília", "Liberdade", "Bela Vista", "São Cristóvão",
                       "Botafogo", "Icaraí", "Jardim Botânico", "Mooca", "Ipiranga", "Penha de França",
                       "Santana", "Lapa", "Butantã", "Jabaquara", "Vila Prudente", "Tatuapé", "Glória"});
    complements_ = Pool({"Apto 42", "Casa 2", "Bloco B Apto 1203", "Fundos", "Sala 305", "Loja 4", "Apto 11",
                         "Cj. 72", "Sobrado", "Térreo"});
    company_words_ = Pool({"Clínica São Lucas", "Auto Posto Conceição", "Padaria Pão de Açúcar",
                           "Academia Corpo & Saúde", "Hospital Santa Cecília", "Lar dos Idosos São Vicente",
                           "Escola Infantil Pequeno Príncipe", "Hotel Praia Dourada", "Construtora Irmãos Araújo",
                           "Restaurante Sabor Mineiro", "Consultório Odontológico Sorriso", "Creche Tia Lúcia",
                           "Casa de Repouso Bem-Estar", "Transportadora Rápido Paulista", "Condomínio Edifício Itália",
                           "Salão de Beleza Vaidosa", "Pet Shop Amigão", "Laboratório de Análises Vida",
                           "Clínica Veterinária São Francisco", "Associação Beneficente Esperança"});
    company_suffixes_ = Pool({"Ltda", "ME", "EIRELI", "S/A", "Ltda - EPP"});
  }

  // ---- registration tables ---------------------------------------------------
  void Cities() {
    // One source row per city: the UTF-8 name, the state, the leading CEP digits and the phone
    // area code.
    struct Raw {
      const char* name;
      const char* uf;
      const char* cep;
      int ddd;
    };
    // Index 0 must stay São Paulo, because Branches puts the head office and the office there. CEP
    // prefixes vary in length, and Cep fills the rest.
    static constexpr Raw raw[] = {
        {"São Paulo", "SP", "01", 11},        {"Rio de Janeiro", "RJ", "20", 21},
        {"Niterói", "RJ", "24", 21},          {"Petrópolis", "RJ", "256", 24},
        {"Campinas", "SP", "130", 19},        {"Ribeirão Preto", "SP", "140", 16},
        {"São José dos Campos", "SP", "122", 12}, {"Santos", "SP", "110", 13},
        {"Jundiaí", "SP", "132", 11},         {"Sorocaba", "SP", "180", 15},
        {"Guarulhos", "SP", "070", 11},       {"Osasco", "SP", "060", 11},
        {"Santo André", "SP", "090", 11},     {"São Bernardo do Campo", "SP", "097", 11},
        {"Mauá", "SP", "093", 11},            {"Taubaté", "SP", "120", 12},
        {"Piracicaba", "SP", "134", 19},      {"Bauru", "SP", "170", 14},
        {"Marília", "SP", "175", 14},         {"Araçatuba", "SP", "160", 18},
        {"São Carlos", "SP", "135", 16},      {"Presidente Prudente", "SP", "190", 18},
        {"Belo Horizonte", "MG", "30", 31},   {"Juiz de Fora", "MG", "360", 32},
        {"Uberlândia", "MG", "384", 34},      {"Curitiba", "PR", "80", 41},
        {"Londrina", "PR", "860", 43},        {"Maringá", "PR", "870", 44},
        {"Florianópolis", "SC", "880", 48},   {"Joinville", "SC", "892", 47},
        {"Porto Alegre", "RS", "90", 51},     {"Goiânia", "GO", "740", 62},
        {"Brasília", "DF", "70", 61},         {"Salvador", "BA", "40", 71},
        {"Recife", "PE", "50", 81},           {"Fortaleza", "CE", "60", 85},
        {"Belém", "PA", "66", 91},            {"Manaus", "AM", "69", 92},
        {"Vitória", "ES", "290", 27},         {"São Luís", "MA", "650", 98},
        {"Maceió", "AL", "570", 82},          {"João Pessoa", "PB", "580", 83},
        {"Cuiabá", "MT", "780", 65},          {"Nova Iguaçu", "RJ", "262", 21},
        {"Duque de Caxias", "RJ", "250", 21}, {"São Gonçalo", "RJ", "244", 21},
    };
    // sp_cities_ and rj_cities_ keep indexes in table order. For RJ that order is Rio de Janeiro,
    // Niterói, Petrópolis, Nova Iguaçu, Duque de Caxias and São Gonçalo.
    for (std::size_t i = 0; i < std::size(raw); ++i) {
      cities_.push_back({ToCp1252(raw[i].name), raw[i].uf, raw[i].cep, raw[i].ddd});
      cidade_->Int(static_cast<int>(i) + 1).Str(cities_.back().name).Str(raw[i].uf).EndRow();
      if (std::string_view(raw[i].uf) == "SP") sp_cities_.push_back(static_cast<int>(i));
      if (std::string_view(raw[i].uf) == "RJ") rj_cities_.push_back(static_cast<int>(i));
    }
  }

  // Returns a moment 1 to 365 × max_years_back days before the first generated day, between 08:00
  // and 18:00. With 12 years that reaches back up to 4380 days.
  std::int64_t RegistrationTime(Rng& rng, int max_years_back) {
    const std::int64_t day = o_.start_day - rng.Range(1, 365 * max_years_back);
    return day * 86400 + rng.Range(8 * 3600, 18 * 3600);
  }

  // Stores are ids 1 to branches. The office takes branches + 1 and the closed store branches + 2,
  // so --branches 10 gives office 11 and closed store 12. stores_ keeps only ids 1 to 10.
  void Branches() {
    Rng rng(o_.seed, 1);
    const int stores = o_.branches;
    const int total = stores + 2;
    office_id_ = stores + 1;
    deleted_id_ = stores + 2;
    // One base serves the whole chain; the branches differ only in the order part of the CNPJ.
    std::string base = Digits(rng, 8);
    base[0] = static_cast<char>('1' + rng.Below(9));
    for (int id = 1; id <= total; ++id) {
      Branch b;
      b.id = id;
      b.office = id == office_id_;
      b.deleted = id == deleted_id_;
      // Most stores are in São Paulo; a few across the bay from Rio.
      if (id == 1 || b.office) {
        // Every fourth id takes the next RJ city, so id 8 takes rj_cities_[1], Niterói. The other
        // ids index the SP list, so id 5 takes sp_cities_[5], Jundiaí.
        b.city = 0;
      } else if (id % 4 == 0) {
        b.city = rj_cities_[static_cast<std::size_t>(id / 4 - 1) % rj_cities_.size()];
      } else {
        b.city = sp_cities_[static_cast<std::size_t>(id) % sp_cities_.size()];
      }
      branches_.push_back(b);
      if (!b.office && !b.deleted) stores_.push_back(id);
      const City& city = cities_[static_cast<std::size_t>(b.city)];

      std::string cnpj = ValidCnpjDigits(base, id);
      bool punctuated = id % 2 == 0;
      // Stores whose id leaves remainder 3 when divided by 7 get a faulty CNPJ, excluding id 1. By
      // (id / 7) % 3, id 3 gets a broken check digit, id 10 an empty value and id 17 fourteen
      // zeros.
      if (!b.office && !b.deleted && id != 1 && id % 7 == 3) {
        // Stores whose CNPJ was mistyped or never filled in.
        switch ((id / 7) % 3) {
          case 0: cnpj = BreakCheckDigit(cnpj); break;
          case 1: cnpj.clear(); break;
          default: cnpj = std::string(14, '0'); break;
        }
      }
      // Even ids get the punctuated form. An empty CNPJ stays empty instead of being formatted.
      const std::string cgc = punctuated && !cnpj.empty() ? FormatCnpj(cnpj) : cnpj;

      std::string nome, reduz;
      if (b.office) {
        nome = ToCp1252("Drogaria Conceição - Escritório Central");
        reduz = ToCp1252("Escritório");
      } else if (id == 1) {
        nome = ToCp1252("Drogaria Conceição Ltda - Matriz");
        reduz = ToCp1252("Conceição Matriz");
      } else {
        nome = ToCp1252("Drogaria Conceição - Loja ") + Pad(id, 2);
        reduz = ToCp1252("Conceição Lj ") + Pad(id, 2);
      }
      // IMS: the head office is the standard store; two stores share a code;
      // the last store stays out of IMS.
      bool ims_null = b.office || b.deleted || (o_.odd_rows && id == 2);
      // Codes are 100 + id, except that id 6 reuses 105 from id 5, so two stores share one code.
      int ims_code = 100 + id;
      if (id == 6) ims_code = 100 + 5;
      std::string padrao = id == 1 ? "S" : "N";
      // The last store is marked "P" only when there are at least four stores. The head office is
      // "S", and the rest are "N".
      if (id == stores && stores >= 4) padrao = "P";

      // The fields follow the filial column list exactly; EndRow throws if a field is added here
      // without its column.
      filial_->Int(id)
          .Str(Fit(nome, 40))
          .Str(Fit(reduz, 20))
          .Str(cgc)
          .Str(Digits(rng, 3) + "." + Digits(rng, 3) + "." + Digits(rng, 3) + "." + Digits(rng, 3))
          .Str(Fit(rng.Pick(streets_), 60))
          .Str(Num(rng.Range(10, 3999)))
          .Str(Fit(rng.Pick(districts_), 30))
          .Str(city.name)
          .Int(b.city + 1)
          .Str(city.uf)
          .Str(Cep(rng, city.cep_prefix, id % 3 != 0))
          .Str(Phone(rng, city.ddd, false))
          .Str(id % 3 == 0 ? std::string() : Phone(rng, city.ddd, false))
          .Str(b.office ? "escritorio@drogariaconceicao.com.br" : "loja" + Pad(id, 2) + "@drogariaconceicao.com.br")
          .DateTime(RegistrationTime(rng, 12))
          .Flag(b.office)
          .Flag(b.deleted)
          .IntOrNull(ims_code, ims_null)
          .Str(padrao)
          .Str("*")
          .Str(id == 1 ? Num(o_.products) : std::string());
      filial_->EndRow();
    }

    // Close-Up codes: every store but every fifth one from the fourth on.
    int fcl_id = 0;
    // Stores with id % 5 == 4 (4, 9, 14…) get no row. cod_closeup is 1000 + 7 × id, so store 3
    // gets 1021. dtalteracao falls 0 to 400 days after creation.
    for (int id : stores_) {
      if (id % 5 == 4) continue;
      const std::int64_t created = RegistrationTime(rng, 3);
      fcl_->Int(++fcl_id).Int(id).Int(1000 + 7 * id).Null().Null().Str("N").DateTime(created).DateTime(
          created + rng.Range(0, 400) * 86400).Str("*");
      fcl_->EndRow();
    }
    if (o_.odd_rows && stores >= 2) {
      // A replaced Close-Up code and an IMS row kept in the same table.
      const std::int64_t created = RegistrationTime(rng, 5);
      // With odd rows, branch 2 gets a deleted row with code 999 and lojas_leram "2", then a row
      // that holds only cod_ims 102.
      fcl_->Int(++fcl_id).Int(2).Int(999).Null().Null().Str("S").DateTime(created).DateTime(created).Str("2");
      fcl_->EndRow();
      fcl_->Int(++fcl_id).Int(2).Null().Int(102).Str("N").Str("N").DateTime(created).DateTime(created).Str("*");
      fcl_->EndRow();
    }
  }

  // grupo_id follows kGroups order from 1, so the kGroup constants match the ids written.
  void Groups() {
    int id = 0;
    for (const auto& g : kGroups) {
      grupo_->Int(++id).Str(ToCp1252(g.name)).Flag(g.controlled).Flag(g.deleted).EndRow();
    }
  }

  // Fifty makers with ids 1 to 50 in list order. The kind slices in Products (18–22, 41–45, 46,
  // 47…) refer to these positions.
  void Manufacturers() {
    Rng rng(o_.seed, 2);
    const auto names = Pool({"EMS S/A", "Medley Indústria Farmacêutica", "Eurofarma Laboratórios", "Aché Laboratórios",
                             "Neo Química", "Germed Farmacêutica", "Sanofi Medley", "Novartis Biociências",
                             "Pfizer do Brasil", "Bayer S/A", "Cristália Produtos Químicos", "Biolab Sanus",
                             "Libbs Farmacêutica", "Natulab", "Prati-Donaduzzi", "Teuto Brasileiro", "Legrand Pharma",
                             "Beiersdorf (Nivea)", "Johnson & Johnson", "Procter & Gamble", "Colgate-Palmolive",
                             "Kimberly-Clark", "Nestlé Brasil", "Hypera Pharma", "União Química",
                             "Boehringer Ingelheim", "Abbott Laboratórios", "Merck S/A", "Mantecorp Farmasa",
                             "Zambon Laboratórios", "Sandoz do Brasil", "Ranbaxy", "Cimed Indústria", "Geolab",
                             "Vitamedic", "Apsen Farmacêutica", "Torrent do Brasil", "Daudt Oliveira",
                             "Herbarium Laboratório Botânico", "Catarinense Pharma", "L'Oréal Brasil",
                             "La Roche-Posay", "Avène (Pierre Fabre)", "Mantecorp Skincare", "Weleda do Brasil",
                             "Ourofino Saúde Animal", "Ortopédica São José", "BD - Becton Dickinson", "3M do Brasil",
                             "Almeida Prado (Homeopatia)"});
    for (std::size_t i = 0; i < names.size(); ++i) {
      const int id = static_cast<int>(i) + 1;
      std::string cgc = RandomCnpjDigits(rng);
      // The tests run in order, so a multiple of both 11 and 3, such as 33, is left empty rather
      // than punctuated. Ids 17 and 34 get a broken check digit.
      if (id % 11 == 0) {
        cgc.clear();  // imported brands registered without CNPJ
      } else if (id % 17 == 0) {
        cgc = BreakCheckDigit(cgc);
      } else if (id % 3 == 0) {
        cgc = FormatCnpj(cgc);
      }
      // Maker 36 is the only one flagged deleted.
      fabricantes_->Int(id).Str(Fit(names[i], 50)).Str(cgc).Flag(id == 36);
      fabricantes_->EndRow();
    }
  }

  int Manufacturer(Rng& rng, int lo, int hi) {
    // lo..hi is the slice of the list that makes that kind of product.
    int id = rng.Range(lo, hi);
    // When the slice includes maker 36, nine picks in ten give maker 1 instead. The deleted maker
    // is still referenced, but rarely.
    return id == 36 && !rng.Percent(10) ? 1 : id;
  }

  // A substance and its list of (kind, strength) pairs, parsed from the "NAME|K:a,b|K:c" text.
  struct Medicine {
    std::string name;
    std::vector<std::pair<char, std::string>> presentations;  // kind, strength
  };

  // The part before the first '|' is the name; each later part gives a kind letter and strengths
  // after "K:". "CARVEDILOL|T:6,25MG,12,5MG,25MG" yields ('T', "6,25MG"), ('T', "12,5MG") and
  // ('T', "25MG"). Each part needs at least a kind letter and a colon.
  static std::vector<Medicine> Medicines(std::initializer_list<const char*> entries) {
    std::vector<Medicine> out;
    for (const char* entry : entries) {
      const std::string text = ToCp1252(entry);
      Medicine m;
      std::size_t bar = text.find('|');
      m.name = text.substr(0, bar);
      while (bar != std::string::npos) {
        const std::size_t next = text.find('|', bar + 1);
        const std::string part = text.substr(bar + 1, next == std::string::npos ? std::string::npos : next - bar - 1);
        const char kind = part[0];
        std::size_t start = 2;
        // Strengths are separated by commas; a comma between digits is a
        // decimal comma ("0,5MG").
        for (std::size_t i = 2; i <= part.size(); ++i) {
          // The scan runs to part.size(), so the last strength is emitted without a trailing
          // comma. A comma splits only when a digit does not stand on both sides of it.
          const bool end = i == part.size();
          if (end || (part[i] == ',' && !(i + 1 < part.size() && std::isdigit(static_cast<unsigned char>(part[i + 1])) &&
                                          std::isdigit(static_cast<unsigned char>(part[i - 1]))))) {
            m.presentations.emplace_back(kind, part.substr(start, i - start));
            start = i + 1;
          }
        }
        bar = next;
      }
      out.push_back(std::move(m));
    }
    return out;
  }

  // The form lists are static and built on the first call. Kind 'T' picks tablets and 'L' liquids;
  // any other kind falls to creams.
  std::string MedicineName(Rng& rng, const std::vector<Medicine>& list) {
    static const auto tablets = Pool({"10 COMPRIMIDOS", "20 COMPRIMIDOS", "30 COMPRIMIDOS", "60 COMPRIMIDOS",
                                      "28 CÁPSULAS", "30 COMPRIMIDOS REVESTIDOS", "14 COMPRIMIDOS"});
    static const auto liquids = Pool({"SOLUÇÃO ORAL 20ML", "SUSPENSÃO ORAL 100ML", "XAROPE 120ML", "GOTAS 10ML"});
    static const auto creams = Pool({"CREME 30G", "POMADA 15G", "GEL 60G"});
    const Medicine& m = rng.Pick(list);
    const auto& [kind, strength] = rng.Pick(m.presentations);
    const auto& forms = kind == 'T' ? tablets : kind == 'L' ? liquids : creams;
    return m.name + " " + strength + " " + rng.Pick(forms);
  }

  // Every product takes its draws from stream 3 in id order, so the same seed and count give the
  // same catalogue.
  void Products() {
    Rng rng(o_.seed, 3);
    // Substance, then per presentation kind (T tablets/capsules, L oral
    // liquids, C creams) the strengths it is sold in.
    const auto substances = Medicines({
        "DIPIRONA SÓDICA|T:500MG,1G|L:500MG/ML", "PARACETAMOL|T:500MG,750MG|L:200MG/ML",
        "IBUPROFENO|T:200MG,400MG,600MG|L:50MG/ML", "NIMESULIDA|T:100MG", "LOSARTANA POTÁSSICA|T:25MG,50MG,100MG",
        "ATENOLOL|T:25MG,50MG", "HIDROCLOROTIAZIDA|T:25MG,50MG", "MALEATO DE ENALAPRIL|T:5MG,10MG,20MG",
        "BESILATO DE ANLODIPINO|T:5MG,10MG", "SINVASTATINA|T:10MG,20MG,40MG", "ATORVASTATINA|T:10MG,20MG,40MG",
        "CLORIDRATO DE METFORMINA|T:500MG,850MG", "GLIBENCLAMIDA|T:5MG", "OMEPRAZOL|T:20MG,40MG",
        "PANTOPRAZOL|T:20MG,40MG", "DOMPERIDONA|T:10MG|L:1MG/ML", "BROMOPRIDA|T:10MG|L:4MG/ML",
        "LORATADINA|T:10MG|L:1MG/ML", "DEXCLORFENIRAMINA|T:2MG|L:0,4MG/ML", "PREDNISONA|T:5MG,20MG",
        "DEXAMETASONA|T:4MG|C:1MG/G", "CETOCONAZOL|T:200MG|C:20MG/G", "FLUCONAZOL|T:150MG",
        "ÁCIDO ACETILSALICÍLICO|T:100MG,500MG", "DICLOFENACO SÓDICO|T:50MG|C:10MG/G", "CICLOBENZAPRINA|T:5MG,10MG",
        "BUTILBROMETO DE ESCOPOLAMINA|T:10MG", "SIMETICONA|T:40MG|L:75MG/ML", "LEVOTIROXINA SÓDICA|T:25MCG,50MCG,100MCG",
        "ÁCIDO FÓLICO|T:5MG", "SULFATO FERROSO|T:40MG|L:25MG/ML", "CLORIDRATO DE PROPRANOLOL|T:40MG",
        "CARVEDILOL|T:6,25MG,12,5MG,25MG", "ESPIRONOLACTONA|T:25MG", "FUROSEMIDA|T:40MG", "MONTELUCASTE|T:10MG",
        "SALBUTAMOL|T:2MG|L:0,4MG/ML", "CITRATO DE SILDENAFILA|T:50MG", "TADALAFILA|T:5MG,20MG",
        "FINASTERIDA|T:1MG,5MG", "ALENDRONATO DE SÓDIO|T:70MG", "NEOMICINA + BACITRACINA|C:5MG/G"});
    const auto psycho = Medicines({
        "CLONAZEPAM|T:0,5MG,2MG|L:2,5MG/ML", "ALPRAZOLAM|T:0,5MG,1MG", "DIAZEPAM|T:5MG,10MG",
        "BROMAZEPAM|T:3MG,6MG", "LORAZEPAM|T:1MG,2MG", "CLORIDRATO DE FLUOXETINA|T:20MG",
        "CLORIDRATO DE SERTRALINA|T:50MG,100MG", "OXALATO DE ESCITALOPRAM|T:10MG,20MG",
        "CLORIDRATO DE AMITRIPTILINA|T:25MG", "HEMITARTARATO DE ZOLPIDEM|T:10MG", "CLORIDRATO DE METILFENIDATO|T:10MG",
        "CLORIDRATO DE TRAMADOL|T:50MG", "CODEÍNA + PARACETAMOL|T:30MG + 500MG", "QUETIAPINA|T:25MG,100MG",
        "RISPERIDONA|T:1MG,2MG", "CARBAMAZEPINA|T:200MG", "ÁCIDO VALPROICO|T:250MG,500MG", "FENOBARBITAL|T:100MG",
        "PREGABALINA|T:75MG,150MG"});
    const auto antimicrobials = Medicines({
        "AMOXICILINA|T:500MG|L:50MG/ML", "AMOXICILINA + CLAVULANATO DE POTÁSSIO|T:875MG + 125MG",
        "AZITROMICINA|T:500MG|L:40MG/ML", "CEFALEXINA|T:500MG|L:50MG/ML", "CIPROFLOXACINO|T:500MG",
        "LEVOFLOXACINO|T:500MG,750MG", "SULFAMETOXAZOL + TRIMETOPRIMA|T:400MG + 80MG", "CLARITROMICINA|T:500MG",
        "DOXICICLINA|T:100MG", "NITROFURANTOÍNA|T:100MG", "METRONIDAZOL|T:250MG,400MG|C:100MG/G",
        "NORFLOXACINO|T:400MG"});
    const auto hygiene = Pool({"SHAMPOO ANTICASPA 200ML", "SABONETE LÍQUIDO ERVA-DOCE 250ML",
                               "SABONETE EM BARRA AVEIA 90G", "CREME DENTAL MENTA 90G", "ESCOVA DENTAL MACIA",
                               "FIO DENTAL 50M", "ENXAGUANTE BUCAL 500ML", "DESODORANTE AEROSOL 150ML",
                               "DESODORANTE ROLL-ON 50ML", "JOHNSON'S BABY SHAMPOO 200ML", "HASTES FLEXÍVEIS 75UN",
                               "ALGODÃO EM BOLAS 50G", "LENÇO UMEDECIDO 48UN", "ABSORVENTE NOTURNO 8UN",
                               "APARELHO DE BARBEAR 2UN", "ESPUMA DE BARBEAR 200ML", "CONDICIONADOR 200ML"});
    const auto perfumery = Pool({"COLÔNIA \"ÁGUA DE CHEIRO\" 100ML", "PERFUME FEMININO 50ML", "ESMALTE CREMOSO 8ML",
                                 "REMOVEDOR DE ESMALTE 100ML", "BATOM HIDRATANTE", "HIDRATANTE CORPORAL 400ML",
                                 "ÓLEO DE AMÊNDOAS 100ML", "TINTURA PARA CABELO CASTANHO"});
    const auto dermo = Pool({"PROTETOR SOLAR FPS 50 120ML", "PROTETOR SOLAR FACIAL FPS 60 50G",
                             "ÁGUA TERMAL 150ML", "GEL DE LIMPEZA FACIAL 150G", "SÉRUM ANTI-IDADE 30ML",
                             "CREME PARA ASSADURAS 45G", "HIDRATANTE FACIAL 40G", "REPELENTE LOÇÃO 100ML"});
    const auto diapers = Pool({"FRALDA INFANTIL P 40UN", "FRALDA INFANTIL M 36UN", "FRALDA INFANTIL G 30UN",
                               "FRALDA INFANTIL XG 26UN", "FRALDA GERIÁTRICA M 8UN", "FRALDA GERIÁTRICA G 8UN",
                               "ROUPA ÍNTIMA DESCARTÁVEL G 8UN"});
    const auto convenience = Pool({"ÁGUA MINERAL SEM GÁS 500ML", "BARRA DE CEREAL", "CHOCOLATE AO LEITE 90G",
                                   "BALA DE GENGIBRE 30G", "PILHA ALCALINA AA 2UN", "CARREGADOR USB",
                                   "GUARDA-CHUVA", "ISOTÔNICO 500ML", "CHICLETE SEM AÇÚCAR"});
    const auto nutrition = Pool({"WHEY PROTEIN 900G", "POLIVITAMÍNICO 60 CÁPSULAS", "VITAMINA C 1G 10 EFERVESCENTES",
                                 "VITAMINA D 2000UI 30 CÁPSULAS", "ÔMEGA 3 120 CÁPSULAS", "COLÁGENO HIDROLISADO 300G",
                                 "LEITE EM PÓ INFANTIL 800G", "SUPLEMENTO ALIMENTAR 400G"});
    const auto orthopedics = Pool({"JOELHEIRA ELÁSTICA M", "TORNOZELEIRA G", "MUNHEQUEIRA P", "MEIA DE COMPRESSÃO M",
                                   "COLAR CERVICAL", "BENGALA DE ALUMÍNIO", "PALMILHA ORTOPÉDICA 40"});
    const auto supplies = Pool({"SERINGA DESCARTÁVEL 5ML", "AGULHA 25X7", "TERMÔMETRO DIGITAL", "GAZE ESTÉRIL 10UN",
                                "ESPARADRAPO 10CM X 4,5M", "CURATIVO 40UN", "TIRAS DE GLICEMIA 50UN",
                                "LANCETAS 100UN", "SORO FISIOLÓGICO 0,9% 250ML", "ÁLCOOL 70% 1L",
                                "MÁSCARA DESCARTÁVEL 50UN", "TESTE DE GRAVIDEZ", "PRESERVATIVO 3UN"});
    const auto herbal = Pool({"GUACO XAROPE 120ML", "GINKGO BILOBA 80MG 30 COMPRIMIDOS", "MARACUJÁ + PASSIFLORA 20 COMPRIMIDOS",
                              "CASTANHA-DA-ÍNDIA 60 CÁPSULAS", "ESPINHEIRA-SANTA 45 CÁPSULAS", "VALERIANA 50MG"});
    const auto vet = Pool({"VERMÍFUGO CÃES 4 COMPRIMIDOS", "ANTIPULGAS GATOS 1 PIPETA", "COLEIRA ANTIPARASITÁRIA",
                           "SHAMPOO PET 500ML"});
    const auto contraceptives = Pool({"ETINILESTRADIOL + LEVONORGESTREL 21 DRÁGEAS", "DESOGESTREL 28 COMPRIMIDOS",
                                      "DROSPIRENONA + ETINILESTRADIOL 24 COMPRIMIDOS", "LEVONORGESTREL 0,75MG 2 COMPRIMIDOS"});
    const auto hormones = Pool({"LEVOTIROXINA 50MCG 30 COMPRIMIDOS", "ESTRADIOL 1MG 28 COMPRIMIDOS",
                                "PROGESTERONA 200MG 30 CÁPSULAS", "INSULINA NPH 10ML", "INSULINA REGULAR 10ML"});
    const auto services = Pool({"APLICAÇÃO DE INJETÁVEL", "AFERIÇÃO DE PRESSÃO ARTERIAL", "TESTE DE GLICEMIA CAPILAR",
                                "PERFURAÇÃO DE LÓBULO AURICULAR", "TAXA DE ENTREGA", "NEBULIZAÇÃO"});
    const auto kits = Pool({"KIT HIGIENE BUCAL", "KIT PRESENTE DIA DAS MÃES", "KIT PRIMEIROS SOCORROS",
                            "KIT BEBÊ RECÉM-NASCIDO"});
    const auto brands = Pool({"", "", "", " EMS", " MEDLEY", " EUROFARMA", " NEO QUÍMICA", " GERMED", " CIMED",
                              " (REF)", " GENÉRICO", " SIMILAR"});

    // rank becomes a random permutation (Fisher–Yates) of 0..n-1. Popularity is therefore
    // unrelated to product id or kind.
    products_.resize(static_cast<std::size_t>(o_.products));
    std::vector<std::uint64_t> weights(products_.size());
    std::vector<int> rank(products_.size());
    for (std::size_t i = 0; i < rank.size(); ++i) rank[i] = static_cast<int>(i);
    for (std::size_t i = rank.size(); i > 1; --i) std::swap(rank[i - 1], rank[rng.Below(i)]);

    for (int i = 0; i < o_.products; ++i) {
      Product& p = products_[static_cast<std::size_t>(i)];
      p.id = i + 1;
      // The last id is the rounding product. It costs and sells at one cent, has no bar code and
      // is never deleted.
      const bool rounding = p.id == o_.products;
      std::string desc;
      int fab = 1;
      char validade = 'N';
      std::int64_t cost = 0;
      // A per-mille draw chooses the kind. Below 40 is psychotropic (4%), 40–89 antimicrobial
      // (5%), 90–469 other medicines (38%), and the bands that follow split the rest.
      const int kind = static_cast<int>(rng.Below(1000));
      if (rounding) {
        desc = "ARREDONDAMENTO";
        p.group = kGroupConvenience;
        fab = 1;
        cost = 1;
      } else if (kind < 40) {
        desc = MedicineName(rng, psycho);
        p.group = kGroupPsycho;
        validade = 'C';
        fab = Manufacturer(rng, 1, 16);
        cost = rng.Range(800, 12000);
      } else if (kind < 90) {
        desc = MedicineName(rng, antimicrobials);
        p.group = kGroupAntimicrobial;
        validade = rng.Percent(80) ? 'A' : 'N';
        fab = Manufacturer(rng, 1, 16);
        cost = rng.Range(900, 9000);
      } else if (kind < 470) {
        desc = MedicineName(rng, substances) + rng.Pick(brands);
        // Of the other medicines, four in ten are generic, three similar and three ethical.
        const int g = rng.Range(0, 9);
        p.group = g < 4 ? kGroupGeneric : g < 7 ? kGroupSimilar : kGroupEthical;
        // Products under controlled dispensing whose group is not flagged.
        if (rng.PerMille(15)) validade = 'C';
        // These makers come from the first 35 positions only.
        fab = Manufacturer(rng, 1, 35);
        cost = rng.Range(150, 15000);
      } else if (kind < 500) {
        desc = rng.Pick(hormones);
        p.group = kGroupHormone;
        fab = Manufacturer(rng, 1, 30);
        cost = rng.Range(1500, 9000);
      } else if (kind < 520) {
        desc = rng.Pick(contraceptives);
        p.group = kGroupContraceptive;
        fab = Manufacturer(rng, 1, 30);
        cost = rng.Range(500, 4000);
      } else if (kind < 650) {
        desc = rng.Pick(hygiene);
        p.group = kGroupHygiene;
        fab = Manufacturer(rng, 18, 22);
        cost = rng.Range(150, 2500);
      } else if (kind < 700) {
        desc = rng.Pick(perfumery);
        p.group = kGroupPerfume;
        fab = Manufacturer(rng, 41, 42);
        cost = rng.Range(500, 9000);
      } else if (kind < 750) {
        desc = rng.Pick(dermo);
        p.group = kGroupDermo;
        fab = Manufacturer(rng, 41, 45);
        cost = rng.Range(2000, 9000);
      } else if (kind < 790) {
        desc = rng.Pick(diapers);
        p.group = kGroupDiapers;
        fab = Manufacturer(rng, 19, 22);
        cost = rng.Range(1500, 7000);
      } else if (kind < 830) {
        desc = rng.Pick(convenience);
        p.group = kGroupConvenience;
        fab = Manufacturer(rng, 23, 23);
        cost = rng.Range(100, 2500);
      } else if (kind < 870) {
        desc = rng.Pick(nutrition);
        p.group = kGroupNutrition;
        fab = Manufacturer(rng, 23, 33);
        cost = rng.Range(1500, 12000);
      } else if (kind < 890) {
        desc = rng.Pick(orthopedics);
        p.group = kGroupOrthopedics;
        fab = Manufacturer(rng, 47, 47);
        cost = rng.Range(1500, 8000);
      } else if (kind < 940) {
        desc = rng.Pick(supplies);
        p.group = kGroupSupplies;
        fab = Manufacturer(rng, 48, 49);
        cost = rng.Range(50, 6000);
      } else if (kind < 960) {
        desc = rng.Pick(herbal);
        p.group = kGroupHerbal;
        fab = Manufacturer(rng, 38, 40);
        cost = rng.Range(700, 3000);
      } else if (kind < 970) {
        desc = rng.Pick(vet);
        p.group = kGroupVet;
        fab = 46;
        cost = rng.Range(1000, 6000);
      } else if (kind < 975) {
        desc = rng.Pick(herbal);
        p.group = 18;  // the deleted group
        fab = 50;
        cost = rng.Range(700, 3000);
      } else if (kind < 990) {
        desc = rng.Pick(services);
        p.group = kGroupServices;
        p.tipo = 'S';
        fab = 1;
        cost = 0;
      } else {
        desc = rng.Pick(kits);
        p.group = kGroupHygiene;
        p.tipo = 'C';
        fab = Manufacturer(rng, 18, 22);
        cost = rng.Range(2000, 9000);
      }
      // A product counts as controlled when its validade flag is not 'N' (C or A) or its group is
      // flagged. medicine covers groups 1–6, contraceptives and herbal products.
      p.controlled = validade != 'N' || kGroups[p.group - 1].controlled;
      p.medicine = p.group <= kGroupHormone || p.group == kGroupContraceptive || p.group == kGroupHerbal;
      // Two per mille of the products are deleted. The rounding product never is.
      p.deleted = !rounding && rng.PerMille(20);
      p.cost = cost;
      // The margin is 35–110% on cost. The result is cut to tens of cents, and 9 is added. Cost
      // 1000 at factor 150 gives 1500, then 1509, written "15.09". A product with no cost (a
      // service) gets 5–30 whole reais.
      p.price = cost == 0 ? rng.Range(5, 30) * 100 : (cost * rng.Range(135, 210) / 100 / 10) * 10 + 9;
      if (rounding) p.price = 1;

      std::string barras;
      // This number is drawn for every product, even those that do not use it.
      const int code_kind = static_cast<int>(rng.Below(100));
      // Services and the rounding product get no bar code. Kits, other non-'P' products and 30% of
      // deleted products get an in-store code starting "20". The others get 789 (82%), 30/40,
      // EAN-8 or 14-digit codes.
      if (p.tipo != 'P' || (p.deleted && rng.Percent(30)) || rounding) {
        barras = p.tipo == 'S' || rounding ? std::string() : Ean(rng, 13, "20");
      } else if (code_kind < 82) {
        barras = Ean(rng, 13, "789");
      } else if (code_kind < 90) {
        barras = Ean(rng, 13, code_kind % 2 ? "40" : "30");
      } else if (code_kind < 95) {
        barras = Ean(rng, 8, "7");
      } else {
        barras = Ean(rng, 14, "1789");
      }

      std::string clasfis;
      // 15% get NULL. The rest get eight digits, "3004…" for medicines and "33…" otherwise. 40% of
      // those are dotted, as in 3004.12.34, and 5% are emptied.
      bool clasfis_null = rng.Percent(15);
      if (!clasfis_null) {
        const std::string ncm = p.medicine ? "3004" + Digits(rng, 4) : "33" + Digits(rng, 6);
        clasfis = rng.Percent(40) ? ncm.substr(0, 4) + "." + ncm.substr(4, 2) + "." + ncm.substr(6) : ncm;
        if (rng.Percent(5)) clasfis.clear();
      }

      const std::int64_t registered = RegistrationTime(rng, 6);
      produto_->Int(p.id)
          .Str(Fit(desc, 60))
          .Str(barras)
          .Int(fab)
          .Int(p.group)
          .Money(p.cost);
      // Either the NCM text or NULL fills the clasfis column between preco_cmp_un and dtcadastro.
      clasfis_null ? produto_->Null() : produto_->Str(clasfis);
      produto_->DateTime(registered)
          .Flag(p.deleted)
          .Str(std::string(1, p.tipo))
          .Str(std::string(1, validade));
      produto_->EndRow();

      // Rank 0 weighs 1e9/8 = 125,000,000, and rank 92 weighs 10,000,000. Deleted products keep
      // 1/8 of that and non-'P' products 1/4. The rounding product weighs 0, so the pick table
      // never returns it.
      std::uint64_t w = 1'000'000'000ULL / static_cast<std::uint64_t>(rank[static_cast<std::size_t>(i)] + 8);
      if (p.deleted) w /= 8;
      if (p.tipo != 'P') w /= 4;
      if (rounding) w = 0;
      weights[static_cast<std::size_t>(i)] = w;
    }
    product_table_.Build(weights);
  }

  // Writes one estoque_minimo row per product and branch, plus a branch-0 row. Ids run in product
  // order.
  void Stock() {
    Rng rng(o_.seed, 4);
    std::int64_t id = 0;
    const bool odd_barcode = o_.odd_rows;
    for (const Product& p : products_) {
      for (const Branch& b : branches_) {
        // Offices and the closed store keep stock rows only for what they
        // ever received.
        if ((b.office || b.deleted) && !rng.Percent(20)) continue;
        // Per branch: services get 0, 18% get 0, 3% get −1 to −12, and the rest get 1–60 for
        // medicines or 1–30 otherwise.
        int qty;
        const int r = static_cast<int>(rng.Below(100));
        if (p.tipo == 'S') {
          qty = 0;
        } else if (r < 18) {
          qty = 0;
        } else if (r < 21) {
          qty = -rng.Range(1, 12);  // sold before the invoice was entered
        } else {
          qty = rng.Range(1, p.medicine ? 60 : 30);
        }
        estoque_->Int(++id).Int(p.id).Int(b.id).Int(qty).Flag(false).EndRow();
      }
      // Branch 0 holds the chain-wide minimum stock of the product.
      if (p.tipo != 'S' && rng.Percent(90)) {
        // With branch 0, 90% of non-service products get a minimum of 1–20.
        estoque_->Int(++id).Int(p.id).Int(0).Int(rng.Range(1, 20)).Flag(false).EndRow();
      }
    }
    // The extra product takes the id just past the last one. It is written only to produto and
    // estoque_minimo, never added to products_, so no sale or purchase uses it.
    if (odd_barcode) {
      // A stocked product whose bar code was never typed in.
      produto_->Int(o_.products + 1)
          .Str("PRODUTO SEM CODIGO DE BARRAS")
          .Str("")
          .Int(1)
          .Int(kGroupConvenience)
          .Money(500)
          .Null()
          .DateTime(RegistrationTime(rng, 1))
          .Flag(false)
          .Str("P")
          .Str("N");
      produto_->EndRow();
      for (int sid : stores_) estoque_->Int(++id).Int(o_.products + 1).Int(sid).Int(3).Flag(false).EndRow();
    }
  }

  // Fourteen distributors with ids 1 to 14. suppliers_ bounds the random supplier of each
  // purchase.
  void Suppliers() {
    Rng rng(o_.seed, 5);
    const auto names = Pool({"Profarma Distribuidora", "Santa Cruz Distribuidora", "Panpharma Distribuidora",
                             "Drogacenter Distribuidora", "Servimed Comercial", "Dimed Distribuidora",
                             "Navarro Distribuidora", "Oncoprod Distribuidora", "Distribuidora São Luiz",
                             "Mafra Hospitalar", "Audifar Comercial", "Comercial Conceição de Medicamentos",
                             "Genesio A. Mendes & Cia", "Distribuidora Farmacêutica Panarello"});
    for (std::size_t i = 0; i < names.size(); ++i) {
      const int id = static_cast<int>(i) + 1;
      std::string cgc = RandomCnpjDigits(rng);
      // Odd ids are punctuated. Id 13 gets NULL instead of a CNPJ.
      if (id % 2 == 1) cgc = FormatCnpj(cgc);
      fornece_->Int(id).Str(Fit(names[i], 60));
      if (id == 13) {
        fornece_->Null();
      } else {
        fornece_->Str(cgc);
      }
      fornece_->Flag(false).EndRow();
    }
    suppliers_ = static_cast<int>(names.size());
  }

  // The 22 companies are the employers clientes.empresa_id refers to. 70% are placed in an SP
  // city.
  void Companies() {
    Rng rng(o_.seed, 6);
    const auto names = Pool({"Prefeitura Municipal de Santo André", "Sindicato dos Comerciários de São Paulo",
                             "Metalúrgica São Jorge Ltda", "Cooperativa Agrícola de Holambra",
                             "Transportadora Irmãos Gonçalves Ltda", "Hospital Beneficência Portuguesa",
                             "Associação dos Servidores Públicos", "Indústria Têxtil Assunção S/A",
                             "Colégio Nossa Senhora Aparecida", "Banco Cooperativo Sicoob",
                             "Construtora Falcão & Brandão", "Supermercados Pão de Mel Ltda",
                             "Viação Cometa S/A", "Fundação São Camilo", "Clube Atlético Paulistano",
                             "Companhia de Saneamento Básico", "Rede Ferroviária Federal (em liquidação)",
                             "Condomínio Residencial Jardim Botânico", "Grupo Educacional Conceição",
                             "Cerâmica Guimarães Ltda", "Auto Peças Simões Ltda", "Laticínios Serra da Mantiqueira"});
    for (std::size_t i = 0; i < names.size(); ++i) {
      const int id = static_cast<int>(i) + 1;
      const int ci = rng.Percent(70) ? sp_cities_[rng.Below(sp_cities_.size())]
                                     : static_cast<int>(rng.Below(cities_.size()));
      const City& city = cities_[static_cast<std::size_t>(ci)];
      std::string cgc = FormatCnpj(RandomCnpjDigits(rng));
      std::string estado = city.uf;
      bool deleted = false;
      // Ids 4, 13 and 22 get a broken check digit on the punctuated CNPJ. Ids 7 and 16 get an
      // empty state. Id 17 is deleted, and ids that are multiples of 5 get a NULL cidade_id.
      switch (id % 9) {
        case 4: cgc = BreakCheckDigit(cgc); break;  // typed wrongly
        case 7: estado.clear(); break;               // address never completed
        default: break;
      }
      if (id == 17) deleted = true;
      const bool city_id_null = id % 5 == 0;
      empresa_->Int(id)
          .Str(Fit(names[i], 60))
          .Str(Fit(rng.Pick(streets_), 60))
          .Str(Num(rng.Range(1, 4000)))
          .Str(cgc)
          .Str("rh" + Num(id) + "@empresa.com.br")
          .Str(Phone(rng, city.ddd, false))
          .Str(Fit(rng.Pick(districts_), 30))
          .Str(city.name)
          .IntOrNull(ci + 1, city_id_null)
          .Str(estado)
          .Str(Cep(rng, city.cep_prefix, true))
          .Flag(deleted);
      empresa_->EndRow();
    }
    companies_ = static_cast<int>(names.size());
  }

  // 52% are female names. 40% add a second given name, then one family particle or surname, and
  // 60% add one more surname.
  std::string PersonName(Rng& rng) {
    const auto& given = rng.Percent(52) ? female_names_ : male_names_;
    std::string name = rng.Pick(given);
    if (rng.Percent(40)) name += " " + rng.Pick(given);
    name += " " + (rng.Percent(30) ? rng.Pick(family_particles_) : rng.Pick(surnames_));
    if (rng.Percent(60)) name += " " + rng.Pick(surnames_);
    return name;
  }

  // The count is branches × sales_per_day / 2, kept between 300 and 250,000. With 10 branches and
  // 400 sales a day that is 2000. Sales pick customers by id, so customers_[id - 1] must hold that
  // id.
  void Customers() {
    Rng rng(o_.seed, 7);
    const int count = std::max(300, std::min(250000, o_.branches * o_.sales_per_day / 2));
    customers_.reserve(static_cast<std::size_t>(count));
    for (int id = 1; id <= count; ++id) {
      Customer c;
      c.id = id;
      c.person = rng.Percent(86);
      const int ci = rng.Percent(75) ? sp_cities_[rng.Below(sp_cities_.size())]
                                     : rng.Percent(50) ? rj_cities_[rng.Below(rj_cities_.size())]
                                                       : static_cast<int>(rng.Below(cities_.size()));
      const City& city = cities_[static_cast<std::size_t>(ci)];
      std::string name;
      if (c.person) {
        name = PersonName(rng);
      } else {
        name = rng.Pick(company_words_);
        if (rng.Percent(60)) name += " " + rng.Pick(company_suffixes_);
      }
      if (rng.Percent(60)) name = Upper1252(name);
      c.name = Fit(name, 60);

      // The next four columns are cpf, cgc, rg and inscr. A person fills cpf and rg; a company
      // fills cgc and inscr, and the other two are NULL.
      clientes_->Int(id).Str(c.name).Str(c.person ? "F" : "J");
      // Documents: most typed with punctuation, some without, some missing.
      const int doc_kind = static_cast<int>(rng.Below(100));
      // Of the CPFs, 55% are punctuated, 33% bare, 6% NULL and 6% empty. The last two clear doc,
      // so SNGPC does not reuse a CPF the row lacks.
      if (c.person) {
        c.doc = RandomCpfDigits(rng);
        if (doc_kind < 55) {
          clientes_->Str(FormatCpf(c.doc));
        } else if (doc_kind < 88) {
          clientes_->Str(c.doc);
        } else if (doc_kind < 94) {
          clientes_->Null();
          c.doc.clear();
        } else {
          clientes_->Str("");
          c.doc.clear();
        }
        clientes_->Null();
        if (rng.Percent(70)) {
          clientes_->Str(Digits(rng, 2) + "." + Digits(rng, 3) + "." + Digits(rng, 3) + "-" + Digits(rng, 1));
        } else {
          clientes_->Null();
        }
        clientes_->Null();
      } else {
        // 8% of company CNPJs have a broken check digit. Below 50 the CNPJ is punctuated, 50–93 it
        // is bare, and from 94 it is NULL with doc cleared.
        c.doc = RandomCnpjDigits(rng);
        if (doc_kind < 8) c.doc = BreakCheckDigit(c.doc);
        clientes_->Null();
        if (doc_kind >= 94) {
          clientes_->Null();
          c.doc.clear();
        } else {
          clientes_->Str(doc_kind < 50 ? FormatCnpj(c.doc) : c.doc);
        }
        clientes_->Null();
        clientes_->Str(rng.Percent(30) ? std::string("ISENTO") : Digits(rng, 3) + "." + Digits(rng, 3) + "." +
                                                                  Digits(rng, 3) + "." + Digits(rng, 3));
      }
      const int addr = static_cast<int>(rng.Below(100));
      // The eight NULLs cover endereco, numero1, numero2, cep, cep2, bairro, cidade_id and uf.
      if (addr < 9) {
        // Walk-in customers registered with a name and document only.
        clientes_->Null().Null().Null().Null().Null().Null().Null().Null();
      } else {
        // Draws 9–12 put the number and CEP only in numero2 and cep2. The other rows fill the
        // first fields and rarely the second.
        const bool second_only = addr < 13;  // number and CEP typed in the second fields
        clientes_->Str(Fit(rng.Pick(streets_), 60));
        const std::string number = Num(rng.Range(1, 3500));
        const std::string cep = Cep(rng, city.cep_prefix, rng.Percent(60));
        if (second_only) {
          clientes_->Null().Str(number).Null().Str(cep);
        } else {
          clientes_->Str(number);
          rng.Percent(4) ? clientes_->Str(Num(rng.Range(1, 3500))) : clientes_->Null();
          clientes_->Str(cep);
          rng.Percent(4) ? clientes_->Str(Cep(rng, city.cep_prefix, false)) : clientes_->Null();
        }
        clientes_->Str(Fit(rng.Pick(districts_), 30));
        // 3% have a NULL cidade_id. 2% have 9003 or 9004, which are not in cidade.
        const int cid = static_cast<int>(rng.Below(100));
        if (cid < 3) {
          clientes_->Null();
        } else if (cid < 5) {
          clientes_->Int(9000 + cid);  // a city removed from the table long ago
        } else {
          clientes_->Int(ci + 1);
        }
        const int uf = static_cast<int>(rng.Below(100));
        if (uf < 3) {
          clientes_->Str("");
        } else if (uf < 5) {
          clientes_->Null();
        } else {
          clientes_->Str(city.uf);
        }
      }
      if (rng.Percent(45)) {
        clientes_->Str("cliente" + Num(id) + (rng.Percent(50) ? "@gmail.com" : "@uol.com.br"));
      } else {
        clientes_->Null();
      }
      // Persons get a mobile number and companies a landline.
      rng.Percent(85) ? clientes_->Str(Phone(rng, city.ddd, c.person)) : clientes_->Null();
      rng.Percent(8) ? clientes_->Str(Phone(rng, city.ddd, false)) : clientes_->Null();
      // 10% of persons and 30% of companies point to a company. Draws above 97 give 0 when no
      // company was chosen; the rest get NULL.
      const int emp = static_cast<int>(rng.Below(100));
      if ((c.person && emp < 10) || (!c.person && emp < 30)) {
        clientes_->Int(rng.Range(1, companies_));
      } else if (emp > 97) {
        clientes_->Int(0);
      } else {
        clientes_->Null();
      }
      rng.Percent(20) ? clientes_->Str(rng.Pick(complements_)) : clientes_->Null();
      clientes_->DateTime(RegistrationTime(rng, 8));
      clientes_->Flag(rng.PerMille(8));
      clientes_->EndRow();
      customers_.push_back(std::move(c));
    }
    // The extra customer takes id count + 1 and is not in customers_, so no sale uses it. Its tab,
    // quotes and backslashes go through Str's escaping.
    if (o_.odd_rows) {
      // Free text pasted from elsewhere, with characters LOAD DATA escapes.
      clientes_->Int(count + 1)
          .Str("CLIENTE \"ESPECIAL\"\tC:\\TEMP")
          .Str("F")
          .Str("000.000.000-00")
          .Null()
          .Null()
          .Null()
          .Str("Rua Sem Nome, s/n\\fundos")
          .Null()
          .Null()
          .Null()
          .Null()
          .Null()
          .Null()
          .Null()
          .Null()
          .Null()
          .Null()
          .Null()
          .Null()
          .Null()
          .Flag(false);
      clientes_->EndRow();
    }
  }

  // The count is (branches + 2) × 40, kept between 80 and 20,000; 10 branches give 480. Ids follow
  // vector positions, as prescriber_table_ picks by position.
  void Prescribers() {
    Rng rng(o_.seed, 8);
    const int count = std::max(80, std::min(20000, (o_.branches + 2) * 40));
    int address_id = 0;
    std::vector<std::uint64_t> weights;
    prescribers_.reserve(static_cast<std::size_t>(count));
    for (int id = 1; id <= count; ++id) {
      Prescriber pr;
      pr.id = id;
      const bool rio = rng.Percent(22);
      const int ci = rio ? rj_cities_[rng.Below(rj_cities_.size())]
                         : rng.Percent(85) ? sp_cities_[rng.Below(sp_cities_.size())]
                                           : static_cast<int>(rng.Below(cities_.size()));
      const City& city = cities_[static_cast<std::size_t>(ci)];

      // 68% get CRM, 10% an empty type, 10% CRO, 5% CRMV, 4% CRN and 3% a lower-case crm.
      std::string tipo;
      const int t = static_cast<int>(rng.Below(100));
      if (t < 68) {
        tipo = "CRM";
      } else if (t < 78) {
        tipo = "";
      } else if (t < 88) {
        tipo = "CRO";
      } else if (t < 93) {
        tipo = "CRMV";
      } else if (t < 97) {
        tipo = "CRN";
      } else {
        tipo = "crm";  // typed in lower case
      }

      // Most numbers are plain. A few carry an "SP" prefix, a "-UF" suffix or a leading zero, 2%
      // are empty and 1% are NULL.
      std::string crm = Num(rng.Range(1000, 199999));
      bool crm_null = false;
      const int c = static_cast<int>(rng.Below(100));
      if (c < 2) {
        crm = "SP" + Num(rng.Range(10000, 99999));
      } else if (c < 4) {
        crm = Num(rng.Range(1000, 99999)) + "-" + city.uf;
      } else if (c < 5) {
        crm = "0" + crm;
      } else if (c < 7) {
        crm.clear();
      } else if (c < 8) {
        crm_null = true;
      }

      // 3% of states are empty and 1% are NULL. A NULL state still writes "SP" as the council
      // state below.
      std::string uf = city.uf;
      const int u = static_cast<int>(rng.Below(100));
      bool uf_null = false;
      if (u < 3) {
        uf.clear();
      } else if (u < 4) {
        uf_null = true;
      }
      const int uc = static_cast<int>(rng.Below(100));

      std::string name = PersonName(rng);
      if (rng.Percent(50)) name = Upper1252(name);
      // This name is already in Windows-1252 bytes and carries double quotes and an apostrophe.
      if (o_.odd_rows && id == 3) name = "Dr. Jos\xE9 \"Zez\xE9\" D'\xC1vila";

      medico_->Int(id).Str(Fit(name, 50));
      // 10% have NULL endereco, numero, BAIRRO, cidade_id and CEP.
      if (rng.Percent(10)) {
        medico_->Null().Null().Null().Null().Null();
      } else {
        medico_->Str(Fit(rng.Pick(streets_), 60))
            .Str(Num(rng.Range(1, 3000)))
            .Str(Fit(rng.Pick(districts_), 30))
            .Int(ci + 1)
            .Str(Cep(rng, city.cep_prefix, rng.Percent(50)));
      }
      rng.Percent(80) ? medico_->Str(Phone(rng, city.ddd, false)) : medico_->Null();
      crm_null ? medico_->Null() : medico_->Str(crm);
      medico_->Str(tipo);
      // 5% have a NULL council state. 2% use "SP" for Rio prescribers and "RJ" for the others.
      if (uc < 5) {
        medico_->Null();
      } else if (uc < 7) {
        medico_->Str(rio ? "SP" : "RJ");  // registered with another state's council
      } else {
        medico_->Str(uf_null ? std::string("SP") : uf);
      }
      uf_null ? medico_->Null() : medico_->Str(uf);
      medico_->DateTime(RegistrationTime(rng, 10));
      const bool deleted = rng.PerMille(20);
      medico_->Flag(deleted);
      medico_->EndRow();

      // Practice addresses; a third of the prescribers have some.
      if (rng.Percent(35)) {
        // One to three addresses. Rio prescribers stay in RJ 85% of the time; others move to an RJ
        // city 20% of the time. A few states are "rj" or empty, and 5% are deleted.
        const int n = rng.Range(1, 3);
        for (int k = 0; k < n; ++k) {
          const bool in_rio = rio ? !rng.Percent(15) : rng.Percent(20);
          const int aci = in_rio ? rj_cities_[rng.Below(rj_cities_.size())] : ci;
          const City& acity = cities_[static_cast<std::size_t>(aci)];
          std::string auf = acity.uf;
          const int au = static_cast<int>(rng.Below(100));
          if (au < 2) auf = "rj";
          else if (au < 4) auf.clear();
          medend_->Int(++address_id)
              .Int(id)
              .Str(Fit(rng.Pick(streets_), 60))
              .Str(Num(rng.Range(1, 3000)))
              .Str(Fit(rng.Pick(districts_), 30))
              .Int(aci + 1)
              .Str(Cep(rng, acity.cep_prefix, rng.Percent(50)))
              .Str(auf)
              .Flag(rng.Percent(5));
          medend_->EndRow();
          pr.addresses.push_back(address_id);
        }
      }
      prescribers_.push_back(std::move(pr));
      // Each weight is 1,000,000 divided by a random number from 4 to count + 3. Prescriber
      // popularity is therefore random and unrelated to id.
      weights.push_back(1'000'000ULL / static_cast<std::uint64_t>(rng.Range(1, count) + 3));
    }
    prescriber_table_.Build(weights);
  }

  // ---- movements -----------------------------------------------------------
  std::string SaleNumber(int branch, std::int64_t seq) { return Num(static_cast<std::int64_t>(branch) * 10'000'000 + seq); }

  // Returns a position in products_, which is product id − 1, weighted by popularity.
  int PickProduct(Rng& rng) { return product_table_.Pick(rng); }

  // One written sale line, passed on so prescription rows copy its id, branch, time, quantity,
  // value, number, customer and user. An id of 0 means no movment row exists.
  struct Line {
    std::int64_t id;
    int branch;
    const Product* product;
    int qty;
    std::int64_t when;
    std::int64_t total;
    std::string numlanc;
    int customer;  // 0: none
    int user;
  };

  // Each empty optional is written as NULL. The fields follow the movment column order exactly,
  // including dafilial_id and parafilial_id for transfers.
  void WriteMovement(std::int64_t id, int branch, std::optional<int> from, std::optional<int> to, int product,
                     std::int64_t when, int qty, std::int64_t total, std::int64_t unit, const std::string& numlanc,
                     std::optional<int> customer, int user, int oper, char e_s, bool deleted, bool cancelled,
                     bool delivery, std::optional<std::int64_t> arrival) {
    movment_->Int(id).Int(branch);
    from ? movment_->Int(*from) : movment_->Null();
    to ? movment_->Int(*to) : movment_->Null();
    movment_->Int(product).DateTime(when).Int(qty).Money(total).Money(unit).Str(numlanc);
    customer ? movment_->Int(*customer) : movment_->Null();
    movment_->Int(user).Int(oper).Str(std::string(1, e_s)).Flag(deleted).Flag(cancelled).Flag(delivery);
    arrival ? movment_->DateTime(*arrival) : movment_->Null();
    movment_->EndRow();
  }

  // Writes a venda_receita row for a sale line. For controlled products it usually adds a
  // venda_sngpc row, and sometimes a receitas_crm row.
  void Prescription(Rng& rng, const Line& line, std::int64_t day) {
    const int pi = prescriber_table_.Pick(rng);
    const Prescriber& pr = prescribers_[static_cast<std::size_t>(pi)];
    const int pm = static_cast<int>(rng.Below(100));
    // pm 0–2 leave medico_id NULL. pm 3 points past the last prescriber (size + 500). The rest use
    // the picked prescriber.
    std::optional<int> medico;  // none for 3 in 100
    if (pm >= 4) {
      medico = pr.id;
    } else if (pm == 3) {
      medico = static_cast<int>(prescribers_.size()) + 500;  // prescriber row lost
    }
    std::optional<int> address;
    // The prescriber's own address is used in 70% of cases when he is the medico and has one.
    // Otherwise 30% get address 0, and the rest NULL.
    if (medico && *medico == pr.id && !pr.addresses.empty() && rng.Percent(70)) {
      address = pr.addresses[rng.Below(pr.addresses.size())];
    } else if (rng.Percent(30)) {
      address = 0;
    }
    // The prescription is dated 0 to 25 days before the sale.
    const std::int64_t rx_day = day - rng.Range(0, 25);
    const bool has_number = rng.Percent(80);
    const std::string number = Pad(rng.Range(1, 999999), 6);

    receita_->Int(++receita_id_).Int(line.id).Int(line.branch);
    const int q = static_cast<int>(rng.Below(100));
    // qtde is NULL for 55%, the line quantity for 35%, 0 for 5%, and the quantity minus one (at
    // least 1) for 5%.
    if (q < 55) {
      receita_->Null();
    } else if (q < 90) {
      receita_->Int(line.qty);
    } else if (q < 95) {
      receita_->Int(0);
    } else {
      receita_->Int(std::max(1, line.qty - 1));
    }
    has_number ? receita_->Str(number) : receita_->Null();
    receita_->Date(rx_day);
    medico ? receita_->Int(*medico) : receita_->Null();
    address ? receita_->Int(*address) : receita_->Null();
    receita_->Flag(rng.PerMille(8));
    receita_->EndRow();

    // Controlled drugs: the buyer as reported to SNGPC.
    if (line.product->controlled && rng.Percent(85)) {
      // The guard keeps a customer id of 0 or one beyond customers_ from being looked up.
      sngpc_->Int(++sngpc_id_).Int(line.id).Int(line.branch);
      const Customer* c = line.customer > 0 && line.customer <= static_cast<int>(customers_.size())
                              ? &customers_[static_cast<std::size_t>(line.customer - 1)]
                              : nullptr;
      // A person customer with a CPF buys under his own name, with document type 2. Otherwise a
      // buyer is invented: CPF with type 2, CNPJ with 62, an RG-shaped number with 1, or no
      // document.
      if (c && c->person && !c->doc.empty()) {
        sngpc_->Str(c->name).Int(2).Str(rng.Percent(50) ? FormatCpf(c->doc) : c->doc);
      } else {
        const int kind = static_cast<int>(rng.Below(100));
        const std::string name = Fit(Upper1252(PersonName(rng)), 60);
        if (kind < 78) {
          const std::string cpf = RandomCpfDigits(rng);
          sngpc_->Str(name).Int(2).Str(rng.Percent(50) ? FormatCpf(cpf) : cpf);
        } else if (kind < 84) {
          sngpc_->Str(Fit(rng.Pick(company_words_), 60)).Int(62).Str(FormatCnpj(RandomCnpjDigits(rng)));
        } else if (kind < 95) {
          sngpc_->Str(name).Int(1).Str(Digits(rng, 2) + "." + Digits(rng, 3) + "." + Digits(rng, 3) + "-" +
                                       Digits(rng, 1));
        } else {
          sngpc_->Str(name).Null().Null();
        }
      }
      sngpc_->Flag(rng.PerMille(5));
      sngpc_->EndRow();
    }

    // Most prescriptions are also registered at the counter.
    if (rng.Percent(35)) {
      // An empty number becomes NULL in receitas_crm, matching the NULL written in venda_receita.
      PrescriptionRecord(rng, line, medico, address, has_number ? number : std::string(), rx_day);
    }
  }

  // Copies the sale line into receitas_crm. preco_unit comes from the product price, and customer
  // 0 is written as NULL.
  void PrescriptionRecord(Rng& rng, const Line& line, std::optional<int> medico, std::optional<int> address,
                          const std::string& number, std::int64_t rx_day) {
    crm_->Int(++crm_id_)
        .Int(line.branch)
        .Int(line.product->id)
        .DateTime(line.when)
        .Int(line.qty)
        .Money(line.total)
        .Money(line.product->price)
        .Str(line.numlanc);
    line.customer > 0 ? crm_->Int(line.customer) : crm_->Null();
    crm_->Int(line.user);
    number.empty() ? crm_->Null() : crm_->Str(number);
    crm_->Date(rx_day);
    address ? crm_->Int(*address) : crm_->Null();
    medico ? crm_->Int(*medico) : crm_->Null();
    crm_->Flag(rng.PerMille(10));
    crm_->EndRow();
  }

  // Day 0 is 1970-01-01, a Thursday, hence +4 for a Sunday-based weekday. Each branch-day uses its
  // own stream keyed by day and branch id. The office is skipped. The closed store sells a tenth
  // of the target and nothing else. Purchases skip Sundays and are halved on Saturdays.
  void Day(int day_index) {
    const std::int64_t day = o_.start_day + day_index;
    const std::int64_t midnight = day * 86400;
    const int weekday = static_cast<int>((day + 4) % 7);  // 0 Sunday
    for (const Branch& b : branches_) {
      if (b.office) continue;
      Rng rng(o_.seed, 1000 + static_cast<std::uint64_t>(day_index) * 131 + static_cast<std::uint64_t>(b.id));
      int target = o_.sales_per_day * rng.Range(85, 115) / 100;
      if (b.deleted) target /= 10;
      Sales(rng, b, day, midnight, target);
      if (b.deleted) continue;
      UnconcludedPrescriptions(rng, b, day, midnight);
      Transfers(rng, b, midnight);
      OtherMovements(rng, b, midnight);
      if (weekday != 0) Purchases(rng, b, midnight, weekday == 6);
    }
  }

  void Sales(Rng& rng, const Branch& b, std::int64_t day, std::int64_t midnight, int target) {
    const std::int64_t open = midnight + 7 * 3600, span = 15 * 3600;
    int lines = 0;
    while (lines < target) {
      const std::int64_t seq = ++seq_[static_cast<std::size_t>(b.id)];
      const std::string numlanc = SaleNumber(b.id, seq);
      const std::int64_t when = open + span * lines / std::max(target, 1) + rng.Range(0, 59);
      const int r = static_cast<int>(rng.Below(100));
      // A sale has 1 item 55% of the time, 2 items 25%, 3 items 12%, and 4–6 items 8%.
      const int count = r < 55 ? 1 : r < 80 ? 2 : r < 92 ? 3 : rng.Range(4, 6);
      const int cr = static_cast<int>(rng.Below(100));
      int customer = 0;
      std::optional<int> customer_col;
      // 35% name a real customer, 3% write customer 0, and the rest leave the column NULL.
      // customer itself stays 0 in both of the last cases.
      if (cr < 35) {
        customer = rng.Range(1, static_cast<int>(customers_.size()));
        customer_col = customer;
      } else if (cr < 38) {
        customer_col = 0;
      }
      const int user = b.id * 100 + rng.Range(1, 5);
      const int o = static_cast<int>(rng.Below(100));
      // oper is 2 for 60% of sales, 3 for 38% and 7 for 2%. 3% are deliveries, and 80% of those
      // get an arrival 20 to 180 minutes later.
      const int oper = o < 60 ? 2 : o < 98 ? 3 : 7;
      const bool delivery = rng.Percent(3);
      std::optional<std::int64_t> arrival;
      if (delivery && rng.Percent(80)) arrival = when + rng.Range(20, 180) * 60;

      // Sized for the maximum of six items. A product is redrawn up to four times if already in
      // the sale, and skipped if it still repeats.
      int picked[6] = {};
      for (int k = 0; k < count; ++k) {
        int pi = PickProduct(rng);
        for (int tries = 0; tries < 4 && std::find(picked, picked + k, pi) != picked + k; ++tries) {
          pi = PickProduct(rng);
        }
        if (std::find(picked, picked + k, pi) != picked + k) continue;
        picked[k] = pi;
        const Product& p = products_[static_cast<std::size_t>(pi)];
        const int qr = static_cast<int>(rng.Below(100));
        // Quantity is 1 for 72% of lines, 2 for 19%, and 3–6 otherwise. 12% of lines are
        // discounted to 85–95% of price × quantity.
        const int qty = qr < 72 ? 1 : qr < 91 ? 2 : rng.Range(3, 6);
        std::int64_t total = p.price * qty;
        if (rng.Percent(12)) total = total * rng.Range(85, 95) / 100;
        const bool deleted = rng.PerMille(4);
        const bool cancelled = rng.PerMille(8);
        // The id comes from the shared movment counter, so movement ids grow across all branches
        // and days in write order.
        Line line{++movment_id_, b.id, &p, qty, when, total, numlanc, customer, user};
        WriteMovement(line.id, b.id, std::nullopt, std::nullopt, p.id, when, qty, total, p.price, numlanc,
                      customer_col, user, oper, 'S', deleted, cancelled, delivery, arrival);
        ++lines;

        // A prescription follows 95% of controlled lines, 22% of medicines and 2% of other
        // products.
        const int chance = p.controlled ? 95 : p.medicine ? 22 : 2;
        if (rng.Percent(chance)) Prescription(rng, line, day);

        // Now and then a customer brings something back.
        if (!cancelled && !deleted && rng.PerMille(6)) {
          // A return keeps the sale number and customer column, with negative quantity and value,
          // 'E' and the cancelado flag. Its time is capped at 23:59:59 of the same day.
          const std::int64_t back = std::min(when + rng.Range(10, 300) * 60, midnight + 86399);
          WriteMovement(++movment_id_, b.id, std::nullopt, std::nullopt, p.id, back, -qty, -total, p.price,
                        numlanc, customer_col, b.id * 100 + rng.Range(1, 5), oper, 'E', false, true, false,
                        std::nullopt);
        }
      }
    }
  }

  // Prescriptions registered for sales that never concluded.
  void UnconcludedPrescriptions(Rng& rng, const Branch& b, std::int64_t day, std::int64_t midnight) {
    // There are sales_per_day / 80 records a day, plus one half the time. Numbers use a band
    // 9,000,000 above the branch's base and a counter shared by all branches. Line id 0 marks that
    // no movment row exists.
    const int n = o_.sales_per_day / 80 + (rng.Percent(50) ? 1 : 0);
    for (int k = 0; k < n; ++k) {
      const Product& p = products_[static_cast<std::size_t>(PickProduct(rng))];
      const int qty = rng.Range(1, 2);
      const int customer = rng.Percent(40) ? rng.Range(1, static_cast<int>(customers_.size())) : 0;
      Line line{0,          b.id,
                &p,         qty,
                midnight + rng.Range(8 * 3600, 21 * 3600),
                p.price * qty,
                Num(static_cast<std::int64_t>(b.id) * 10'000'000 + 9'000'000 + (++unconcluded_seq_)),
                customer,   b.id * 100 + rng.Range(1, 5)};
      const Prescriber& pr = prescribers_[static_cast<std::size_t>(prescriber_table_.Pick(rng))];
      std::optional<int> address;
      if (!pr.addresses.empty() && rng.Percent(50)) address = pr.addresses.front();
      PrescriptionRecord(rng, line, pr.id, address, Pad(rng.Range(1, 999999), 6), day - rng.Range(0, 10));
    }
  }

  // Needs two stores so the loop can find a destination other than this one. 5% of documents then
  // go to the office instead.
  void Transfers(Rng& rng, const Branch& b, std::int64_t midnight) {
    if (stores_.size() < 2) return;
    const int documents = o_.sales_per_day / 300 + (rng.Percent(60) ? 1 : 0);
    for (int doc = 0; doc < documents; ++doc) {
      const std::string numlanc =
          Num(static_cast<std::int64_t>(b.id) * 10'000'000 + (++transfer_seq_[static_cast<std::size_t>(b.id)]));
      int to;
      do {
        to = stores_[rng.Below(stores_.size())];
      } while (to == b.id);
      if (rng.Percent(5)) to = office_id_;
      const std::int64_t when = midnight + rng.Range(8 * 3600, 18 * 3600);
      const int lines = rng.Range(1, 5);
      const bool received = rng.Percent(75);
      const bool refused = rng.Percent(5);
      for (int k = 0; k < lines; ++k) {
        const Product& p = products_[static_cast<std::size_t>(PickProduct(rng))];
        const int qty = rng.Range(1, 12);
        // The line is valued at cost, oper 10, and sent from this branch to the destination. The
        // transferencia row refers to the movment id just written.
        WriteMovement(++movment_id_, b.id, b.id, to, p.id, when, qty, p.cost * qty, p.cost, numlanc, std::nullopt,
                      b.id * 100 + 9, 10, 'S', rng.PerMille(10), false, false, std::nullopt);
        transf_->Int(++transferencia_id_)
            .Int(movment_id_)
            .Flag(received && !refused)
            .Flag(refused)
            .Flag(rng.PerMille(10));
        transf_->EndRow();
      }
    }
  }

  // Stock adjustments, breakage, internal use, expired goods.
  void OtherMovements(Rng& rng, const Branch& b, std::int64_t midnight) {
    // There are sales_per_day / 200 movements a day, plus one 40% of the time. Only oper 4 can be
    // an entry, half the time. Numbers use the branch's adjustment counter.
    const int n = o_.sales_per_day / 200 + (rng.Percent(40) ? 1 : 0);
    static constexpr int kOpers[] = {4, 8, 9, 16};
    for (int k = 0; k < n; ++k) {
      const Product& p = products_[static_cast<std::size_t>(PickProduct(rng))];
      const int oper = kOpers[rng.Below(4)];
      const char e_s = oper == 4 && rng.Percent(50) ? 'E' : 'S';
      const int qty = rng.Range(1, 4);
      WriteMovement(++movment_id_, b.id, std::nullopt, std::nullopt, p.id, midnight + rng.Range(7 * 3600, 20 * 3600),
                    qty, p.cost * qty, p.cost,
                    Num(static_cast<std::int64_t>(b.id) * 10'000'000 + (++adjust_seq_[static_cast<std::size_t>(b.id)])),
                    std::nullopt, b.id * 100 + 9, oper, e_s, false,
                    false, false, std::nullopt);
    }
  }

  // Each day brings 0–2 invoices plus sales_per_day / 500, halved on Saturdays. ICMS 18 fills
  // three of the eight slots, so it is drawn 3 times in 8.
  void Purchases(Rng& rng, const Branch& b, std::int64_t midnight, bool saturday) {
    int invoices = rng.Range(0, 2) + o_.sales_per_day / 500;
    if (saturday) invoices /= 2;
    static constexpr int kIcms[] = {0, 7, 12, 17, 18, 18, 18, 19};
    for (int inv = 0; inv < invoices; ++inv) {
      const int supplier = rng.Range(1, suppliers_);
      const int numnota = rng.Range(10000, 999999);
      const std::int64_t when = midnight + rng.Range(8 * 3600, 17 * 3600);
      const bool st = rng.Percent(35);
      const int lines = rng.Range(3, 20);
      const int icms = kIcms[rng.Below(std::size(kIcms))];
      for (int k = 0; k < lines; ++k) {
        const Product& p = products_[static_cast<std::size_t>(PickProduct(rng))];
        // Service products are skipped, so an invoice may have fewer lines than drawn.
        if (p.tipo == 'S') continue;
        // 60% of quantities are multiples of 6 up to 60. With odd rows, the first line of branch
        // 2's first invoice each day is 0, yet its total is still priced as one unit.
        int qty = rng.Percent(60) ? 6 * rng.Range(1, 10) : rng.Range(1, 60);
        if (o_.odd_rows && inv == 0 && k == 0 && b.id == 2) qty = 0;
        // Cost varies by ±5% and never drops below one cent. The first discount is on 30% of
        // lines; the second only when there is no first, on 20% of those.
        const std::int64_t cost = std::max<std::int64_t>(1, p.cost * rng.Range(95, 105) / 100);
        const std::int64_t total = cost * std::max(qty, 1);
        const int d1 = rng.Percent(30) ? rng.Range(1, 12) : 0;
        const int d2 = d1 == 0 && rng.Percent(20) ? rng.Range(1, 5) : 0;
        entradas_->Int(++entradas_id_)
            .Int(b.id)
            .Int(supplier)
            .Int(p.id)
            .DateTime(when)
            .Int(numnota)
            .Int(qty)
            .Money(total)
            .Money(static_cast<std::int64_t>(icms) * 100)
            .Int(st ? 1 : 0)
            .Money(static_cast<std::int64_t>(d1) * 100)
            .Money(static_cast<std::int64_t>(d2) * 100)
            .Flag(rng.PerMille(10));
        entradas_->EndRow();
        // The goods enter the branch's stock with the invoice.
        WriteMovement(++movment_id_, b.id, std::nullopt, std::nullopt, p.id, when, qty, total, cost, Num(numnota),
                      std::nullopt, b.id * 100 + 9, 1, 'E', false, false, false, std::nullopt);
      }
    }
  }

  // Sale numbers keyed in by hand at the counter during a system outage.
  void OddMovements() {
    // On the last generated day at noon, each store gets one line whose number is not numeric,
    // alternating between "CX<id>-nnn" and "nnn/A".
    Rng rng(o_.seed, 10);
    const std::int64_t midnight = (o_.start_day + o_.days - 1) * 86400;
    int k = 0;
    for (int id : stores_) {
      const Product& p = products_[static_cast<std::size_t>(PickProduct(rng))];
      const std::string numlanc = (k++ % 2 == 0) ? "CX" + Num(id) + "-" + Num(rng.Range(100, 999))
                                                 : Num(rng.Range(100, 999)) + "/A";
      WriteMovement(++movment_id_, id, std::nullopt, std::nullopt, p.id, midnight + 12 * 3600, 1, p.price, p.price,
                    numlanc, std::nullopt, id * 100 + 1, 2, 'S', false, false, false, std::nullopt);
    }
  }

  // ---- load script ---------------------------------------------------------
  static std::string SqlQuote(const std::string& s) {
    // Quotes and backslashes are doubled for a single-quoted SQL literal, so "O'Brien" becomes
    // 'O''Brien'.
    std::string out = "'";
    for (char c : s) {
      if (c == '\'' || c == '\\') out += c;
      out += c;
    }
    return out + "'";
  }

  // Lists every file in all_ order with its exact column list, read as latin1 (Windows-1252 bytes)
  // with the same tab, newline and backslash rules TableWriter writes. Unique and foreign key
  // checks are off during the load and turned back on afterwards.
  void WriteLoadScript() {
    const auto path = dir_ / "load.sql";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot create " + path.string() + ": " + std::strerror(errno));
    std::string s;
    s += "-- Loads the tab-separated files of this folder into the current database.\n";
    s += "-- Run with:  mariadb --local-infile=1 -uroot -p DATABASE < load.sql\n";
    s += "SET SESSION unique_checks = 0;\n";
    s += "SET SESSION foreign_key_checks = 0;\n";
    for (auto* w : all_) {
      s += "LOAD DATA LOCAL INFILE " + SqlQuote(w->path().string()) + " INTO TABLE " + w->table() +
           " CHARACTER SET latin1 FIELDS TERMINATED BY '\\t' ESCAPED BY '\\\\' LINES TERMINATED BY '\\n' (";
      for (std::size_t i = 0; i < w->columns().size(); ++i) {
        if (i) s += ", ";
        s += w->columns()[i];
      }
      s += ");\n";
    }
    s += "SET SESSION unique_checks = 1;\n";
    s += "SET SESSION foreign_key_checks = 1;\n";
    // Fresh statistics: right after a bulk load InnoDB still estimates the
    // tables as nearly empty and picks poor join orders.
    s += "ANALYZE TABLE ";
    // Every table is named in one ANALYZE TABLE statement.
    for (std::size_t i = 0; i < all_.size(); ++i) {
      if (i) s += ", ";
      s += all_[i]->table();
    }
    s += ";\n";
    const bool ok = std::fwrite(s.data(), 1, s.size(), f) == s.size();
    // The file is closed even when the write failed, and either failure throws.
    if (std::fclose(f) != 0 || !ok) throw std::runtime_error("cannot write " + path.string());
  }

  const Options& o_;
  std::filesystem::path dir_;

  std::unique_ptr<TableWriter> cidade_, filial_, fcl_, grupo_, fabricantes_, produto_, estoque_, fornece_, empresa_,
      clientes_, medico_, medend_, movment_, receita_, sngpc_, crm_, transf_, entradas_;
  std::vector<TableWriter*> all_;

  std::vector<std::string> male_names_, female_names_, family_particles_, surnames_, streets_, districts_, complements_, company_words_,
      company_suffixes_;
  std::vector<City> cities_;
  std::vector<int> sp_cities_, rj_cities_;
  std::vector<Branch> branches_;
  std::vector<int> stores_;
  int office_id_ = 0, deleted_id_ = 0;
  std::vector<Product> products_;
  WeightedTable product_table_;
  std::vector<Customer> customers_;
  std::vector<Prescriber> prescribers_;
  WeightedTable prescriber_table_;
  int suppliers_ = 0, companies_ = 0;

  std::vector<std::int64_t> seq_, transfer_seq_, adjust_seq_;
  std::int64_t unconcluded_seq_ = 0;
  std::int64_t movment_id_ = 0, receita_id_ = 0, sngpc_id_ = 0, crm_id_ = 0, transferencia_id_ = 0,
               entradas_id_ = 0;
};

}  // namespace

// ---------------------------------------------------------------------------

std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // The year starts in March, so leap day ends it, and days are counted in 400-year eras.
  // 1970-01-01 gives y = 1969, era 4, yoe 369, doy 306 and doe 135080. That makes 584388 + 135080
  // = 719468, and subtracting 719468 gives 0.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil: day 0 gives 1970-01-01 and day -1 gives 1969-12-31. The era split
// uses floor division so negative days work.
void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

// Requires exactly YYYY-MM-DD with digits in each field. A round trip rejects days a month lacks:
// "2023-02-30" comes back as March 2 and fails.
bool ParseDate(std::string_view text, std::int64_t& day) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  int parts[3];
  const std::pair<std::size_t, std::size_t> spans[3] = {{0, 4}, {5, 2}, {8, 2}};
  for (int i = 0; i < 3; ++i) {
    const auto [at, len] = spans[i];
    const char* first = text.data() + at;
    const char* last = first + len;
    auto r = std::from_chars(first, last, parts[i]);
    if (r.ec != std::errc() || r.ptr != last) return false;
  }
  if (parts[1] < 1 || parts[1] > 12 || parts[2] < 1 || parts[2] > 31) return false;
  const auto m = static_cast<unsigned>(parts[1]), d = static_cast<unsigned>(parts[2]);
  day = DaysFromCivil(parts[0], m, d);
  std::int64_t y2;
  unsigned m2, d2;
  CivilFromDays(day, y2, m2, d2);
  return y2 == parts[0] && m2 == m && d2 == d;
}

// Uses the process's local time zone. localtime_r is the POSIX re-entrant call.
std::int64_t TodayLocal() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return DaysFromCivil(tm.tm_year + 1900, static_cast<unsigned>(tm.tm_mon + 1), static_cast<unsigned>(tm.tm_mday));
}

// Two rounds: the first weights the 12 digits, and the second weights those 12 plus the first
// check digit. A remainder below 2 gives 0; any other remainder r gives 11 − r. Returns only the
// two new digits.
std::string CnpjCheckDigits(std::string_view twelve) {
  static constexpr int w1[] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
  static constexpr int w2[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
  std::string digits(twelve);
  for (const int* w : {w1, w2}) {
    const std::size_t n = digits.size();
    int sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += (digits[i] - '0') * w[i];
    const int r = sum % 11;
    digits += static_cast<char>('0' + (r < 2 ? 0 : 11 - r));
  }
  return digits.substr(12);
}

// Weights run 10 down to 2, then 11 down to 2 over ten digits, with the same remainder rule as
// CNPJ. For "111111111" the first sum is 54, remainder 10, so the digit is 1. The second sum is
// 65, also giving 1, so the result is "11".
std::string CpfCheckDigits(std::string_view nine) {
  std::string digits(nine);
  for (int round = 0; round < 2; ++round) {
    const std::size_t n = digits.size();
    int sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += (digits[i] - '0') * static_cast<int>(n + 1 - i);
    const int r = sum % 11;
    digits += static_cast<char>('0' + (r < 2 ? 0 : 11 - r));
  }
  return digits.substr(9);
}

std::string ToCp1252(std::string_view utf8) {
  // Code points 0x80-0x9F of Windows-1252 hold these characters.
  static constexpr std::pair<char32_t, unsigned char> kHigh[] = {
      {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86},
      {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C},
      {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95},
      {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B},
      {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F}};
  // Decodes UTF-8 one code point at a time. An invalid lead byte gives '?' and a skip of one byte.
  // A bad continuation byte gives '?' and a retry from the next byte. A sequence cut off at the
  // end gives '?' and stops. U+00A0–U+00FF keep their value, so "ã" becomes 0xE3. Other code
  // points use kHigh ("€" becomes 0x80) or turn into '?'.
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    char32_t cp;
    std::size_t len;
    if (c < 0x80) {
      cp = c;
      len = 1;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      len = 2;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      len = 3;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      len = 4;
    } else {
      out += '?';
      ++i;
      continue;
    }
    if (i + len > utf8.size()) {
      out += '?';
      break;
    }
    bool bad = false;
    for (std::size_t k = 1; k < len; ++k) {
      const auto cc = static_cast<unsigned char>(utf8[i + k]);
      if ((cc & 0xC0) != 0x80) bad = true;
      cp = (cp << 6) | (cc & 0x3F);
    }
    i += bad ? 1 : len;
    if (bad) {
      out += '?';
    } else if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
      out += static_cast<char>(cp);
    } else {
      char mapped = '?';
      for (const auto& [u, b] : kHigh) {
        if (u == cp) mapped = static_cast<char>(b);
      }
      out += mapped;
    }
  }
  return out;
}

// Checks the options before any folder or file is created, then runs one Generator. The branch
// limit is 77 because the office and the closed store take the two ids after the last store.
std::vector<TableCount> Generate(const Options& options) {
  if (options.out_dir.empty()) throw std::runtime_error("no output folder");
  if (options.branches < 1 || options.branches > 77) {
    throw std::runtime_error("--branches must be between 1 and 77 (branch ids above 79 have no ERP code)");
  }
  if (options.products < 20) throw std::runtime_error("--products must be at least 20");
  if (options.days < 1) throw std::runtime_error("--days must be at least 1");
  if (options.sales_per_day < 0) throw std::runtime_error("--sales-per-day must not be negative");
  Generator g(options);
  return g.Run();
}

}  // namespace kel::datagen
