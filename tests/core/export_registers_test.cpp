#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layouts/shared/export_registers.h"

using namespace kel;

namespace {

ItemEntry item(std::int32_t tipo, double codigo, std::string cnpj = {}, std::string barras = {}, int estoque = 0) {
    ItemEntry e;
    e.tipo = tipo;
    e.codigo = codigo;
    e.cnpj = std::move(cnpj);
    e.barras = std::move(barras);
    e.estoque = estoque;
    return e;
}

TEST(ItemRegister, KeyedByKindIdAndCnpjAndWalkedInKeyOrder) {
    ItemRegister r;
    EXPECT_TRUE(r.append(item(kItemProduct, 30, {}, "7891000100103", 4)));
    EXPECT_TRUE(r.append(item(kItemProduct, 5)));
    EXPECT_TRUE(r.append(item(kItemEstablishment, 8, "22333444000155")));
    EXPECT_TRUE(r.append(item(kItemEstablishment, 8, "11222333000181")));  // same id, other CNPJ
    EXPECT_TRUE(r.append(item(kItemCustomer, 900)));
    EXPECT_TRUE(r.append(item(kItemProduct, 30, "X")));  // the CNPJ is part of the key

    // A second entry of an existing key is refused and the first one kept.
    EXPECT_FALSE(r.append(item(kItemProduct, 30, {}, "999", 1)));
    ASSERT_NE(r.find(kItemProduct, 30, ""), nullptr);
    EXPECT_EQ(r.find(kItemProduct, 30, "")->barras, "7891000100103");
    EXPECT_EQ(r.find(kItemProduct, 30, "")->estoque, 4);

    std::vector<std::string> walk;
    for (const ItemEntry& e : r)
        walk.push_back(std::to_string(e.tipo) + ":" + std::to_string(static_cast<long long>(e.codigo)) + ":" + e.cnpj);
    EXPECT_EQ(walk, (std::vector<std::string>{"0:900:", "1:5:", "1:30:", "1:30:X", "4:8:11222333000181",
                                              "4:8:22333444000155"}));

    // By kind and id alone: the first in key order, whatever its CNPJ.
    ASSERT_NE(r.find(kItemEstablishment, 8), nullptr);
    EXPECT_EQ(r.find(kItemEstablishment, 8)->cnpj, "11222333000181");
    EXPECT_EQ(r.find(kItemProduct, 8), nullptr);       // id of another kind
    EXPECT_EQ(r.find(kItemPrescriber, 900), nullptr);
    EXPECT_EQ(r.find(kItemEstablishment, 8, "99"), nullptr);

    r.clear();
    EXPECT_TRUE(r.empty());
    EXPECT_EQ(r.find(kItemProduct, 5), nullptr);
    EXPECT_TRUE(r.append(item(kItemProduct, 5)));  // a new file set starts over
}

TEST(ItemRegister, TextsAreCutToTheirFieldsWhenStored) {
    ItemRegister r;
    ASSERT_TRUE(r.append(item(kItemEstablishment, 1, "11.222.333/0001-81", "789123456789012")));
    const ItemEntry& e = *r.begin();
    EXPECT_EQ(e.barras, "78912345678901");
    EXPECT_EQ(e.cnpj, "11.222.333/000");
    // The key holds the cut CNPJ, so a longer text with the same start is
    // the same key, found and refused.
    EXPECT_NE(r.find(kItemEstablishment, 1, "11.222.333/0001-81"), nullptr);
    EXPECT_FALSE(r.append(item(kItemEstablishment, 1, "11.222.333/000-XX")));
    EXPECT_EQ(r.size(), 1u);
}

TEST(ManufacturerRegister, OnePerIdCnpjCutAndAscendingWalk) {
    ManufacturerRegister r;
    EXPECT_TRUE(r.append(20, "11.222.333/0001-81"));
    EXPECT_TRUE(r.append(3, "22333444000155"));
    EXPECT_TRUE(r.append(7, ""));
    EXPECT_FALSE(r.append(20, "00000000000000"));

    ASSERT_NE(r.find(20), nullptr);
    EXPECT_EQ(r.find(20)->cnpj, "11.222.333/000");  // 18 characters held as their first 14
    EXPECT_EQ(r.find(4), nullptr);

    std::vector<double> ids;
    for (const ManufacturerEntry& e : r) ids.push_back(e.codigo);
    EXPECT_EQ(ids, (std::vector<double>{3, 7, 20}));

    ExportRegisters both;
    both.items.append(item(kItemProduct, 1));
    both.manufacturers.append(1, "x");
    both.clear();
    EXPECT_TRUE(both.items.empty());
    EXPECT_TRUE(both.manufacturers.empty());
}

}  // namespace
