// Synthetic SistemaKEL ERP data: a pharmacy chain with branches, products,
// customers, prescribers, sales, prescriptions, transfers and purchases,
// written as LOAD DATA files (one per table) plus a load.sql that loads them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kel::datagen {

struct Options {
  std::string out_dir;
  std::uint64_t seed = 1;
  // Store branches, head office (filial 1) included.  An office branch and a
  // deleted branch are added after them.
  int branches = 5;
  int products = 2000;
  int days = 30;
  // Sale lines per day and store branch, on average.
  int sales_per_day = 200;
  // First day, as days since 1970-01-01.
  std::int64_t start_day = 0;
  // Adds rows that trip up exporters: non-numeric sale numbers, a product
  // without bar code in stock, a store without IMS code, stray layout rows.
  bool odd_rows = false;
};

struct TableCount {
  std::string table;
  std::int64_t rows = 0;
};

// Writes the files into options.out_dir (created when missing) and returns
// the row count of each table.  Throws std::runtime_error on I/O failure or
// invalid options.
std::vector<TableCount> Generate(const Options& options);

// Civil date <-> days since 1970-01-01 (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d);
void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d);
// Parses YYYY-MM-DD; false when malformed or not a real date.
bool ParseDate(std::string_view text, std::int64_t& day);
// Today's date on the local clock.
std::int64_t TodayLocal();

// The two check digits of a CNPJ whose first twelve digits are given.
std::string CnpjCheckDigits(std::string_view twelve_digits);
// The two check digits of a CPF whose first nine digits are given.
std::string CpfCheckDigits(std::string_view nine_digits);

// UTF-8 to Windows-1252; characters outside the code page become '?'.
std::string ToCp1252(std::string_view utf8);

}  // namespace kel::datagen
