#pragma once
// The Inestra export: the prescription sales of the period, one line per row
// of the sales movement statement, ordered by prescriber, with no header,
// trailer or required-field check.

#include <cstdint>
#include <string>
#include <string_view>

#include "run/export_dispatch.h"

namespace kel {

class DataModule;

// The order of the sales statement, added as its last line: prescriber, then
// sale number and product, so a prescriber's lines come in the same order
// whatever plan the server picks.
extern const char* const kInestraOrderBy;
namespace db { class Query; }

// Runs the export from dm.request and returns true when the file was
// written. `status`, when given, tells the command line what happened.
bool ExportInestra(DataModule& dm, ExportStatus* status = nullptr);

// One detail line (136 characters; two fewer without a prescriber state)
// from the current row of a sales movement query.
class InestraLineBuilder {
public:
    explicit InestraLineBuilder(const db::Query& row);
    std::string line(const db::Query& row, std::string_view state, std::int64_t lineNumber) const;

private:
    int cgcFilial_, dataHora_, numReceita_, usuarioId_, dtreceita_, crm_, barras_, quantiUni_;
};

}  // namespace kel
