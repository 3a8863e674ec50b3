#pragma once
// The IMS record layouts: headers and trailers of the customers, products,
// sales and purchases files, the customers-file (party) record, the product,
// sale, purchase and stock records. The line builders are pure; ImsRecords
// writes them, passing every line through StripAccents, and keeps the
// counters and totals the trailers report.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/date_time.h"
#include "base/money.h"

namespace kel {

class ExportFile;
namespace db { class Field; }

enum ImsFileKind : int { kImsCustomers = 0, kImsProducts = 1, kImsSales = 2, kImsPurchases = 5 };
enum ImsPartyKind : int { kPartyCustomer = 0, kPartyPrescriber = 3, kPartyCompany = 4, kPartyEstablishment = 8 };

// Record counters and totals of the files being written. Each header resets
// those of its kind; each record and the trailer itself count, so a record
// count equals the lines of the finished file.
struct ImsCounters {
    std::int64_t customerCount = 0;
    std::int64_t productCount = 0;
    std::int64_t saleCount = 0;
    std::int64_t purchaseCount = 0;
    std::int64_t soldQuantity = 0;
    std::int64_t returnedQuantity = 0;
    // Control sums of the purchase records: quantities, and the per-unit ICMS
    // and discount fields rounded to cents.
    std::int64_t purchasedQuantity = 0;
    Money purchaseIcmsTotal;
    Money purchaseDiscountTotal;
};

// One customers-file record. `code` is a whole-number text
// (WholeNumberText). `document` is written by its digits (0 when it has
// none), except the prescriber's council text, written exactly as passed.
struct ImsParty {
    int documentType = 1;
    std::string document;
    std::string code;
    std::string shortName, name, address, district, cep, city, state, telephone, fax;
    DateTime registrationDate;
    std::string email, reserved;
    int partyKind = kPartyCustomer;
};

struct ImsProduct {
    std::string productCode;     // whole-number text
    std::string barCode;         // whole-number text ("0" when the bar code is not a number)
    std::string description, manufacturer;
    Money price;
    std::string group, fiscalClass;
    DateTime registrationDate;
};

struct ImsSale {
    int day = 1;
    std::int64_t quantity = 0;
    std::string customerCode;    // whole-number text
    std::string productCode;     // whole-number text
    int customerKind = kPartyEstablishment;
    char flag = 'N';             // 'N' sale, 'D' return
};

// The texts of one purchase row, already converted (money as CentsText).
struct ImsPurchase {
    std::string cnpj, tipo;
    DateTime dataHora;
    std::string numnota, produtoId, quantiuni;
    std::string valor, icms2, valIcms2, descPorcent, valDesc;
};

// Line builders (before StripAccents). `storeCode` is the run's ImsCode.
std::string ImsHeaderLine(int kind, std::string_view storeCode, std::string_view name, const DateTime& firstDay,
                          const DateTime& lastDay, std::string_view cnpj, const DateTime& today);
std::string ImsTrailerLine(int kind, std::string_view storeCode, const ImsCounters& counters);
std::string ImsPartyLine(const ImsParty& party);
std::string ImsProductLine(const ImsProduct& product);
std::string ImsSaleLine(const ImsSale& sale);
std::string ImsPurchaseLine(const ImsPurchase& purchase);
// `storeCode`, `barras` and `quantidade` must read as whole numbers; a value
// that does not throws ConversionError.
std::string ImsStockLine(const DateTime& day, std::string_view cnpj, std::string_view storeCode,
                         std::string_view barras, std::string_view descricao, std::string_view quantidade);

// The text read as a whole number (WholeNumberText); ConversionError naming
// `what` when it is not one.
std::string RequireWholeNumber(std::string_view text, const char* what);
// A column read as a whole number: NULL is 0, a decimal must have no
// fraction, a text must be a whole number; ConversionError otherwise.
std::string WholeNumberOf(const db::Field& field);

// Writes the records of a run and keeps its counters.
class ImsRecords {
public:
    // `storeCode` is read at every header and trailer: the driver changes it
    // as it loads each group's standard store.
    explicit ImsRecords(const std::string& storeCode, DateTime today = DateTime::today())
        : storeCode_(storeCode), today_(today) {}

    void header(ExportFile& file, int kind, std::string_view name, const DateTime& firstDay,
                const DateTime& lastDay, std::string_view cnpj);
    void trailer(ExportFile& file, int kind);
    void party(ExportFile& file, const ImsParty& party);
    void product(ExportFile& file, const ImsProduct& product);
    void sale(ExportFile& file, const ImsSale& sale);
    void purchase(ExportFile& file, const ImsPurchase& purchase);
    // One stock record (ImsStockLine with the run's store code); throws
    // ConversionError before writing anything when a value is not a number.
    void stock(ExportFile& file, const DateTime& day, std::string_view cnpj, std::string_view barras,
               std::string_view descricao, std::string_view quantidade);
    // Back to zero for a new purchases file (after its header).
    void resetPurchaseTotals();

    ImsCounters counters;

private:
    void write(ExportFile& file, std::string line);

    const std::string& storeCode_;
    DateTime today_;
};

}  // namespace kel
