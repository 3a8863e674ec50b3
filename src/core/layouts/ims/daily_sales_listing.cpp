/*
 * Builds the readable daily sales listing in three steps that must run in order. First,
 * CreateListingTable makes the temporary table listaprod. Next, ListingRows copies each exported
 * sales row into it through batched multi-row inserts. Last, DailySalesListingLines reads it back,
 * grouped and totalled, and WriteDailySalesListing saves those lines with CRLF ends. The inserts
 * and the main read share the query oListaProdutos, while the day and file totals use
 * oConsultaLista, so each function closes the query it reuses before giving it new SQL. Because
 * listaprod is temporary, all three steps must run on the same database session.
 */
#include "layouts/ims/daily_sales_listing.h"

#include "data/data_module.h"
#include "base/date_time.h"
#include "base/encoding.h"
#include "run/export_file.h"
#include "base/text.h"
#include "db/query.h"
#include "layouts/shared/fixed_width.h"

namespace kel {

using namespace literals;

namespace {

// add flushes once this many tuples are waiting, so one insert statement carries at most 500 rows;
// the remainder goes out in a final flush.
constexpr std::size_t kInsertBatch = 500;

// Column headings whose widths line up with the field widths each listing line uses below: 12, 12,
// 40, 8, 25, 15 and 30 characters.
const char* const kHeadingLine =
    "Data        NumLanc     Produto                                 Qtde    Fabricante               CRM         "
    "   Medico                        ";

// numlanc is text in the ERP and a number in the listing: its leading whole
// number, 0 when it has none (or one too large for the column).
std::string saleNumber(std::string_view text) {
    // Only an optional sign and the digits right after it are kept: " 123/A" gives "123", and text
    // with no leading digit gives "0".
    std::string_view t = TrimmedView(text);
    std::size_t end = (!t.empty() && (t[0] == '-' || t[0] == '+')) ? 1 : 0;
    while (end < t.size() && t[end] >= '0' && t[end] <= '9') ++end;
    auto value = ParseInt64(t.substr(0, end));
    return value ? std::to_string(*value) : std::string("0");
}

// Sums quanti_uni over every listaprod row of the day, whatever its sign, and returns empty text
// when the day has no rows; the day is matched in the yyyy-mm-dd form that add stores.
std::string dayTotal(DataModule& dm, const DateTime& day) {
    db::Query& q = dm.oConsultaLista;
    q.close();
    q.setSql("select sum(quanti_uni) as QtdeTotal from listaprod where data = \"" + FormatDateText("yyyy-mm-dd", day) +
             "\" group by data");
    q.open();
    std::string total = q.eof() ? std::string{} : q.field("QtdeTotal").asString();
    q.close();
    return total;
}

std::string dayTotalLine(DataModule& dm, const DateTime& day) {
    return "Total Geral Itens ref ao dia " + FormatDateText("dd/mm/yyyy", day) + " - " + dayTotal(dm, day);
}

// Uses the Shown bounds, because the IMS sales phase overwrites the request's firstDay and lastDay
// with each single day in turn.
std::string periodText(const DataModule& dm) {
    return FormatDateText("dd/mm/yyyy", dm.request.options.firstDayShown) + " até "_w +
           FormatDateText("dd/mm/yyyy", dm.request.options.lastDayShown);
}

}  // namespace

std::string StripQuotes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '"' && c != '\'') out += c;
    return out;
}

// Dropping first makes a later run in the same session start from an empty table instead of adding
// to the earlier rows.
void CreateListingTable(DataModule& dm) {
    db::Query& q = dm.oListaProdutos;
    q.close();
    q.setSql("drop table if exists listaprod");
    q.execSql();
    q.setSql("create temporary table listaprod (data DATE, numlanc BIGINT(20), descricao VARCHAR(35), "
             "quanti_uni INT(11), fabricante VARCHAR(35), crm VARCHAR(15), medico VARCHAR(35), filial_id INT(11))");
    q.execSql();
}

ListingRows::ListingRows(DataModule& dm) : dm_(dm) {}

ListingRows::~ListingRows() {
    try {
        flush();
    } catch (const std::exception&) {
        // Only reached when the run is already ending on another error.
    }
}

void ListingRows::add(const db::Query& row) {
    // Column positions are looked up once per query object and opened result; a different query or
    // a new generation makes them be read again, so the other rows cost no name lookups.
    if (bound_ != &row || generation_ != row.generation()) {
        columns_ = {row.columnIndex("data_hora"),  row.columnIndex("numlanc"), row.columnIndex("desc_prod"),
                    row.columnIndex("quanti_uni"), row.columnIndex("nom_fabr"), row.columnIndex("crm_ims"),
                    row.columnIndex("nom_medico"), row.columnIndex("filial_id")};
        bound_ = &row;
        generation_ = row.generation();
    }
    const db::Connection& c = dm_.connection;
    std::string scratch;
    // Texts are cut to their columns here: a strict server refuses an
    // over-long value instead of cutting it.
    auto text = [&](int column, std::size_t width) {
        return c.quote(FirstChars(row.field(column).text(scratch), width));
    };
    // A row becomes one parenthesised tuple: the date in double quotes as yyyy-mm-dd, numlanc and
    // the two integers as bare numbers, and the texts cut to their column and quoted by the
    // connection. The description also loses its quotes before the cut to 35.
    std::string v = "(\"" + FormatDateText("yyyy-mm-dd", row.field(columns_.dataHora).asDateTime()) + "\", " +
                    saleNumber(row.field(columns_.numlanc).text(scratch)) + ", " +
                    c.quote(FirstChars(StripQuotes(row.field(columns_.descProd).text(scratch)), 35)) + ", " +
                    std::to_string(row.field(columns_.quantiUni).asInteger()) + ", " + text(columns_.nomFabr, 35) +
                    ", " + text(columns_.crmIms, 15) + ", " + text(columns_.nomMedico, 35) + ", " +
                    std::to_string(row.field(columns_.filialId).asInteger()) + ")";
    values_.push_back(std::move(v));
    if (values_.size() >= kInsertBatch) flush();
}

