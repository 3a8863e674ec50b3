/*
 * Turns command-line options into the same export request the main window builds, and runs the
 * export, the FEBRAFAR catch-up, the IMS registration check, password enciphering and the
 * settings-folder report. RunExport, RunFebrafarCatchUpCommand and RunCheckImsRegistration hand
 * their command to runCommand, which supplies a CliInteraction, turns any escaping exception into
 * an error and a failure status, and lets finish() settle the exit code. The export and catch-up
 * commands open a DataModule and load the saved window settings into RunChoices. The export
 * command then lays the validated options over them and runs the window's checks in order. Each
 * run passes the choices to dm.request through fillRequest before the exporter runs, then clears
 * the run and writes divergences to the log file or the terminal.
 */
#include "cli_commands.h"

#include <filesystem>
#include <functional>
#include <iostream>

#include "base/cipher.h"
#include "data/data_module.h"
#include "base/encoding.h"
#include "run/export_dispatch.h"
#include "run/export_file.h"
#include "run/febrafar_catchup.h"
#include "platform/platform.h"
#include "run/run_checks.h"
#include "base/text.h"
#include "cli_interaction.h"
#include "db/query.h"
#include "registration/ims_registration_check.h"
#include "settings/settings_files.h"
#include "settings/settings_folder.h"

namespace kel::cli {

using namespace kel::literals;

// Every command reads its settings from the folder PrepareSettingsFolder yields for g.configDir.
std::string settingsFolder(const GlobalOptions& g) { return PrepareSettingsFolder(g.configDir).path; }


namespace {

std::optional<DateTime> parseDate(const std::string& text) {
    // Only 10-character texts are read: the ISO form when index 4 holds '-', the DD/MM/AAAA form
    // when index 2 holds '/'. An ISO text that parses to the zero date is refused, while the
    // Brazilian branch gets no such check.
    if (text.size() == 10 && text[4] == '-') {
        auto d = DateTime::parseIso(text);
        if (d && !d->isZero()) return d;
        return std::nullopt;
    }
    if (text.size() == 10 && text[2] == '/') return DateTime::parseBrazilian(text);
    return std::nullopt;
}

// "4,7,12" -> ids; nothing when the text is not such a list.
std::optional<std::vector<int>> parseIds(const std::string& text) {
    std::vector<int> ids;
    std::string item;
    // The loop runs one step past the end so the last item, which has no trailing comma, is parsed
    // too: "4,7" yields items "4" and "7". A single negative or unreadable item rejects the whole
    // list.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == ',') {
            auto id = ParseInt32(Trim(item));
            if (!id || *id < 0) return std::nullopt;
            ids.push_back(*id);
            item.clear();
        } else {
            item += text[i];
        }
    }
    return ids;
}

int layoutIndexOf(const std::string& name) {
    static const char* names[] = {"closeup", "genexis", "ims", "tivit", "inestra"};
    // Names match case-insensitively, and the index is the name's position in this list; -1 marks
    // an unknown name.
    for (int i = 0; i < 5; ++i)
        if (EqualsIgnoreCase(name, names[i])) return i;
    return -1;
}

int profileIndexOf(const std::string& name) {
    // Same lookup for profiles: the position in this list, or -1.
    static const char* names[] = {"delivery", "rede", "distribuidor"};
    for (int i = 0; i < 3; ++i)
        if (EqualsIgnoreCase(name, names[i])) return i;
    return -1;
}

int exitOf(ExportStatus status) {
    // NotAvailable counts as a usage error, and any status not listed here, Failed included, is a
    // plain failure.
    switch (status) {
    case ExportStatus::Written: return kExitWritten;
    case ExportStatus::NoData: return kExitNothing;
    case ExportStatus::UploadFailed: return kExitUploadFailed;
    case ExportStatus::NotAvailable: return kExitUsage;
    default: return kExitFailure;
    }
}

