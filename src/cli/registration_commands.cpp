// The registration grids on the command line: the rows are listed as the
// window lists them (loading the IMS grid marks the branches with an invalid
// CNPJ "P", as opening the window does), changed by --set and --role, and
// saved by --save through the same checks and statements as the window.
#include <iostream>

#include "data/data_module.h"
#include "base/encoding.h"
#include "base/text.h"
#include "cli_commands.h"
#include "cli_interaction.h"
#include "registration/closeup_registration.h"
#include "registration/ims_registration.h"

namespace kel::cli {

using namespace kel::literals;

namespace {

// One parsed --set or --role item: the branch number and the value after '='.
struct Assignment {
    int filialId = 0;
    std::string value;
};

// "FILIAL=VALOR"; false when the branch is not a whole number.
bool parseAssignment(const std::string& text, Assignment& out) {
    // Splits at the first '=', so "3=12=4" yields branch 3 and value "12=4", which parseCode then
    // refuses.
    const auto equals = text.find('=');
    if (equals == std::string::npos) return false;
    // The branch part is trimmed before parsing, so " 5 =7" yields branch 5.
    auto id = ParseInt32(Trim(text.substr(0, equals)));
    if (!id) return false;
    // The value arrives as UTF-8 from the command line, is converted to Windows-1252 and trimmed,
    // so "5= " gives an empty value, which clears the code.
    out = {*id, Trim(utf8ToCp1252(text.substr(equals + 1)))};
    return true;
}

// An empty value clears the code, as emptying the cell does.
bool parseCode(const std::string& text, RegistrationCode& code) {
    // Only an empty value clears; any other text must parse as a whole number or the item is
    // refused.
    if (text.empty()) {
        code.reset();
        return true;
    }
    auto value = ParseInt32(text);
    if (!value) return false;
    code = *value;
    return true;
}

// Applies every --set (and --role) to the listed rows of its branch; a
// branch that is not listed or a code that is not a whole number is a usage
// error, reported here.
template <typename Row, typename ApplyRole>
bool applyChanges(CliInteraction& ui, std::vector<Row>& rows, const std::vector<std::string>& codes,
                  const std::vector<std::string>& roles, ApplyRole applyRole) {
    // Stops at the first bad item and returns false; rows already changed stay changed in the
    // vector, but the callers return before listing or saving.
    auto each = [&](const std::vector<std::string>& items, const char* option, auto apply) {
        for (const std::string& item : items) {
            Assignment a;
            if (!parseAssignment(item, a)) {
                ui.error(std::string(option) + ": use FILIAL=VALOR (" + utf8ToCp1252(item) + ")");
                return false;
            }
            bool listed = false;
            // Every row of the branch takes the value, since a branch may have several rows.
            for (Row& row : rows) {
                if (row.filialId != a.filialId) continue;
                listed = true;
                if (!apply(row, a.value)) {
                    ui.error(std::string(option) + ": código inválido: "_w + a.value);
                    return false;
                }
            }
            // A branch number with no row in the grid is refused, not ignored.
            if (!listed) {
                ui.error("A filial "_w + std::to_string(a.filialId) +
                         " não está no cadastro (apagada, escritório ou CNPJ inválido)."_w);
                return false;
            }
        }
        return true;
    };
    // Every --set is applied before any --role, and the && skips the roles when a code fails.
    return each(codes, "--set", [](Row& row, const std::string& v) { return parseCode(v, row.codigo); }) &&
           each(roles, "--role", applyRole);
}

// A cleared code prints as an empty cell.
std::string codeText(const RegistrationCode& code) { return code ? std::to_string(*code) : std::string(); }

// Trailing padding is cut and the line converted to UTF-8 for standard output.
void printLine(const std::string& cp1252) { std::cout << cp1252ToUtf8(TrimRight(cp1252)) << '\n'; }

// Saved maps to 0, NothingToSave to 1, and every other outcome to 2.
int saveOutcome(RegistrationSave outcome) {
    switch (outcome) {
    case RegistrationSave::Saved: return kExitWritten;
    case RegistrationSave::NothingToSave: return kExitNothing;
    default: return kExitUsage;
    }
}

}  // namespace

int RunImsRegistration(const GlobalOptions& g, const RegistrationOptions& o) {
    CliInteraction ui(g.yes, g.quiet);
    DataModule dm(settingsFolder(g), ui);
    // When the database cannot be opened, the server's message is printed if there is one and the
    // status is 3.
    if (!dm.create()) {
        if (!dm.lastServerError().empty()) ui.error(dm.lastServerError());
        return kExitFailure;
    }
    try {
        std::vector<ImsRegistrationRow> rows = LoadImsRegistration(dm);
        const bool changed = applyChanges(ui, rows, o.codes, o.roles, [](ImsRegistrationRow& row, const std::string& v) {
            // The role text is stored through ImsPadraoAsStored and always accepted, so --role
            // fails only on a malformed item or a branch that is not listed.
            row.padrao = ImsPadraoAsStored(v);
            return true;
        });
        // Changes are applied before the listing, so the printed grid shows them; a refused change
        // prints and saves nothing.
        if (!changed) return kExitUsage;
        // Quiet skips the listing only; --save still saves.
        if (!g.quiet) {
            printLine(PadText("Código IMS"_w, ' ', true, 10) + " Padrão "_w + PadText("Nome Filial", ' ', false, 50) +
                      " " + PadText("CNPJ", ' ', false, 14) + "  Situação"_w);
            for (const auto& row : rows)
                printLine(PadText(codeText(row.codigo), ' ', true, 10) + " " + PadText(row.padrao, ' ', false, 6) +
                          " " + PadText(row.filial, ' ', false, 50) + " " + PadText(row.cnpj, ' ', false, 14) + "  " +
                          (!IsImsRowConsistent(row) ? "inconsistente"
                           : row.padrao == "P"      ? "não participa"_w
                                                    : ""));
            std::cout.flush();
        }
        // Without --save the grid is only listed and the status is 0.
        return o.save ? saveOutcome(SaveImsRegistration(dm, rows)) : kExitWritten;
    } catch (const std::exception& e) {
        ui.error("Erro: "_w + e.what());
        return kExitFailure;
    }
}

int RunCloseUpRegistration(const GlobalOptions& g, const RegistrationOptions& o) {
    CliInteraction ui(g.yes, g.quiet);
    DataModule dm(settingsFolder(g), ui);
    if (!dm.create()) {
        if (!dm.lastServerError().empty()) ui.error(dm.lastServerError());
        return kExitFailure;
    }
    try {
        std::vector<CloseUpRegistrationRow> rows = LoadCloseUpRegistration(dm);
        // No roles and an accept-all role callback are passed, so only --set changes this grid.
        if (!applyChanges(ui, rows, o.codes, {}, [](CloseUpRegistrationRow&, const std::string&) { return true; }))
            return kExitUsage;
        if (!g.quiet) {
            printLine(PadText("Cód. Close-Up"_w, ' ', true, 13) + " " + PadText("Nome da Filial", ' ', false, 50) +
                      " " + PadText("CNPJ", ' ', false, 14) + "  Situação"_w);
            for (const auto& row : rows)
                printLine(PadText(codeText(row.codigo), ' ', true, 13) + " " + PadText(row.filial, ' ', false, 50) +
                          " " + PadText(row.cnpj, ' ', false, 14) + "  " +
                          (IsCloseUpRowConsistent(row) ? "" : "inconsistente"));
            std::cout.flush();
        }
        return o.save ? saveOutcome(SaveCloseUpRegistration(dm, rows)) : kExitWritten;
    } catch (const std::exception& e) {
        ui.error("Erro: "_w + e.what());
        return kExitFailure;
    }
}

}  // namespace kel::cli
