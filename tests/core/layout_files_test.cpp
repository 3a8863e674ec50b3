/*
 * Tests LayoutFileSet and the path helpers shared by the IMS and GENEXIS layouts. RecordingHeaders
 * implements the header writer: it writes recognizable header lines when a set opens and 'T'
 * trailers when it closes, records each trailer call and can be made to throw from them. The tests
 * take a set through open, writing, close and destruction. They check that files are built under
 * hidden '.part' names and take their real names only when close succeeds, so a failed or
 * abandoned day leaves the earlier files of that day in place.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "run/export_request.h"
#include "extract/required_fields.h"
#include "layouts/shared/layout_files.h"
#include "temp_dir.h"

using namespace kel;

namespace {

// Marks every file with one line per header and trailer call, and can be
// told to fail in its trailers (as a write error would).
class RecordingHeaders : public LayoutHeaderWriter {
public:
    // A 'Compra' header goes only to the purchases file; any other kind writes one header to each
    // of the first, product and sales files.
    void writeHeaders(LayoutFileSet& files, const std::string& name, const std::string& cnpj,
                      const std::string& which, const DateTime& day) override {
        const std::string text = name + "|" + cnpj + "|" + which + "|" + FormatDateText("DD/MM/YYYY", day);
        if (which == "Compra") {
            WriteLayoutLine(files.purchaseFile, "H " + text);
            return;
        }
        WriteLayoutLine(files.firstFile(), "H1 " + text);
        WriteLayoutLine(files.productFile, "H2 " + text);
        WriteLayoutLine(files.salesFile, "H3 " + text);
    }
    void writeTrailers(LayoutFileSet& files) override {
        // The call is recorded before the possible throw, so order shows it even when the trailers
        // fail.
        order.push_back("trailers");
        if (failTrailers) throw std::runtime_error("disco cheio");
        // The trailers are written without a line end, which is why each file in the tests ends in
        // a bare 'T'.
        WriteLayoutText(files.firstFile(), "T");
        WriteLayoutText(files.productFile, "T");
        WriteLayoutText(files.salesFile, "T");
    }
    std::vector<std::string> order;
    bool failTrailers = false;
};

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folder)) out.push_back(e.path().filename().string());
    // Sorting makes the comparisons independent of the order the directory is listed in.
    std::sort(out.begin(), out.end());
    return out;
}

TEST(LayoutFiles, ImsStoreCodeIsFourCharactersWithZerosForBlanks) {
    struct Case { const char* code; const char* text; };
    const Case cases[] = {{"7", "0007"}, {"12", "0012"}, {"12345", "12345"}, {"1 2", "0102"},
                          {"", "0000"}, {"  9 ", "0090"}, {"AB", "00AB"}};
    // The code is padded on the left with zeros to four characters, and blanks become zeros: '1 2'
    // gives '0102' and '  9 ' gives '0090'. A longer code such as '12345' is kept whole.
    for (const auto& c : cases) EXPECT_EQ(ImsStoreCodeText(c.code), c.text) << "\"" << c.code << "\"";
}

// An IMS name is a letter, the store code, 'M' with the month, then '.D' with the day, inside year
// and month folders. A GENEXIS name is the kind followed by DDMMYYYY and 000000.txt, and it
// ignores the code.
TEST(LayoutFiles, DayFoldersAndNamesOfBothLayouts) {
    const DateTime dec31 = DateTime::fromDate(2024, 12, 31);
    LayoutDayPaths ims = LayoutDayFilePaths("/d/IMS/", kActiveIms, "7", dec31);
    EXPECT_EQ(ims.yearFolder, "/d/IMS/2024/");
    EXPECT_EQ(ims.monthFolder, "/d/IMS/2024/12/");
    EXPECT_EQ(ims.first, "/d/IMS/2024/12/C0007M12.D31");
    EXPECT_EQ(ims.product, "/d/IMS/2024/12/P0007M12.D31");
    EXPECT_EQ(ims.sales, "/d/IMS/2024/12/V0007M12.D31");
    EXPECT_EQ(LayoutDayFilePaths("/d/", kActiveIms, "12345", dec31).first, "/d/2024/12/C12345M12.D31");
    EXPECT_EQ(LayoutDayFilePaths("/d/", kActiveIms, "12", DateTime::fromDate(2024, 3, 5)).sales,
              "/d/2024/03/V0012M03.D05");

    LayoutDayPaths genexis = LayoutDayFilePaths("/d/GENEXIS/", kActiveGenexis, "ignored", DateTime::fromDate(2024, 2, 1));
    EXPECT_EQ(genexis.monthFolder, "/d/GENEXIS/2024/02/");
    EXPECT_EQ(genexis.first, "/d/GENEXIS/2024/02/estoque01022024000000.txt");
    EXPECT_EQ(genexis.product, "/d/GENEXIS/2024/02/produto01022024000000.txt");
    EXPECT_EQ(genexis.sales, "/d/GENEXIS/2024/02/vendas01022024000000.txt");
}

TEST(LayoutFiles, GenexisSetIsWrittenHiddenAndAppearsWholeOnClose) {
    test::TempDir dir;
    ExportRequest request;
    request.destFolder = dir.path();
    RecordingHeaders headers;
    LayoutFileSet files(request, kActiveGenexis, headers);

    // A first day of a new year makes both folders; later days reuse them.
    const DateTime day = DateTime::fromDate(2024, 3, 5);
    // Opening creates the year and month folders and the three files under names that start with
    // '.' and end in '.part'.
    files.open("Loja S\xE3o Jos\xE9", "11222333000181", day);
    EXPECT_TRUE(dir.exists("2024/03"));
    EXPECT_EQ(namesIn(dir.path() + "2024/03"),
              (std::vector<std::string>{".estoque05032024000000.txt.part", ".produto05032024000000.txt.part",
                                        ".vendas05032024000000.txt.part"}));
    WriteLayoutLine(files.salesFile, "V linha de venda");
    // close writes the trailers and then gives all three files their real names.
    files.close();
    EXPECT_EQ(headers.order, std::vector<std::string>{"trailers"});
    EXPECT_EQ(namesIn(dir.path() + "2024/03"),
              (std::vector<std::string>{"estoque05032024000000.txt", "produto05032024000000.txt",
                                        "vendas05032024000000.txt"}));
    // Headers get the name unchanged except for the accents every line loses.
    EXPECT_EQ(dir.read("2024/03/estoque05032024000000.txt"), "H1 Loja Sao Jose|11222333000181||05/03/2024\r\nT");
    EXPECT_EQ(dir.read("2024/03/produto05032024000000.txt"), "H2 Loja Sao Jose|11222333000181||05/03/2024\r\nT");
    EXPECT_EQ(dir.read("2024/03/vendas05032024000000.txt"),
              "H3 Loja Sao Jose|11222333000181||05/03/2024\r\nV linha de venda\r\nT");

    // The next day of the month goes into the same folder.
    files.open("Loja", "1", DateTime::fromDate(2024, 3, 6));
    files.close();
    EXPECT_EQ(namesIn(dir.path() + "2024/03").size(), 6u);
    EXPECT_EQ(namesIn(dir.path() + "2024"), std::vector<std::string>{"03"});

    // The same day again replaces its files without a question.
    files.open("Outra", "2", day);
    // Opening a day already written replaces its files at close, so the folder still holds six
    // files.
    files.close();
    EXPECT_EQ(dir.read("2024/03/vendas05032024000000.txt"), "H3 Outra|2||05/03/2024\r\nT");
    EXPECT_EQ(namesIn(dir.path() + "2024/03").size(), 6u);
}

TEST(LayoutFiles, AFailedDayLeavesTheEarlierFilesOfThatDay) {
    test::TempDir dir;
    ExportRequest request;
    request.destFolder = dir.path();
    RecordingHeaders headers;
    const DateTime day = DateTime::fromDate(2024, 3, 5);
    {
        LayoutFileSet files(request, kActiveGenexis, headers);
        files.open("Antes", "1", day);
        files.close();
    }
    const std::vector<std::string> before = namesIn(dir.path() + "2024/03");

    headers.failTrailers = true;  // fails while closing: no file of the set may take its name
    {
        LayoutFileSet files(request, kActiveGenexis, headers);
        files.open("Depois", "2", day);
        // The trailer error escapes close, and the day's earlier files keep both their names and
        // their content.
        EXPECT_THROW(files.close(), std::runtime_error);
    }
    EXPECT_EQ(namesIn(dir.path() + "2024/03"), before);
    EXPECT_EQ(dir.read("2024/03/produto05032024000000.txt"), "H2 Antes|1||05/03/2024\r\nT");

    headers.failTrailers = false;
    {
        LayoutFileSet files(request, kActiveGenexis, headers);
        files.open("Interrompido", "3", day);
        WriteLayoutLine(files.productFile, "V meio dia");
    }  // left without close(), as when the run stops on an error
    // Destroying a set that was never closed adds no names either.
    EXPECT_EQ(namesIn(dir.path() + "2024/03"), before);
}

// For IMS, the set opens the customer file but not the stock file, and it reads the store code
// from request.imsCode at each open. The purchases file is created by the caller but gets its
// header through the set's writeHeaders.
TEST(LayoutFiles, ImsSetUsesTheStoreCodeAndTheExportersOwnFiles) {
    test::TempDir dir;
    ExportRequest request;
    request.destFolder = dir.path();
    request.imsCode = "7";
    RecordingHeaders headers;
    LayoutFileSet files(request, kActiveIms, headers);
    files.open("Loja", "11222333000181", DateTime::fromDate(2024, 12, 31));
    EXPECT_TRUE(files.customerFile.isOpen());
    EXPECT_FALSE(files.stockFile.isOpen());

    // The purchases file is the exporter's own; its header goes through the same writer.
    files.purchaseFile.create(dir.path() + "2024/12/compras.txt");
    files.writeHeaders("Loja", "11222333000181", "Compra", DateTime::fromDate(2024, 12, 31));
    files.purchaseFile.close();
    files.close();
    EXPECT_EQ(dir.read("2024/12/C0007M12.D31"), "H1 Loja|11222333000181||31/12/2024\r\nT");
    EXPECT_EQ(dir.read("2024/12/P0007M12.D31"), "H2 Loja|11222333000181||31/12/2024\r\nT");
    EXPECT_EQ(dir.read("2024/12/compras.txt"), "H Loja|11222333000181|Compra|31/12/2024\r\n");

    // The code is read at every opening: the IMS run changes it per store.
    request.imsCode = "12345";
    files.open("Loja", "1", DateTime::fromDate(2024, 12, 31));
    files.close();
    EXPECT_TRUE(dir.exists("2024/12/V12345M12.D31"));
}

// When the destination folder can't be made, open throws runtime_error, no file stays open and
// nothing is created in the temporary folder.
TEST(LayoutFiles, AMissingDestinationIsAFileErrorAndLeavesNothing) {
    test::TempDir dir;
    ExportRequest request;
    request.destFolder = dir.path() + "nao-existe/GENEXIS/";
    RecordingHeaders headers;
    LayoutFileSet files(request, kActiveGenexis, headers);
    EXPECT_THROW(files.open("Loja", "1", DateTime::fromDate(2024, 3, 5)), std::runtime_error);
    EXPECT_FALSE(files.stockFile.isOpen());
    EXPECT_TRUE(namesIn(dir.path()).empty());
}

}  // namespace