// Runs a command's body on the terminal's interaction: whatever it lets out
// is printed and is a failure, and quiet gets its last word (finish()).
int runCommand(const GlobalOptions& g, const std::function<int(CliInteraction&)>& body) {
    CliInteraction ui(g.yes, g.quiet);
    int status;
    try {
        status = body(ui);
    } catch (const std::exception& e) {
        ui.error("Erro: "_w + e.what());
        status = kExitFailure;
    }
    // finish() gets the status both when the body returns and when it throws.
    return ui.finish(status);
}

// Upper case as the window's boxes show it, Windows-1252 letters included.
std::string upperText(std::string text) {
    for (char& ch : text) {
        auto c = static_cast<unsigned char>(ch);
        // Windows-1252 lower-case letters sit 0x20 above their capitals (0xE7 becomes 0xC7). 0xF7
        // is not a letter and is left alone.
        if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) c -= 0x20;
        else if (c == 0x9A || c == 0x9C || c == 0x9E) c -= 0x10;  // š œ ž
        else if (c == 0xFF) c = 0x9F;                              // ÿ
        ch = static_cast<char>(c);
    }
    return text;
}

// The sigla and pharmacy code as the window's boxes hold them: the sigla in
// upper case, at most 2 characters; the code at most 4.
std::string windowSigla(const std::string& text) { return upperText(text.substr(0, 2)); }
// The pharmacy code is cut to four characters and its case is kept.
std::string windowPharmacyCode(const std::string& text) { return text.substr(0, 4); }

// The sigla begins the file's name: one that names another folder would
// write (and upload) the file somewhere else.
bool siglaLeavesTheFolder(const std::string& sigla) {
    // Any '/' or "..", for example "a/" or "..", rejects the sigla.
    return sigla.find('/') != std::string::npos || sigla.find("..") != std::string::npos;
}

bool isOfficeBranch(DataModule& dm, int branch) {
    // Uses the module's shared oTemp query. It is closed first to drop any earlier result and
    // closed again so the next user finds it closed.
    db::Query& q = dm.oTemp;
    q.close();
    q.setSql("select escritorio from filial where filial_id = " + std::to_string(branch));
    q.open();
    // A branch with no row reads as no office, and only the text "S" marks one.
    bool office = !q.eof() && q.field(0).asString() == "S";
    q.close();
    return office;
}

// The branch the export runs for, as the window derives it from its combo:
// 0 for all branches and for an office.
int selectedBranchOf(DataModule& dm, int branch) {
    // Zero and negative numbers both mean all branches.
    if (branch <= 0) return 0;
    return isOfficeBranch(dm, branch) ? 0 : branch;
}

// The branch combo's text: "Todas", or the list's name of the branch.
std::string branchComboText(DataModule& dm, int branch) {
    if (branch <= 0) return "Todas";
    // Walks dm.oFilial from its first row, so the list's cursor is left moved afterwards.
    for (dm.oFilial.first(); !dm.oFilial.eof(); dm.oFilial.next())
        if (dm.oFilial.field("filial_id").asInteger() == branch) return dm.oFilial.field("nome").asString();
    // An id the list lacks shows as a blank and its number, for example " 12".
    return " " + std::to_string(branch);
}

void writeDivergences(CliInteraction& ui, const GlobalOptions& g) {
    const auto& lines = ui.divergences();
    // With no divergences, nothing is written or printed.
    if (lines.empty()) return;
    if (!g.logFile.empty()) {
        try {
            // The log path is converted to Windows-1252 before saving, and the lines are saved
            // with CRLF endings. A save error is reported but leaves the command's exit status
            // alone.
            SaveLinesCrLf(utf8ToCp1252(g.logFile), lines);
            ui.info("Registros com divergência gravados em "_w + utf8ToCp1252(g.logFile));
        } catch (const std::exception& e) {
            ui.error("Erro ao salvar arquivo. "_w + e.what());
        }
        // When a log file is named, the lines never reach the terminal.
        return;
    }
    ui.info("Log de Erros:");
    for (const auto& line : lines) ui.info(line);
}

