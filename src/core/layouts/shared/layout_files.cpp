/*
 * Builds the dated folder and file names of one export day and manages the set of three files
 * written into them. LayoutDayFilePaths derives the year folder, the month folder and the names
 * for the layout. LayoutFileSet::open creates the folders and files and has the exporter's
 * LayoutHeaderWriter write the headers. close has it write trailers, finishes all three files and
 * only then publishes them. A failure in open or close abandons the files before rethrowing, and
 * the destructor abandons whatever is still unpublished.
 */
#include "layouts/shared/layout_files.h"

#include <filesystem>

#include "run/export_request.h"
#include "platform/platform.h"
#include "base/text.h"
#include "extract/required_fields.h"

namespace kel {

std::string ImsStoreCodeText(std::string_view imsCode) {
    // The width max(size, 4) is what keeps a longer code whole; the loop then zeroes both the
    // padding blanks and any blank inside the code.
    std::string code = PadText(imsCode, ' ', true, imsCode.size() > 4 ? imsCode.size() : 4);
    for (char& c : code)
        if (c == ' ') c = '0';
    return code;
}

LayoutDayPaths LayoutDayFilePaths(const std::string& destFolder, int activeExportLayout, std::string_view imsCode,
                                  const DateTime& day) {
    LayoutDayPaths p;
    p.yearFolder = destFolder + FormatDateText("YYYY", day) + "/";
    p.monthFolder = p.yearFolder + FormatDateText("MM", day) + "/";
    if (activeExportLayout == kActiveIms) {
        const std::string common =
            ImsStoreCodeText(imsCode) + "M" + FormatDateText("MM", day) + ".D" + FormatDateText("DD", day);
        p.first = p.monthFolder + "C" + common;
        p.product = p.monthFolder + "P" + common;
        p.sales = p.monthFolder + "V" + common;
    } else {
        // Genexis names carry the time down to the second, so opens at different times of one day
        // get distinct names; IMS names depend only on code, month and day.
        const std::string stamp = FormatDateText("DDMMYYYYhhmmss", day) + ".txt";
        p.first = p.monthFolder + "estoque" + stamp;
        p.product = p.monthFolder + "produto" + stamp;
        p.sales = p.monthFolder + "vendas" + stamp;
    }
    return p;
}

void WriteLayoutLine(ExportFile& file, std::string line) {
    StripAccentsInPlace(line);
    file.writeLine(line);
}

void WriteLayoutText(ExportFile& file, std::string text) {
    StripAccentsInPlace(text);
    file.write(text);
}

LayoutFileSet::LayoutFileSet(const ExportRequest& request, int activeExportLayout, LayoutHeaderWriter& headers)
    : request_(request), layout_(activeExportLayout), headers_(headers) {}

LayoutFileSet::~LayoutFileSet() { abandon(); }

// open() and close() both go through this, so they always agree on which slot is the first of the
// three.
ExportFile& LayoutFileSet::firstFile() { return layout_ == kActiveIms ? customerFile : stockFile; }

void LayoutFileSet::open(const std::string& name, const std::string& cnpj, const DateTime& day,
                         std::string_view imsFileCode) {
    // An empty imsFileCode falls back to the request's ImsCode, which is read anew at each open.
    paths_ = LayoutDayFilePaths(request_.destFolder, layout_, imsFileCode.empty() ? request_.imsCode : imsFileCode,
                                day);
    // One level each: the destination exists already. A folder that cannot
    // be made shows up as the file that cannot be created inside it.
    std::error_code ignore;
    std::filesystem::create_directory(FsPath(paths_.yearFolder), ignore);
    std::filesystem::create_directory(FsPath(paths_.monthFolder), ignore);
    // Headers are written inside the try, so a header that fails also abandons the three files
    // just created.
    try {
        firstFile().create(paths_.first);
        productFile.create(paths_.product);
        salesFile.create(paths_.sales);
        writeHeaders(name, cnpj, {}, day);
    } catch (...) {
        // abandon() drops all five slots, including any file created before the one that failed.
        abandon();
        throw;
    }
}

void LayoutFileSet::writeHeaders(const std::string& name, const std::string& cnpj, const std::string& which,
                                 const DateTime& day) {
    headers_.writeHeaders(*this, name, cnpj, which, day);
}

void LayoutFileSet::writeTrailers() { headers_.writeTrailers(*this); }

void LayoutFileSet::close(const std::function<void()>& whileSyncing) {
    // Only the three slots open() fills; for IMS, stockFile and purchaseFile are not finished or
    // published here.
    ExportFile* set[] = {&firstFile(), &productFile, &salesFile};
    try {
        writeTrailers();
        // Every file is finished before any is published, so a failure while finishing leaves all
        // three off their final names.
        for (ExportFile* f : set) f->finish(whileSyncing);
        for (ExportFile* f : set) f->publish();
    } catch (...) {
        for (ExportFile* f : set) f->abandon();
        throw;
    }
}

void LayoutFileSet::abandon() {
    // All five slots, since the IMS run may have opened stock and purchase files on its own.
    for (ExportFile* f : {&customerFile, &productFile, &salesFile, &stockFile, &purchaseFile}) f->abandon();
}

}  // namespace kel