void ListingRows::flush() {
    // An empty batch sends no statement, so the destructor's call after the last flush does
    // nothing.
    if (values_.empty()) return;
    std::string sql = "insert into listaprod (data, numlanc, descricao, quanti_uni, fabricante, crm, medico, filial_id) values ";
    for (std::size_t i = 0; i < values_.size(); ++i) sql += (i ? ", " : "") + values_[i];
    // The batch is cleared before the insert runs, so the rows of a failed statement are not sent
    // again by a later flush or by the destructor.
    values_.clear();
    db::Query& q = dm_.oListaProdutos;
    q.close();
    q.setSql(std::move(sql));
    q.execSql();
}

std::vector<std::string> DailySalesListingLines(DataModule& dm) {
    std::vector<std::string> lines;
    lines.push_back("Gerando arquivo de Vendas do dia " + periodText(dm));
    lines.emplace_back();
    lines.emplace_back(kHeadingLine);

    db::Query& q = dm.oListaProdutos;
    q.close();
    // Rows sharing numlanc, description and date collapse into one line with their summed
    // quantity; rows whose stored quanti_uni is zero or negative are dropped before summing.
    q.setSql("select listaprod.*, sum(quanti_uni) as quanti_uni from listaprod where quanti_uni > 0 "
             "group by numlanc, descricao, data order by data, descricao");
    q.open();
    // The group's sum is the last column; the stored quanti_uni of one row
    // carries the same name before it.
    const int sum = q.columnCount() - 1;
    const int data = q.columnIndex("data"), numlanc = q.columnIndex("numlanc"), descricao = q.columnIndex("descricao"),
              fabricante = q.columnIndex("fabricante"), crm = q.columnIndex("crm"), medico = q.columnIndex("medico");
    // day starts as the first row's date, so the first row opens no day break; with no rows it
    // stays a default DateTime, and the closing total is looked up for that value.
    DateTime day = q.eof() ? DateTime() : q.field(data).asDateTime();
    std::string scratch;
    for (q.first(); !q.eof(); q.next()) {
        const DateTime rowDay = q.field(data).asDateTime();
        // A new date closes the previous day with its total and repeats the heading before the new
        // day's first line.
        if (rowDay != day) {
            lines.emplace_back();
            lines.push_back(dayTotalLine(dm, day));
            lines.emplace_back();
            lines.emplace_back();
            lines.emplace_back(kHeadingLine);
            day = rowDay;
        }
        std::string line = FormatDateText("dd/mm/yyyy", rowDay) + "  ";
        line += PadRightWith(q.field(numlanc).text(scratch), " ", 12);
        AppendBlanks(line, q.field(descricao).text(scratch), 40);
        line += PadRightWith(q.field(sum).asString(), " ", 8);
        AppendBlanks(line, q.field(fabricante).text(scratch), 25);
        AppendRecordText(line, PadRightWith(q.field(crm).text(scratch), " ", 15));
        AppendBlanks(line, q.field(medico).text(scratch), 30);
        lines.push_back(std::move(line));
    }
    q.close();
    lines.emplace_back();
    lines.push_back(dayTotalLine(dm, day));
    lines.emplace_back();

    for (int i = 0; i < 3; ++i) lines.emplace_back(" ");
    db::Query& totals = dm.oConsultaLista;
    totals.close();
    totals.setSql("select sum(quanti_uni) as QtdeTotal from listaprod");
    totals.open();
    // Sums every row of listaprod, including those the grouped query left out; the total is empty
    // when the table has no rows.
    lines.push_back("Total Geral Arquivo " + (totals.eof() ? std::string{} : totals.field(0).asString()));
    totals.close();
    lines.emplace_back(" ");
    lines.emplace_back(" ");
    lines.emplace_back(144, '-');

    lines.push_back("Totalização dos Produtos no período do dia "_w + periodText(dm));
    lines.emplace_back(" ");
    lines.emplace_back("Produto                                 Quantidade ");
    // Groups by description alone, so a product's quantities over all days and sale numbers end on
    // one line, with the description padded to 40.
    totals.setSql("select descricao, sum(quanti_uni) as Total from listaprod group by descricao order by descricao");
    totals.open();
    for (totals.first(); !totals.eof(); totals.next())
        lines.push_back(PadRightWith(totals.field("descricao").text(scratch), " ", 40) +
                        totals.field("Total").asString());
    totals.close();
    return lines;
}

std::string WriteDailySalesListing(DataModule& dm, const std::string& yearFolder, const std::string& monthFolder) {
    const std::string path = dm.request.destFolder + yearFolder + monthFolder + "ListaProduto.txt";
    SaveLinesCrLf(path, DailySalesListingLines(dm));
    return path;
}

}  // namespace kel