// The run request as the window fills it before calling an exporter.
struct RunChoices {
    int layoutIndex = 0;
    // The run's first and last day, which also become the dates shown in the request's options.
    DateTime first, last;
    int branch = 0;
    bool prescriptionOnly = false, concludedOnly = false;
    // Group and lab ids from --groups and --labs, copied unchanged to the request's filters.
    std::vector<int> groups, labs;
    std::string sigla, codigo;
    bool newLayout = false;
    // Profile index as profileIndexOf returns it.
    int profile = 0;
    bool dailySalesListing = false;
    std::string tivitCity, tivitCnpj, tivitManufacturer;
    std::string imsCode;
    bool formatImsCode = false;
};

void fillRequest(DataModule& dm, const RunChoices& c) {
    ExportRequest& r = dm.request;
    r.mainQuery = &dm.oConsulta;
    r.auxQuery = &dm.oConsultaAux;
    r.firstDay = c.first;
    r.lastDay = c.last;
    r.closeUpSigla = c.sigla;
    r.imsCode = c.imsCode;
    // The city code is passed through FormatTivitCityCode, while the other texts go in as given.
    r.tivitCityCode = FormatTivitCityCode(c.tivitCity);
    r.tivitCnpj = c.tivitCnpj;
    // selectedBranch becomes 0 for an office or for all branches, while currentBranchId below
    // keeps the number that was asked for.
    r.selectedBranch = selectedBranchOf(dm, c.branch);
    r.formatImsCode = c.formatImsCode;
    r.groupFilter = c.groups;
    r.labFilter = c.labs;
    RunOptions& o = r.options;
    o.layoutIndex = c.layoutIndex;
    o.prescriptionOnly = c.prescriptionOnly;
    o.concludedOnly = c.concludedOnly;
    o.imsProfile = c.profile;
    o.dailySalesListing = c.dailySalesListing;
    o.firstDayShown = c.first;
    o.lastDayShown = c.last;
    o.branchComboText = branchComboText(dm, c.branch);
    o.currentBranchId = c.branch;
    o.pharmacyCode = c.codigo;
    o.sigla = c.sigla;
    o.manufacturerCnpj = c.tivitManufacturer;
    o.newCloseUpLayout = c.newLayout;
}

RunChoices choicesFromSettings(const MainWindowSettings& s) {
    // Dates, groups, labs, the daily listing and the manufacturer CNPJ are not taken from the
    // settings and stay at their defaults here.
    RunChoices c;
    c.layoutIndex = s.layoutIndex;
    c.branch = s.branchId;
    c.prescriptionOnly = s.prescriptionOnly;
    c.concludedOnly = s.concludedOnly;
    c.sigla = s.closeUpSigla;
    c.codigo = s.closeUpCode;
    c.newLayout = s.newCloseUpLayout;
    c.profile = s.profileIndex;
    c.tivitCity = s.tivitCity;
    c.tivitCnpj = s.tivitCnpj;
    c.imsCode = s.imsCode;
    c.formatImsCode = s.formatImsCode;
    return c;
}

