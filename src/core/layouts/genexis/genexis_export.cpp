#include "layouts/genexis/genexis_export.h"

#include <algorithm>
#include <optional>
#include <vector>
#include <unordered_map>

#include "data/data_module.h"
#include "base/encoding.h"
#include "base/errors.h"
#include "run/export_run.h"
#include "base/text.h"
#include "run/user_interaction.h"
#include "db/query.h"
#include "extract/required_fields.h"
#include "extract/sales_query.h"
#include "layouts/genexis/genexis_records.h"
#include "layouts/shared/export_registers.h"
#include "layouts/shared/layout_files.h"

namespace kel {

using namespace literals;

const char* const kGenexisOrderBy = "Order by data_hora, numlanc, produto_id";

namespace {

struct BranchIdentity {
    std::string name;
    std::string cnpj;  // digits
    std::string cep;   // digits
};

// The branch the files speak for; the head office when all branches are
// exported. Empty when the branch is not found.
BranchIdentity LoadGenexisBranch(DataModule& dm) {
    BranchIdentity branch;
    db::Query& q = *dm.request.auxQuery;
    q.close();
    q.setSql("Select nome, cgc, cep from filial where filial_id = " +
             std::to_string(BranchOrHeadOffice(dm, dm.request.selectedBranch)));
    try {
        q.open();
        if (!q.eof()) {
            branch.name = q.field("nome").asString();
            branch.cnpj = KeepDigits(q.field("cgc").asString());
            branch.cep = KeepDigits(q.field("cep").asString());
        }
    } catch (...) {
        q.close();
        throw;
    }
    q.close();
    return branch;
}

// The day's rows on the main query, in sale time order. False when there
// are none or the statement failed (already shown).
bool OpenGenexisDay(DataModule& dm) {
    db::Query& q = *dm.request.mainQuery;
    q.close();
    q.clearSql();
    q.addLine(BuildSalesQueryForBranch(dm.request, dm.request.selectedBranch, false, false));
    q.addLine(kGenexisOrderBy);
    return RunExportQuery(dm, false, SalesRowEstimate(dm.request, {}, dm.request.selectedBranch, false));
}

// The prescriber's state and postcode: those of the address on the
// prescription when it has one, else the row's. Addresses repeat across a
// run, so each is read once.
class PrescriberPlaces {
public:
    struct Place {
        std::string uf;
        std::string cep;
    };
    explicit PrescriberPlaces(DataModule& dm) : dm_(dm) {}

    // nullptr when the row's own values stand.
    const Place* addressOf(std::int32_t enderecosId) {
        if (enderecosId == 0) return nullptr;
        auto it = cache_.find(enderecosId);
        if (it == cache_.end()) {
            dm_.openPrescriberAddress(enderecosId);
            std::optional<Place> place;
            if (!dm_.oQueryEndereco.eof())
                place = Place{dm_.oQueryEndereco.field("uf").asString(), dm_.oQueryEndereco.field("cep").asString()};
            dm_.oQueryEndereco.close();
            it = cache_.emplace(enderecosId, std::move(place)).first;
        }
        return it->second ? &*it->second : nullptr;
    }

private:
    DataModule& dm_;
    std::unordered_map<std::int32_t, std::optional<Place>> cache_;
};

// The columns of a sales movement result that the Genexis records read.
struct GenexisColumns {
    explicit GenexisColumns(const db::Query& q)
        : produtoId(q.columnIndex("produto_id")), barras(q.columnIndex("barras")),
          estoque(q.columnIndex("estoque")), fabricantesId(q.columnIndex("fabricantes_id")),
          cgc(q.columnIndex("cgc")), nomFabr(q.columnIndex("nom_fabr")), descGrupo(q.columnIndex("desc_grupo")),
          clasfis(q.columnIndex("clasfis")), status(q.columnIndex("status")),
          precoCmpUn(q.columnIndex("preco_cmp_un")), cadProd(q.columnIndex("cad_prod")),
          descProd(q.columnIndex("desc_prod")), crm(q.columnIndex("crm")), medUf(q.columnIndex("med_uf")),
          medCep(q.columnIndex("med_cep")), enderecosId(q.columnIndex("enderecos_id")),
          quantiUni(q.columnIndex("quanti_uni")), precoUnit(q.columnIndex("preco_unit")),
          numlanc(q.columnIndex("numlanc")), medTipo(q.columnIndex("med_tipo")), count(q.columnCount()) {}

