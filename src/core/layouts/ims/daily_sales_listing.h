#pragma once
// The readable listing an IMS run may write beside its files: every exported
// sale line by day, day totals, the file total and a total per product. The
// run keeps the exported rows in the temporary table listaprod of the main
// session while it writes the IMS files.

#include <string>
#include <string_view>
#include <vector>

namespace kel {

class DataModule;
namespace db { class Query; }

// The text without any double or single quote.
std::string StripQuotes(std::string_view text);

// Drops and creates listaprod on the data module's listing query.
void CreateListingTable(DataModule& dm);

// Collects listing rows from exported sales rows and inserts them into
// listaprod in batches. Every value reaches the statement escaped or as a
// number, cut to its column, so a quote, a backslash or an over-long text
// in the ERP never breaks the insert. Statement failures reach the caller.
class ListingRows {
public:
    explicit ListingRows(DataModule& dm);
    ~ListingRows();  // inserts what is left, swallowing a failure there
    ListingRows(const ListingRows&) = delete;
    ListingRows& operator=(const ListingRows&) = delete;

    // The current row of a sales movement query.
    void add(const db::Query& row);
    // Inserts the rows collected so far.
    void flush();

private:
    struct Columns {
        int dataHora, numlanc, descProd, quantiUni, nomFabr, crmIms, nomMedico, filialId;
    };

    DataModule& dm_;
    std::vector<std::string> values_;
    const db::Query* bound_ = nullptr;
    unsigned long long generation_ = 0;
    Columns columns_{};
};

// The listing's lines (Windows-1252, accents kept) from listaprod.
std::vector<std::string> DailySalesListingLines(DataModule& dm);

// Writes the listing to DestFolder + yearFolder + monthFolder +
// "ListaProduto.txt" (the folders end in "/"), replacing an earlier one, and
// returns its path. Errors reach the caller.
std::string WriteDailySalesListing(DataModule& dm, const std::string& yearFolder, const std::string& monthFolder);

}  // namespace kel