int exportCommand(CliInteraction& ui, const GlobalOptions& g, const ExportOptions& a) {
    // Layout, dates, id lists, city and profile are all checked before the database is opened, so
    // a usage error needs no connection.
    const int layoutIndex = layoutIndexOf(a.layout);
    if (layoutIndex < 0) {
        ui.error("Layout desconhecido: " + utf8ToCp1252(a.layout) + " (use closeup, genexis, ims, tivit ou inestra)");
        return kExitUsage;
    }
    auto first = parseDate(a.from), last = parseDate(a.to);
    if (!first || !last) {
        ui.error("Data inválida: "_w + utf8ToCp1252(!first ? a.from : a.to) + " (use AAAA-MM-DD ou DD/MM/AAAA)");
        return kExitUsage;
    }
    // Equal first and last days are allowed.
    if (*first > *last) {
        ui.error("A data inicial é posterior à data final."_w);
        return kExitUsage;
    }
    std::optional<std::vector<int>> groups, labs, imsBranches;
    for (auto [text, target, name] : {std::tuple{&a.groups, &groups, "--groups"}, std::tuple{&a.labs, &labs, "--labs"},
                                      std::tuple{&a.imsBranches, &imsBranches, "--ims-branches"}}) {
        // An absent option leaves its target empty, so the settings' values stay.
        if (!*text) continue;
        *target = parseIds(**text);
        if (!*target) {
            ui.error(std::string("Lista inválida em ") + name + ": " + utf8ToCp1252(**text));
            return kExitUsage;
        }
    }
    // The window's box takes five digits at most; a longer or lettered code
    // would not fit the five positions of the Tivit sale line.
    if (a.tivitCity) {
        const std::string city = Trim(*a.tivitCity);
        // The code is trimmed before the check: "12345" passes, while "123456" and "12a" are
        // refused.
        if (city.size() > 5 || KeepDigits(city) != city) {
            ui.error("Código de cidade inválido em --tivit-city: "_w + utf8ToCp1252(*a.tivitCity) + " (até 5 dígitos)"_w);
            return kExitUsage;
        }
    }
    int profile = -1;
    // profile stays -1 when no --profile is given, which keeps the saved profile (see the step
    // that copies it below).
    if (a.profile && (profile = profileIndexOf(*a.profile)) < 0) {
        ui.error("Perfil desconhecido: " + utf8ToCp1252(*a.profile) + " (use delivery, rede ou distribuidor)");
        return kExitUsage;
    }

    DataModule dm(settingsFolder(g), ui);
    if (!dm.create()) {
        // A failed create() prints an error only when the server gave one.
        if (!dm.lastServerError().empty()) ui.error(dm.lastServerError());
        return kExitFailure;
    }
    // Window settings are read for the connected branch's codFisica.
    const MainWindowSettings settings = LoadMainWindowSettings(dm.appFolder(), dm.request.codFisica);
    RunChoices c = choicesFromSettings(settings);
    c.layoutIndex = layoutIndex;
    c.first = *first;
    c.last = *last;
    if (a.branch) {
        // The window lists no office: naming one would export every branch.
        if (*a.branch > 0 && isOfficeBranch(dm, *a.branch)) {
            ui.error("A filial "_w + std::to_string(*a.branch) +
                     " é um escritório e não pode ser escolhida (use --branch 0 para todas as filiais)."_w);
            return kExitUsage;
        }
        c.branch = *a.branch;
    }
    if (a.prescriptionOnly) c.prescriptionOnly = *a.prescriptionOnly;
    if (a.concludedOnly) c.concludedOnly = *a.concludedOnly;
    if (groups) c.groups = *groups;
    if (labs) c.labs = *labs;
    if (a.sigla) c.sigla = utf8ToCp1252(*a.sigla);
    if (a.codigo) c.codigo = utf8ToCp1252(*a.codigo);
    // The full text is checked before it is cut to the window's two characters.
    if (siglaLeavesTheFolder(c.sigla)) {
        ui.error("Sigla inválida: \""_w + c.sigla + "\" (a sigla não pode conter \"/\" nem \"..\")."_w);
        return kExitUsage;
    }
    // For example, "abc" becomes "AB".
    c.sigla = windowSigla(c.sigla);
    c.codigo = windowPharmacyCode(c.codigo);
    if (a.newLayout) c.newLayout = *a.newLayout;
    if (profile >= 0) c.profile = profile;
    // The daily listing always comes from the option and never from the settings.
    c.dailySalesListing = a.dailySalesListing;
    if (a.tivitCity) c.tivitCity = utf8ToCp1252(*a.tivitCity);
    if (a.tivitCnpj) c.tivitCnpj = utf8ToCp1252(*a.tivitCnpj);
    if (a.tivitManufacturer) c.tivitManufacturer = utf8ToCp1252(*a.tivitManufacturer);
    // --dest overrides the saved destination.
    const std::string destination = a.dest ? utf8ToCp1252(*a.dest) : settings.destination;
    const std::string layoutName = LayoutName(layoutIndex);

    // The window's checks, in its order and with its words.
    if (!PrepareDestination(dm, destination, layoutName)) return kExitUsage;
    if (!CheckPrescriptionRule(dm, layoutName, c.prescriptionOnly)) return kExitUsage;
    // CheckCloseUpFields names the field at fault, and only None lets the export go on.
    if (layoutIndex == kLayoutCloseUp && CheckCloseUpFields(ui, c.sigla, c.codigo, c.newLayout) != InputField::None)
        return kExitUsage;
    if (layoutIndex == kLayoutTivit && CheckTivitFields(ui, c.tivitCity, c.tivitCnpj) != InputField::None)
        return kExitUsage;
    if (layoutIndex == kLayoutIms) {
        std::string message;
        if (!CheckImsRegistration(dm, selectedBranchOf(dm, c.branch), message)) {
            ShowAlert(ui, message, AlertKind::Information, "Atenção"_w);
            return kExitUsage;
        }
    }
    if (imsBranches) {
        // Each listed branch is marked "S" and every other one "N". Without --ims-branches, the
        // marks stay as loaded.
        for (dm.oFilial.first(); !dm.oFilial.eof(); dm.oFilial.next()) {
            int id = dm.oFilial.field("filial_id").asInteger();
            bool marked = std::find(imsBranches->begin(), imsBranches->end(), id) != imsBranches->end();
            dm.oFilial.setValue("marcado", std::string(marked ? "S" : "N"));
        }
    }

    fillRequest(dm, c);
    bool sendFtp = false;
    // The question is skipped when --send-ftp is given. Without it, the question is asked only
    // when the settings turn sending on.
    if (layoutIndex == kLayoutCloseUp && (settings.sendToFebrafar || a.sendFtp))
        sendFtp = a.sendFtp || AskYesNo(ui, "Deseja enviar o arquivo para o Servidor FTP da FEBRAFAR?", "Atenção"_w);
    ExportStatus status;
    try {
        status = RunLayoutExport(dm, sendFtp);
    } catch (const std::exception& e) {
        ui.error("Erro: "_w + e.what());
        status = ExportStatus::Failed;
    }
    // The run is cleared and divergences are written whether the export succeeded, failed or
    // threw.
    dm.request.clearRun();
    writeDivergences(ui, g);
    return exitOf(status);
}