    int produtoId, barras, estoque, fabricantesId, cgc, nomFabr, descGrupo, clasfis, status, precoCmpUn, cadProd,
        descProd, crm, medUf, medCep, enderecosId, quantiUni, precoUnit, numlanc, medTipo, count;
};

// One day's files and registers, fed row by row.
class GenexisDay {
public:
    GenexisDay(DataModule& dm, const GenexisColumns& c, LayoutFileSet& files, ExportRegisters& registers,
               PrescriberPlaces& places, DivergenceList& divergences, const BranchIdentity& branch,
               const DateTime& day)
        : dm_(dm), c_(c), files_(files), registers_(registers), places_(places), divergences_(divergences),
          branch_(branch), day_(day), scratch_(c.count) {}

    void add(const db::Query& row) {
        // A value that cannot be read costs that row its line, not the run;
        // the line that is missing is named in the error log.
        try {
            registerProduct(row);
        } catch (const ConversionError& e) {
            noteMissingLine(row, " - Linha do produto não gerada: "_w, e);
        }
        try {
            writeSale(row);
        } catch (const ConversionError& e) {
            noteMissingLine(row, " - Linha da venda não gerada: "_w, e);
        }
    }

    // I per manufacturer, then E per product, both in ascending id.
    void writeStockFile() {
        for (const ManufacturerEntry& m : registers_.manufacturers)
            WriteLayoutLine(files_.stockFile, GenexisBranchLine(kGenexisStockFile, branch_.cnpj, m.cnpj));
        // A line per product sold that day, tens of thousands on a chain:
        // the window answers meanwhile.
        for (const ItemEntry& item : registers_.items) {
            WriteLayoutLine(files_.stockFile, GenexisStockLine(item.barras, item.estoque));
            dm_.ui.breathe();
        }
    }

private:
    // The product line is written once per day, with the first row that
    // sells the product.
    void registerProduct(const db::Query& row) {
        const std::int64_t productId = row.field(c_.produtoId).asInt64();
        if (registers_.items.find(kItemProduct, static_cast<double>(productId))) return;
        ItemEntry item;
        item.tipo = kItemProduct;
        item.codigo = static_cast<double>(productId);
        item.barras = std::string(text(row, c_.barras));
        item.estoque = row.field(c_.estoque).asInteger();
        if (!registers_.items.append(std::move(item)))
            ShowAlert(dm_.ui, std::to_string(productId), AlertKind::Error);
        const std::int64_t manufacturerId = row.field(c_.fabricantesId).asInt64();
        if (!registers_.manufacturers.find(static_cast<double>(manufacturerId)))
            registers_.manufacturers.append(static_cast<double>(manufacturerId), text(row, c_.cgc));

        GenexisProduct p;
        p.manufacturerCnpj = text(row, c_.cgc);
        p.manufacturerName = text(row, c_.nomFabr);
        p.productId = productId;
        p.ean = text(row, c_.barras);
        p.description = text(row, c_.descProd);
        p.group = text(row, c_.descGrupo);
        p.status = text(row, c_.status);
        p.purchasePrice = row.field(c_.precoCmpUn).asMoney();
        p.fiscalClass = text(row, c_.clasfis);
        p.registered = row.field(c_.cadProd).asDateTime();
        WriteLayoutLine(files_.productFile, GenexisProductLine(p));
    }

    void writeSale(const db::Query& row) {
        GenexisSale s;
        s.manufacturerCnpj = text(row, c_.cgc);
        s.branchCnpj = branch_.cnpj;
        s.branchCep = branch_.cep;
        s.quantity = row.field(c_.quantiUni).asInt64();
        s.ean = text(row, c_.barras);
        s.unitPrice = row.field(c_.precoUnit).asMoney();
        s.day = day_;
        s.saleNumber = row.field(c_.numlanc).asInt64();
        s.councilKind = text(row, c_.medTipo);
        s.councilNumber = text(row, c_.crm);
        if (const PrescriberPlaces::Place* place = places_.addressOf(row.field(c_.enderecosId).asInteger())) {
            s.prescriberState = place->uf;
            s.prescriberCep = place->cep;
        } else {
            s.prescriberState = text(row, c_.medUf);
            s.prescriberCep = text(row, c_.medCep);
        }
        WriteLayoutLine(files_.salesFile, GenexisSaleLine(s));
    }

