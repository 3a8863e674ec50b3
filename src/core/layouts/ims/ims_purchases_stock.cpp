/*
 * Writes the IMS purchases and stock files from their own statements. WriteImsPurchases runs
 * ImsPurchasesSql on the data module's purchases query. It passes each row, converted to cent
 * texts, to ImsRecords::purchase, and adds the quantity and the per-unit ICMS and discount,
 * rounded to cents, to the record counters. RoundingProducts reads the branches' rounding product
 * ids. WriteImsStock takes such a list as excludedProducts and runs the ImsStockStatements on the
 * request's auxiliary query, executing every statement but the last and reading the rows of the
 * last.
 */
#include "layouts/ims/ims_purchases_stock.h"

#include <algorithm>
#include <exception>

#include "data/data_module.h"
#include "run/user_interaction.h"
#include "base/date_time.h"
#include "run/export_file.h"
#include "db/query.h"
#include "layouts/ims/ims_records.h"
#include "layouts/shared/fixed_width.h"

namespace kel {

namespace {

// Comma list of the texts in order: {"12", "40"} gives "12,40". An empty vector gives "", which
// the stock statements test so they can leave out their NOT IN clause.
std::string joinIds(const std::vector<std::string>& ids) {
    std::string list;
    for (const auto& id : ids) list += (list.empty() ? "" : ",") + id;
    return list;
}

// Same for numbers: {3, 7} gives "3,7".
std::string joinIds(const std::vector<int>& ids) {
    std::string list;
    for (int id : ids) list += (list.empty() ? "" : ",") + std::to_string(id);
    return list;
}

}  // namespace

// Per row, icms2 is the ICMS rate only when there is no tax substitution, and tipo is 1 when that
// rate is non-zero and 3 otherwise. desc_porcent is descit1 unless it is zero or less, then
// descit2; valor, val_desc and val_icms2 are per-unit values. Example: valorit 50, quantiuni 10,
// icms 18, no substitution gives valor 5, val_icms2 0.9, tipo 1. The day runs 00:00:00 to
// 23:59:59, and the left join keeps purchases with no supplier row (cnpj NULL).
std::string ImsPurchasesSql(int branchId, const DateTime& day) {
    const std::string date = FormatDateText("yyyy-mm-dd", day);
    return "select entradas.*, if(substituicao_tributaria = 0, if(icms = 0, 0, icms), 0) as icms2, "
           "(entradas.valorit / quantiuni) as valor,  fornece.cgc as cnpj, "
           "if(substituicao_tributaria = 0, if(icms = 0, 3, 1), 3) as tipo, "
           "if(descit1 <= 0, descit2, descit1) as desc_porcent,  "
           "(((entradas.valorit / quantiuni) * if(descit1 <= 0, descit2, descit1)) / 100) as val_desc,  "
           "if(substituicao_tributaria = 0, if(icms = 0, 0, (((entradas.valorit / quantiuni) * icms) / 100)), 0) "
           "as val_icms2 from entradas  left join fornece on (entradas.fornece_id = fornece.fornece_id)  "
           "where entradas.apagado <> \"S\" and data_hora between \"" +
           date + " 00:00:00\" and \"" + date + " 23:59:59\" and filial_id = " + std::to_string(branchId);
}

void WriteImsPurchases(DataModule& dm, ImsRecords& records, ExportFile& file, int branchId, const DateTime& day) {
    db::Query& q = dm.oCompras;
    q.close();
    q.clearSql();
    q.addLine(ImsPurchasesSql(branchId, day));
    q.open();
    try {
        if (q.isEmpty()) return;
        const int valor = q.columnIndex("valor"), icms2 = q.columnIndex("icms2"),
                  valIcms2 = q.columnIndex("val_icms2"), descPorcent = q.columnIndex("desc_porcent"),
                  valDesc = q.columnIndex("val_desc"), cnpj = q.columnIndex("cnpj"), tipo = q.columnIndex("tipo"),
                  dataHora = q.columnIndex("data_hora"), numnota = q.columnIndex("numnota"),
                  produtoId = q.columnIndex("produto_id"), quantiuni = q.columnIndex("quantiuni");
        for (q.first(); !q.eof(); q.next()) {
            ImsPurchase p;
            p.valor = CentsText(q.field(valor).asMoney());
            p.icms2 = CentsText(q.field(icms2).asMoney());
            // Kept as Money for the control total; the record gets its cent text.
            const Money icmsPerUnit = q.field(valIcms2).asMoney();
            p.valIcms2 = CentsText(icmsPerUnit);
            p.descPorcent = CentsText(q.field(descPorcent).asMoney());
            const Money discountPerUnit = q.field(valDesc).asMoney();
            p.valDesc = CentsText(discountPerUnit);
            p.cnpj = q.field(cnpj).asString();
            p.tipo = q.field(tipo).asString();
            p.dataHora = q.field(dataHora).asDateTime();
            p.numnota = q.field(numnota).asString();
            p.produtoId = q.field(produtoId).asString();
            p.quantiuni = q.field(quantiuni).asString();
            // The same column is read twice: as text for the record and as an integer for the
            // quantity total.
            const std::int32_t quantity = q.field(quantiuni).asInteger();
            // Written before the totals grow, so a row whose write throws adds nothing to them.
            records.purchase(file, p);
            records.counters.purchasedQuantity += quantity;
            // Each row's value is rounded to cents before adding, so the total sums per-row cents
            // instead of rounding one sum at the end.
            records.counters.purchaseIcmsTotal += RoundCents(icmsPerUnit);
            records.counters.purchaseDiscountTotal += RoundCents(discountPerUnit);
        }
    } catch (const std::exception&) {
        // A value that cannot be read ends this branch's purchases; what was
        // written stays, and a file error shows again when the file closes.
    }
    q.close();
}

std::vector<std::string> RoundingProducts(DataModule& dm) {
    db::Query& q = *dm.request.auxQuery;
    q.close();
    // The statement drops rows with an empty value, and DISTINCT drops equal texts.
    q.setSql("SELECT DISTINCT COALESCE(produto_arredond, 0) AS produto_arredond FROM filial WHERE produto_arredond <> \"\"");
    q.open();
    std::vector<std::string> ids;
    for (q.first(); !q.eof(); q.next()) {
        // The value goes into a statement: only a whole number may.
        auto id = WholeNumberText(q.field(0).asString());
        // The find keeps each id once, in first-read order.
        if (id && std::find(ids.begin(), ids.end(), *id) == ids.end()) ids.push_back(*id);
    }
    q.close();
    return ids;
}

std::vector<std::string> ImsStockStatements(const std::vector<int>& branchIds,
                                            const std::vector<std::string>& excludedProducts, const DateTime& day) {
    const std::string branches = joinIds(branchIds);
    const std::string excluded = joinIds(excludedProducts);
    std::vector<std::string> sql;
    // The temporary tables live in the session; dropping them first lets a later call on the same
    // session build them anew.
    sql.push_back("DROP TABLE IF EXISTS tmp_mov");
    // Net outflow after the day, per product. Entries ("E") count negative and every other
    // movement positive. A movement counts when its branch or its other branch is in the list and
    // it comes after the day's 23:59:59.
    std::string movements =
        "CREATE TEMPORARY TABLE tmp_mov (INDEX(produto_id))\n"
        "SELECT produto_id,\n"
        "       SUM(IF(e_s = \"E\", m.quanti_uni * - 1, m.quanti_uni)) AS quanti_uni\n"
        "FROM movment m\n"
        "WHERE ((m.filial_id IN (" + branches + ")) OR (m.dafilial_id IN (" + branches + "))) AND\n"
        "      (m.data_hora > DATE_SUB(DATE_ADD(\"" + FormatDateText("yyyy-mm-dd", day) +
        " 00:00:00\", INTERVAL 1 DAY), INTERVAL 1 SECOND)) AND\n"
        "      oper NOT IN (8, 9, 16, 4) AND\n"
        "      m.apagado = \"N\" AND\n"
        "      m.cancelado = \"N\"\n";
    // Only with ids, so an empty list adds no clause.
    if (!excluded.empty()) movements += "    AND m.produto_id NOT IN(" + excluded + ")\n";
    movements += "GROUP BY m.produto_id";
    sql.push_back(std::move(movements));
    sql.push_back("DROP TABLE IF EXISTS temp_pos_estoque");
    // Position is the stock summed over the listed branches plus the net outflow. Example: stock 4
    // and 6 in two branches, with 3 units leaving and 1 entering after the day, gives tmp_mov 2
    // and quantity 10 + 2 = 12 at the day's end. A product with no later movement keeps its summed
    // stock.
    std::string position =
        "CREATE TEMPORARY TABLE temp_pos_estoque\n"
        "SELECT p.barras,\n"
        "       p.produto_id,\n"
        "       p.descricao,\n"
        "       (COALESCE(SUM(e.estoque) + COALESCE(m.quanti_uni, 0), 0)) AS quantidade\n"
        "FROM produto p\n"
        "  JOIN estoque_minimo e\n"
        "    ON (p.produto_id = e.produto_id)\n"
        "  LEFT JOIN tmp_mov m\n"
        "    ON p.produto_id = m.produto_id\n"
        "WHERE p.tipo = \"P\" AND\n"
        "      p.apagado = \"N\" AND\n"
        "      e.apagado = \"N\" AND\n"
        "      e.filial_id IN (" + branches + ")\n";
    if (!excluded.empty()) position += "    AND p.produto_id NOT IN(" + excluded + ")\n";
    // Grouped per product and ordered by id, which gives the file its product order.
    position += "GROUP BY p.produto_id\nORDER BY p.produto_id";
    sql.push_back(std::move(position));
    // Negative positions are removed, so no record carries a quantity below zero.
    sql.push_back("DELETE FROM temp_pos_estoque WHERE quantidade < 0");
    sql.push_back("SELECT * FROM temp_pos_estoque");
    return sql;
}

std::int64_t WriteImsStock(DataModule& dm, ImsRecords& records, ExportFile& file, const std::string& cnpj,
                           const std::vector<int>& branchIds, const std::vector<std::string>& excludedProducts,
                           const DateTime& day) {
    const std::vector<std::string> sql = ImsStockStatements(branchIds, excludedProducts, day);
    db::Query& q = *dm.request.auxQuery;
    q.close();
    // Every statement but the last only changes the session; only the last returns rows.
    for (std::size_t i = 0; i + 1 < sql.size(); ++i) {
        q.setSql(sql[i]);
        q.execSql();
    }
    q.setSql(sql.back());
    q.open();
    std::int64_t written = 0;
    // A window error is held until the query is closed, then rethrown, so it reaches the caller
    // while file and conversion errors stay here.
    std::exception_ptr windowError;
    try {
        const int barras = q.columnIndex("barras"), descricao = q.columnIndex("descricao"),
                  quantidade = q.columnIndex("quantidade");
        for (q.first(); !q.eof(); q.next()) {
            // ImsRecords::stock throws before writing when a value is not a number. The catch
            // below then ends the loop, and written counts only the lines put out.
            records.stock(file, day, cnpj, q.field(barras).asString(), q.field(descricao).asString(),
                          WholeNumberOf(q.field(quantidade)));
            ++written;
            // Tens of thousands of products: the window answers meanwhile.
            // Its own errors are not the file's and go to the caller.
            try {
                dm.ui.breathe();
            } catch (...) {
                windowError = std::current_exception();
                break;
            }
        }
    } catch (const std::exception&) {
        // The first product that cannot be written ends the file there.
    }
    q.close();
    if (windowError) std::rethrow_exception(windowError);
    return written;
}

}  // namespace kel