int catchUpCommand(CliInteraction& ui, const GlobalOptions& g, const std::optional<std::string>& todayText) {
    DateTime today = DateTime::today();
    // A given date replaces today, in the same two forms parseDate accepts.
    if (todayText) {
        auto parsed = parseDate(*todayText);
        if (!parsed) {
            ui.error("Data inválida: "_w + utf8ToCp1252(*todayText) + " (use AAAA-MM-DD ou DD/MM/AAAA)");
            return kExitUsage;
        }
        today = *parsed;
    }
    DataModule dm(settingsFolder(g), ui);
    if (!dm.create()) {
        if (!dm.lastServerError().empty()) ui.error(dm.lastServerError());
        return kExitFailure;
    }
    const MainWindowSettings settings = LoadMainWindowSettings(dm.appFolder(), dm.request.codFisica);
    if (!PrepareDestination(dm, settings.destination, LayoutName(settings.layoutIndex))) return kExitUsage;
    // The destination is checked first. Then the catch-up runs only for a saved CLOSE-UP layout
    // with FEBRAFAR sending on; otherwise the command ends with kExitNothing.
    if (settings.layoutIndex != kLayoutCloseUp || !settings.sendToFebrafar) {
        ui.info("O envio automático à FEBRAFAR está desligado: ele vale para o layout CLOSE-UP com \"Enviar dados "
                "para a FEBRAFAR\" marcado nas configurações."_w);
        return kExitNothing;
    }
    RunChoices c = choicesFromSettings(settings);
    if (siglaLeavesTheFolder(c.sigla)) {
        ui.error("Sigla inválida: \""_w + c.sigla + "\" (a sigla não pode conter \"/\" nem \"..\")."_w);
        return kExitUsage;
    }
    c.sigla = windowSigla(c.sigla);
    c.codigo = windowPharmacyCode(c.codigo);
    CatchUpOutcome outcome;
    DateTime stoppedWeek;
    try {
        // The first callback gets a week's first and last day, remembers the start for the message
        // below and fills the request for that week. The second callback clears the run.
        outcome = RunFebrafarCatchUp(
            dm, true, true, today,
            [&](const DateTime& first, const DateTime& last) {
                stoppedWeek = first;
                c.first = first;
                c.last = last;
                fillRequest(dm, c);
            },
            [&] { dm.request.clearRun(); });
    } catch (const std::exception& e) {
        ui.error("Erro: "_w + e.what());
        // Divergences gathered before the exception are still written.
        writeDivergences(ui, g);
        return kExitFailure;
    }
    writeDivergences(ui, g);
    if (outcome.stoppedOnFailure && outcome.lastStatus == ExportStatus::NoData) {
        // The stored date stays on this week: the next catch-up stops here
        // again until it has sales (or the date is moved on by hand).
        ui.info("Envio à FEBRAFAR parado na semana de "_w + FormatDateText("dd/mm/yyyy", stoppedWeek) + " a " +
                FormatDateText("dd/mm/yyyy", stoppedWeek.addDays(6)) + ", que não tem vendas a enviar."_w +
                (outcome.weeksSent > 0 ? " " + std::to_string(outcome.weeksSent) + " semana(s) enviada(s) antes."
                                       : std::string()));
    }
    // A stopped catch-up exits with its last export's status, so NoData gives kExitNothing.
    if (outcome.stoppedOnFailure) return exitOf(outcome.lastStatus);
    // Zero weeks sent still counts as success.
    ui.info(outcome.weeksSent == 0 ? "Nenhuma semana completa a enviar."
                                   : std::to_string(outcome.weeksSent) + " semana(s) enviada(s) à FEBRAFAR."_w);
    return kExitWritten;
}