    // The column's text as a view: into the row for texts and whole numbers,
    // into the column's own buffer for anything else, so the views of one
    // record never share a buffer.
    std::string_view text(const db::Query& row, int column) { return row.field(column).text(scratch_[column]); }

    void noteMissingLine(const db::Query& row, const std::string& what, const std::exception& e) {
        std::string numlanc = row.field(c_.numlanc).asString();
        std::string productId = row.field(c_.produtoId).asString();
        divergences_.push_back("NumLanc......: " + numlanc);
        divergences_.push_back("Produto ID...: " + PadText(productId, '0', true, std::max<std::size_t>(13, productId.size())) +
                               what + e.what());
    }

    DataModule& dm_;
    const GenexisColumns& c_;
    LayoutFileSet& files_;
    ExportRegisters& registers_;
    PrescriberPlaces& places_;
    DivergenceList& divergences_;
    const BranchIdentity& branch_;
    DateTime day_;
    std::vector<std::string> scratch_;
};

}  // namespace

bool ExportGenexis(DataModule& dm, ExportStatus* status) {
    auto report = [status](ExportStatus s) {
        if (status) *status = s;
    };
    report(ExportStatus::Failed);
    ExportRequest& request = dm.request;
    db::Query& q = *request.mainQuery;

    const BranchIdentity branch = LoadGenexisBranch(dm);
    RequiredFieldCheck required(dm, kActiveGenexis);
    ExportRegisters registers;
    GenexisHeaders headers;
    LayoutFileSet files(request, kActiveGenexis, headers);
    PrescriberPlaces places(dm);
    DivergenceList divergences;

    // However the run ends, the day area goes and the rows are let go.
    struct RunEnd {
        DataModule& dm;
        ~RunEnd() {
            dm.request.mainQuery->close();
            PrepareDayProgress(dm, 0, true);
        }
    } runEnd{dm};

    const DateTime firstDay = request.firstDay.date();
    const DateTime lastDay = request.lastDay.date();
    PrepareDayProgress(dm, lastDay.dayNumber() - firstDay.dayNumber(), false);

    int filesWritten = 0;
    bool queryFailed = false;
    for (DateTime day = firstDay; day <= lastDay; day = day.addDays(1)) {
        request.firstDay = request.lastDay = day;
        if (OpenGenexisDay(dm)) {
            q.first();
            ResetMainProgress(dm, q.progressTotal());
            files.open(branch.name, branch.cnpj, day);
            registers.clear();
            const GenexisColumns columns(q);
            GenexisDay writer(dm, columns, files, registers, places, divergences, branch, day);
            for (; !q.eof(); q.next()) {
                if (required.check(q, divergences)) writer.add(q);
                StepMainProgress(dm, 1);
            }
            FinishMainProgress(dm, q);
            writer.writeStockFile();
            files.close([&dm] { dm.ui.breathe(); });
            filesWritten += 3;
        } else if (!q.isOpen()) {
            queryFailed = true;  // shown by RunExportQuery; the next day goes on
        }
        StepDayProgress(dm, 1, FormatDateText("DD/MM/YYYY", day), {});
    }
    q.close();

    if (!divergences.empty()) dm.ui.showErrorLog(divergences);
    if (filesWritten > 0) ShowAlert(dm.ui, "Arquivo gerado com sucesso!", AlertKind::Information);
    else ShowAlert(dm.ui, "Não existem registros para esta seleção!"_w, AlertKind::Warning);
    // A day whose statement failed is missing from the period even when
    // others were written: the command line must not call that a success.
    report(queryFailed ? ExportStatus::Failed : filesWritten > 0 ? ExportStatus::Written : ExportStatus::NoData);
    return filesWritten > 0;
}

}  // namespace kel
