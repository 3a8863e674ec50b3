#pragma once
// What a Tivit sale line cannot do without: a manufacturer with a CNPJ, a
// buyer document and a branch postcode. Every failing row leaves its ids in
// the divergence sets of the run (each id once, in the order first seen),
// which become the report shown after the file is written.

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace kel {

namespace db { class Query; }

class TivitRowCheck {
public:
    // Resolves the columns of the query's current result.
    explicit TivitRowCheck(const db::Query& row);

    // Tests every condition of the current row; true when the row is written.
    bool check(const db::Query& row);

    // The report, section by section (branches, clients, products,
    // manufacturers), each closed by a line of hyphens; empty when every row
    // passed.
    std::vector<std::string> reportLines() const;

private:
    struct IdSet {
        std::vector<std::int64_t> order;
        std::unordered_set<std::int64_t> seen;
        void add(std::int64_t id) {
            if (seen.insert(id).second) order.push_back(id);
        }
    };
    struct Client {
        std::int64_t id;
        std::string kind;  // fis_jur as stored
    };

    int fabricantesId_, produtoId_, cgcFabr_, cnpjCli_, clientesId_, fisJur_, cepFilial_, filialId_;
    IdSet branchesWithoutCep_, productsWithoutManufacturer_, manufacturersWithoutCnpj_;
    std::vector<Client> clientsWithoutDocument_;
    std::unordered_set<std::int64_t> clientsSeen_;
};

}  // namespace kel