int checkImsCommand(CliInteraction& ui, const GlobalOptions& g, int branch) {
    DataModule dm(settingsFolder(g), ui);
    if (!dm.create()) {
        if (!dm.lastServerError().empty()) ui.error(dm.lastServerError());
        return kExitFailure;
    }
    std::string message;
    bool complete;
    try {
        // A negative branch is checked as 0.
        complete = CheckImsRegistration(dm, branch < 0 ? 0 : branch, message);
    } catch (const std::exception& e) {
        ui.error("Erro: "_w + e.what());
        return kExitFailure;
    }
    if (complete) {
        ui.info("Cadastro IMS completo.");
        return kExitWritten;
    }
    // An incomplete registration shows the message without trailing blanks and ends with
    // kExitNothing.
    ShowAlert(ui, TrimRight(message), AlertKind::Information, "Atenção"_w);
    return kExitNothing;
}

}  // namespace

int RunExport(const GlobalOptions& g, const ExportOptions& options) {
    return runCommand(g, [&](CliInteraction& ui) { return exportCommand(ui, g, options); });
}

int RunFebrafarCatchUpCommand(const GlobalOptions& g, const std::optional<std::string>& today) {
    return runCommand(g, [&](CliInteraction& ui) { return catchUpCommand(ui, g, today); });
}

int RunCheckImsRegistration(const GlobalOptions& g, int branch) {
    return runCommand(g, [&](CliInteraction& ui) { return checkImsCommand(ui, g, branch); });
}

int RunEncipher(const GlobalOptions& g) {
    std::string password;
    // Reads a single line from standard input. A trailing '\r' left by CRLF input is dropped so it
    // is not enciphered.
    std::getline(std::cin, password);
    if (!password.empty() && password.back() == '\r') password.pop_back();
    const SystemSettings system = LoadSystemSettings(settingsFolder(g));
    // The password is converted to Windows-1252 before enciphering, and the key comes from the
    // system settings.
    std::cout << CipherText("E", utf8ToCp1252(password), system.cipherKey) << std::endl;
    return kExitWritten;
}

int RunConfigPath(const GlobalOptions& g) {
    std::string folder = settingsFolder(g);
    // Printed as the file system names it and without the final "/", so a
    // script can use it as it is: cp sistema_kel.ini "$(geracao-arquivos-cli config-path)".
    if (folder.size() > 1) folder.pop_back();
    std::cout << FsPath(folder).string() << std::endl;
    return 0;
}

}  // namespace kel::cli
