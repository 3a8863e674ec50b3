#pragma once
// The records one exported sales row gives in the IMS customers, products
// and sales files: its party (customer, prescriber, company, branch or a
// distributor's customer), its product and its sale. Items are written once
// per file set through the run's ItemRegister. A value that cannot be
// converted or a failing lookup ends that record only, silently; the
// register entry made before it stays, so the item is not tried again.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace kel {

class DataModule;
class DateTime;
class ExportFile;
class ImsRecords;
class ItemRegister;
namespace db { class Query; }

struct ImsFiles {
    ExportFile& customers;
    ExportFile& products;
    ExportFile& sales;
};

class ImsRowRecords {
public:
    // `profile` is the run's IMS profile (0 Delivery, 1 Rede/Farmácia, 2
    // Distribuidor).
    ImsRowRecords(DataModule& dm, ImsRecords& records, ItemRegister& items, int profile);

    // The party record of the row by the profile and the row's prescriber
    // and customer; then the product and the sale.
    void party(const db::Query& row, ExportFile& customers);
    void customer(const db::Query& row, ExportFile& customers);
    void prescriber(const db::Query& row, ExportFile& customers);
    void establishment(const db::Query& row, ExportFile& customers);
    void product(const db::Query& row, ExportFile& products);
    void sale(const db::Query& row, ExportFile& sales, const DateTime& day);

    void writeRow(const db::Query& row, const ImsFiles& files, const DateTime& day) {
        party(row, files.customers);
        product(row, files.products);
        sale(row, files.sales, day);
    }

private:
    struct Columns;
    const Columns& columns(const db::Query& row);
    bool companyIsValid(std::int64_t empresaId);
    std::string cityName(std::int64_t cidadeId);
    bool boughtAsCustomer(const db::Query& row);

    DataModule& dm_;
    ImsRecords& records_;
    ItemRegister& items_;
    int profile_;
    std::unordered_map<std::int64_t, bool> companies_;
    std::unordered_map<std::int64_t, std::string> cities_;
    const db::Query* bound_ = nullptr;
    std::uint64_t generation_ = 0;
    std::shared_ptr<Columns> columns_;
};

}  // namespace kel
