// kel-datagen: writes a synthetic SistemaKEL ERP database as LOAD DATA files.
#include <algorithm>
#include <charconv>
#include <iterator>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

#include "datagen.h"

namespace {

constexpr const char* kUsage =
    "usage: kel-datagen --out DIR [--seed N] [--branches N] [--products N] [--days N]\n"
    "                   [--sales-per-day N] [--start YYYY-MM-DD] [--odd-rows] [--quiet]\n"
    "\n"
    "Writes one tab-separated file per ERP table into DIR, Windows-1252 encoded,\n"
    "and DIR/load.sql, which loads them into the current database:\n"
    "    mariadb --local-infile=1 -uroot -p gerente < DIR/load.sql\n"
    "\n"
    "  --seed N           random seed (1); the same arguments give the same files\n"
    "  --branches N       store branches, head office included (5); an office and a\n"
    "                     deleted branch are added after them\n"
    "  --products N       products (2000)\n"
    "  --days N           days of movement (30)\n"
    "  --sales-per-day N  sale lines per store and day, on average (200)\n"
    "  --start DATE       first day (today minus --days, so the last day is yesterday)\n"
    "  --odd-rows         add rows that exporters must survive: non-numeric sale\n"
    "                     numbers, a stocked product without bar code, a store\n"
    "                     without IMS code, stray layout-code rows\n"
    "  --quiet            print nothing on success\n";

// Succeeds only when the whole text is one base-10 integer that fits in long long, so "12x", "", "
// 5" and "+5" fail, while "-5" parses and is left to each option's range check.
bool ParseInt(std::string_view text, long long& out) {
  auto r = std::from_chars(text.data(), text.data() + text.size(), out);
  return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

}  // namespace

// Exits 0 on success or help, 2 on any argument error (with the usage text for unknown or
// value-less options), and 1 when generation throws.
int main(int argc, char** argv) {
  kel::datagen::Options o;
  bool start_given = false, quiet = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--odd-rows") {
      o.odd_rows = true;
      continue;
    }
    if (arg == "--quiet") {
      quiet = true;
      continue;
    }
    // Only these options take the following argument as their value; the bare flags are handled
    // above and "continue" before this point.
    static constexpr std::string_view kValued[] = {"--out",  "--seed",          "--branches", "--products",
                                                   "--days", "--sales-per-day", "--start"};
    if (std::find(std::begin(kValued), std::end(kValued), arg) == std::end(kValued)) {
      std::fprintf(stderr, "kel-datagen: unknown option %s\n%s", std::string(arg).c_str(), kUsage);
      return 2;
    }
    // A valued option as the last argument has nothing to consume, e.g. "kel-datagen --out" stops
    // here.
    if (i + 1 >= argc) {
      std::fprintf(stderr, "kel-datagen: %s needs a value\n%s", argv[i], kUsage);
      return 2;
    }
    // Pre-incrementing i consumes the value, so the loop does not read it again as an option.
    const std::string_view value = argv[++i];
    long long n = 0;
    // Parsed for every valued option, including --out and --start; the result only matters through
    // need_int.
    const bool numeric = ParseInt(value, n);
    auto need_int = [&](long long lo, long long hi) {
      if (!numeric || n < lo || n > hi) {
        std::fprintf(stderr, "kel-datagen: %s wants a whole number from %lld to %lld, not '%s'\n",
                     std::string(arg).c_str(), lo, hi, std::string(value).c_str());
        return false;
      }
      return true;
    };
    if (arg == "--out") {
      o.out_dir = std::string(value);
    } else if (arg == "--seed") {
      // The ceiling is the largest long long, so a non-negative n always fits the unsigned seed
      // unchanged.
      if (!need_int(0, 0x7FFFFFFFFFFFFFFFLL)) return 2;
      o.seed = static_cast<std::uint64_t>(n);
    } else if (arg == "--branches") {
      // A count of 1 generates only the head office as a store branch, with the office and deleted
      // branches still added.
      if (!need_int(1, 77)) return 2;
      o.branches = static_cast<int>(n);
    } else if (arg == "--products") {
      if (!need_int(20, 5'000'000)) return 2;
      o.products = static_cast<int>(n);
    } else if (arg == "--days") {
      if (!need_int(1, 3660)) return 2;
      o.days = static_cast<int>(n);
    } else if (arg == "--sales-per-day") {
      if (!need_int(0, 1'000'000)) return 2;
      o.sales_per_day = static_cast<int>(n);
    } else if (arg == "--start") {
      if (!kel::datagen::ParseDate(value, o.start_day)) {
        std::fprintf(stderr, "kel-datagen: --start wants a date YYYY-MM-DD, not '%s'\n",
                     std::string(value).c_str());
        return 2;
      }
      start_given = true;
    } else {
      std::fprintf(stderr, "kel-datagen: unknown option %s\n%s", std::string(arg).c_str(), kUsage);
      return 2;
    }
  }
  // Checked after the loop so that --out may appear anywhere among the arguments.
  if (o.out_dir.empty()) {
    std::fprintf(stderr, "kel-datagen: --out DIR is required\n%s", kUsage);
    return 2;
  }
  // Done after the loop so the final --days applies whatever the argument order: with --days 30
  // the start is today minus 30, which makes the last generated day yesterday.
  if (!start_given) o.start_day = kel::datagen::TodayLocal() - o.days;

  try {
    // Generate creates the output directory and rejects invalid options by throwing, which lands
    // in the catch below.
    const auto counts = kel::datagen::Generate(o);
    if (!quiet) {
      long long total = 0;
      for (const auto& c : counts) {
        // The table name is left-aligned in 22 columns and its row count right-aligned in 10, with
        // the sum printed as a final "total" row.
        std::printf("%-22s %10lld\n", c.table.c_str(), static_cast<long long>(c.rows));
        total += c.rows;
      }
      std::printf("%-22s %10lld\n", "total", total);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kel-datagen: %s\n", e.what());
    return 1;
  }
  return 0;
}
