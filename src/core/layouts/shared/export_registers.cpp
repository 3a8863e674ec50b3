/*
 * Keeps both registers as ordered sets: items compared by kind, then id, then CNPJ, and
 * manufacturers by id alone. Lookups build a probe entry that has only its key fields set. Appends
 * cut texts to their field sizes before inserting, so a stored key always matches a probe that was
 * cut the same way.
 */
#include "layouts/shared/export_registers.h"

#include <tuple>

#include "layouts/shared/fixed_width.h"

namespace kel {

bool ItemRegister::KeyOrder::operator()(const ItemEntry& a, const ItemEntry& b) const {
    return std::tie(a.tipo, a.codigo, a.cnpj) < std::tie(b.tipo, b.codigo, b.cnpj);
}

const ItemEntry* ItemRegister::find(std::int32_t tipo, double codigo) const {
    // The empty CNPJ sorts first, so the lower bound is the first entry of
    // that kind and id when there is one.
    ItemEntry probe;
    probe.tipo = tipo;
    probe.codigo = codigo;
    auto it = entries_.lower_bound(probe);
    // A lower bound that lands on another kind or id means no entry of that item exists.
    if (it == entries_.end() || it->tipo != tipo || it->codigo != codigo) return nullptr;
    return &*it;
}

const ItemEntry* ItemRegister::find(std::int32_t tipo, double codigo, std::string_view cnpj) const {
    ItemEntry probe;
    probe.tipo = tipo;
    probe.codigo = codigo;
    // Cut the way append cuts, so a 15-character CNPJ finds the entry stored from it.
    probe.cnpj = FirstChars(cnpj, kCnpjSize);
    auto it = entries_.find(probe);
    return it == entries_.end() ? nullptr : &*it;
}

bool ItemRegister::append(ItemEntry entry) {
    if (entry.barras.size() > kBarrasSize) entry.barras.resize(kBarrasSize);
    if (entry.cnpj.size() > kCnpjSize) entry.cnpj.resize(kCnpjSize);
    return entries_.insert(std::move(entry)).second;
}

const ManufacturerEntry* ManufacturerRegister::find(double codigo) const {
    // Only codigo is compared, so the probe's empty CNPJ plays no part.
    auto it = entries_.find(ManufacturerEntry{codigo, {}});
    return it == entries_.end() ? nullptr : &*it;
}

bool ManufacturerRegister::append(double codigo, std::string_view cnpj) {
    return entries_.insert(ManufacturerEntry{codigo, std::string(FirstChars(cnpj, kCnpjSize))}).second;
}

}  // namespace kel
