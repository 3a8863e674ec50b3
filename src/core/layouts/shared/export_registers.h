#pragma once
// The two in-memory registers of the IMS and Genexis runs: what has already
// been written to the current file set, so each product, customer,
// prescriber, establishment and manufacturer appears once per set. Both are
// keyed, refuse a second entry with the same key, and walk in ascending key
// order (the stock file lists products and manufacturers that way).

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace kel {

// Kinds of ItemRegister entries.
enum ItemKind : std::int32_t {
    kItemCustomer = 0,       // IMS
    kItemProduct = 1,        // IMS and Genexis
    kItemPrescriber = 3,     // IMS
    kItemEstablishment = 4,  // IMS: customer's company or store
};

struct ItemEntry {
    std::int32_t tipo = 0;
    double codigo = 0;       // the item's id in the ERP
    std::string barras;      // product bar code (Genexis), at most 14 characters
    std::int32_t estoque = 0;  // product stock (Genexis)
    std::string cnpj;        // establishment document (IMS), at most 14 characters
};

// Keyed by TIPO, CODIGO and CNPJ.
class ItemRegister {
public:
    static constexpr std::size_t kBarrasSize = 14;
    static constexpr std::size_t kCnpjSize = 14;

    // The first entry of that kind and id, whatever its CNPJ.
    const ItemEntry* find(std::int32_t tipo, double codigo) const;
    // The entry of exactly that key (the CNPJ compared as it would be stored).
    const ItemEntry* find(std::int32_t tipo, double codigo, std::string_view cnpj) const;
    // Stores the entry with its texts cut to their field sizes. False, and
    // nothing stored, when an entry with the same key exists.
    bool append(ItemEntry entry);

    void clear() { entries_.clear(); }
    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }

    struct KeyOrder {
        using is_transparent = void;
        bool operator()(const ItemEntry& a, const ItemEntry& b) const;
    };
    using Entries = std::set<ItemEntry, KeyOrder>;
    // Ascending key order.
    Entries::const_iterator begin() const { return entries_.begin(); }
    Entries::const_iterator end() const { return entries_.end(); }

private:
    Entries entries_;
};

struct ManufacturerEntry {
    double codigo = 0;  // fabricantes_id
    std::string cnpj;   // cgc as read, at most 14 characters
};

// Keyed by CODIGO.
class ManufacturerRegister {
public:
    static constexpr std::size_t kCnpjSize = 14;

    const ManufacturerEntry* find(double codigo) const;
    // Stores the manufacturer with its CNPJ cut to 14 characters. False, and
    // nothing stored, when the id is there already.
    bool append(double codigo, std::string_view cnpj);

    void clear() { entries_.clear(); }
    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }

    struct KeyOrder {
        bool operator()(const ManufacturerEntry& a, const ManufacturerEntry& b) const { return a.codigo < b.codigo; }
    };
    using Entries = std::set<ManufacturerEntry, KeyOrder>;
    Entries::const_iterator begin() const { return entries_.begin(); }
    Entries::const_iterator end() const { return entries_.end(); }

private:
    Entries entries_;
};

// Both registers of one run, created empty at its start; the exporter
// empties them between file sets.
struct ExportRegisters {
    ItemRegister items;
    ManufacturerRegister manufacturers;

    void clear() {
        items.clear();
        manufacturers.clear();
    }
};

}  // namespace kel
