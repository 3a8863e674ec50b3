#pragma once
// The per-day file set of the IMS and Genexis runs: the year and month
// folders below the destination, the three files of the day under their
// layout's names, and their header and trailer records. The record layouts
// belong to the exporters: each hands the set its LayoutHeaderWriter.
//
// Every file is written under a temporary name (ExportFile) and the three
// files of a set take their final names together, only after all three are
// complete; a day that fails leaves no file of its own behind and the files
// of an earlier export of that day as they were.

#include <string>
#include <string_view>

#include "base/date_time.h"
#include "run/export_file.h"

namespace kel {

struct ExportRequest;
class LayoutFileSet;

// What a layout writes at the top and at the bottom of its files.
class LayoutHeaderWriter {
public:
    virtual ~LayoutHeaderWriter() = default;
    // Header records of the files just opened (`which` empty), or of a file
    // the exporter opened on its own later (IMS: "Compra" for PurchaseFile).
    // `name` and `cnpj` are the branch or store as the exporter holds them.
    virtual void writeHeaders(LayoutFileSet& files, const std::string& name, const std::string& cnpj,
                              const std::string& which, const DateTime& day) = 0;
    // Trailer records, written by LayoutFileSet::close() before the files
    // are closed. IMS writes its own before it closes the set, so by default
    // there are none.
    virtual void writeTrailers(LayoutFileSet& /*files*/) {}
};

// Where the files of one day go, and their full paths.
struct LayoutDayPaths {
    std::string yearFolder;   // DestFolder + YYYY + "/"
    std::string monthFolder;  // yearFolder + MM + "/"
    std::string first;        // IMS customers (C...), Genexis stock (estoque...)
    std::string product;      // IMS P..., Genexis produto...
    std::string sales;        // IMS V..., Genexis vendas...
};

// The IMS store code of the file names: right-aligned in four characters
// with blanks on its left (a longer code is not cut), then every blank made
// "0": "7" -> "0007", "12345" -> "12345", "1 2" -> "0102".
std::string ImsStoreCodeText(std::string_view imsCode);

// The day's folders and names for an ActiveExportLayout (0 IMS, 1 Genexis).
// `destFolder` ends in "/"; `imsCode` matters only to IMS.
LayoutDayPaths LayoutDayFilePaths(const std::string& destFolder, int activeExportLayout, std::string_view imsCode,
                                  const DateTime& day);

// A record line through StripAccents and out with CR LF; WriteLayoutText is
// the same without the line end.
void WriteLayoutLine(ExportFile& file, std::string line);
void WriteLayoutText(ExportFile& file, std::string text);

class LayoutFileSet {
public:
    // The request gives DestFolder and, for IMS, ImsCode, read at every
    // open() (the IMS run changes the code per store).
    LayoutFileSet(const ExportRequest& request, int activeExportLayout, LayoutHeaderWriter& headers);
    // Drops whatever is still open or unpublished.
    ~LayoutFileSet();
    LayoutFileSet(const LayoutFileSet&) = delete;
    LayoutFileSet& operator=(const LayoutFileSet&) = delete;

    ExportFile customerFile;  // IMS "C"
    ExportFile productFile;   // IMS "P", Genexis produto
    ExportFile salesFile;     // IMS "V", Genexis vendas
    ExportFile stockFile;     // IMS "S" (opened by the IMS run), Genexis estoque
    ExportFile purchaseFile;  // IMS purchases (opened by the IMS run)

    // Creates the day's folders when missing, starts its three files
    // (replacing files of the same names once complete) and writes their
    // headers. Throws std::runtime_error when a file cannot be created;
    // nothing of the day is left then.
    // `imsFileCode`, when given, names the IMS files instead of ImsCode: a
    // run over several IMS codes gives each code files of its own while the
    // headers keep the standard store's code.
    void open(const std::string& name, const std::string& cnpj, const DateTime& day,
              std::string_view imsFileCode = {});
    void writeHeaders(const std::string& name, const std::string& cnpj, const std::string& which,
                      const DateTime& day);
    void writeTrailers();
    // Trailers, then the three files complete under their final names
    // (IMS customers or Genexis stock, products, sales). Throws when one
    // cannot be completed; none of the three takes its name then.
    // whileSyncing as for ExportFile::close().
    void close(const std::function<void()>& whileSyncing = {});
    // Drops the files of the set that are not complete (error paths).
    void abandon();

    int activeExportLayout() const { return layout_; }
    // The paths of the set opened last.
    const LayoutDayPaths& paths() const { return paths_; }
    // The slot opened first: customers for IMS, stock for Genexis.
    ExportFile& firstFile();

private:
    const ExportRequest& request_;
    int layout_;
    LayoutHeaderWriter& headers_;
    LayoutDayPaths paths_;
};

}  // namespace kel
