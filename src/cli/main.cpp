// geracao-arquivos-cli: the exports without a desktop, for cron and systemd
// timers on the machine next to the ERP's database.
#include <CLI/CLI.hpp>

#include <iostream>

#include "base/encoding.h"
#include "platform/platform.h"
#include "settings/settings_folder.h"
#include "cli_commands.h"

using namespace kel::cli;

namespace {

// A yes/no pair of flags that may also be left out.
void addSwitch(CLI::App* app, const std::string& on, const std::string& off, std::optional<bool>& target,
               const std::string& help) {
    // The "on" flag stores true and the "off" flag false; giving neither leaves the optional
    // empty, so the setting is taken as the window would load it.
    app->add_flag_callback(on, [&target] { target = true; }, help);
    app->add_flag_callback(off, [&target] { target = false; });
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Geração de Arquivos: exportação de vendas para CLOSE-UP, GENEXIS, IMS, TIVIT e INESTRA",
                 "geracao-arquivos-cli"};
    // Zero or one command; with none, parsing succeeds and the run falls through to the help text
    // at the end.
    app.require_subcommand(0, 1);
    // Global options may also follow the command (export ... --yes).
    app.fallthrough();
    GlobalOptions global;
    bool version = false;
    app.add_flag("--version", version, "Mostra a versão e sai");
    // The help names the folder a run would use now, so whoever reads it
    // knows which files it means; looking it up creates nothing.
    const std::string defaultFolder = kel::cp1252ToUtf8(kel::LocateSettingsFolder({}).path);
    app.add_option("--config-dir", global.configDir,
                   "Pasta de sistema_kel.ini, ConfigIMPORT.ini e Obrigatorios.ini (sem ela: " + defaultFolder + ")");
    app.footer("Pasta das configurações: a de --config-dir; sem ela, a pasta do programa quando contém "
               "sistema_kel.ini; senão $XDG_CONFIG_HOME/geracao-arquivos (~/.config/geracao-arquivos), criada na "
               "primeira execução. Agora: " + defaultFolder);
    app.add_flag("--yes", global.yes, "Responde Sim a todas as perguntas (sem ela, as perguntas são respondidas Não)");
    app.add_flag("--quiet", global.quiet, "Mostra apenas os erros");
    app.add_option("--log", global.logFile, "Grava os registros com divergência neste arquivo (CR LF, Windows-1252)");

    ExportOptions ex;
    auto* exportCmd = app.add_subcommand("export", "Gera os arquivos de um layout");
    // LAYOUT is positional and required, as are --from and --to; leaving one out is a parse error
    // that ends with status 2.
    exportCmd->add_option("LAYOUT", ex.layout, "closeup, genexis, ims, tivit ou inestra")->required();
    exportCmd->add_option("--from", ex.from, "Data inicial (AAAA-MM-DD ou DD/MM/AAAA)")->required();
    exportCmd->add_option("--to", ex.to, "Data final (AAAA-MM-DD ou DD/MM/AAAA)")->required();
    // add_option_function leaves the optional empty unless the option is given, so "--branch 0"
    // (all branches) stays distinct from no --branch at all.
    exportCmd->add_option_function<int>("--branch", [&ex](const int& v) { ex.branch = v; }, "Filial (0 = todas)");
    exportCmd->add_option_function<std::string>("--dest", [&ex](const std::string& v) { ex.dest = v; },
                                                 "Pasta de destino");
    addSwitch(exportCmd, "--receita", "--no-receita", ex.prescriptionOnly, "Apenas produtos com receita");
    addSwitch(exportCmd, "--concluded", "--no-concluded", ex.concludedOnly, "Apenas vendas concluídas");
    exportCmd->add_option_function<std::string>("--groups", [&ex](const std::string& v) { ex.groups = v; },
                                                 "Grupos de produtos, por exemplo 4,7,12");
    exportCmd->add_option_function<std::string>("--labs", [&ex](const std::string& v) { ex.labs = v; },
                                                 "Laboratórios, por exemplo 3,9");
    exportCmd->add_option_function<std::string>("--sigla", [&ex](const std::string& v) { ex.sigla = v; },
                                                 "Close-Up: sigla");
    exportCmd->add_option_function<std::string>("--codigo", [&ex](const std::string& v) { ex.codigo = v; },
                                                 "Close-Up: código da farmácia");
    addSwitch(exportCmd, "--new-layout", "--old-layout", ex.newLayout, "Close-Up: novo layout (ou o antigo)");
    // Plain bool: sending is off unless --send-ftp is given.
    exportCmd->add_flag("--send-ftp", ex.sendFtp, "Close-Up: envia o arquivo ao FTP da FEBRAFAR");
    exportCmd->add_option_function<std::string>("--ims-branches", [&ex](const std::string& v) { ex.imsBranches = v; },
                                                 "IMS: filiais marcadas, por exemplo 3,5,12");
    exportCmd->add_option_function<std::string>("--profile", [&ex](const std::string& v) { ex.profile = v; },
                                                 "IMS: delivery, rede ou distribuidor");
    exportCmd->add_flag("--resumo", ex.dailySalesListing, "IMS: gera o resumo de vendas");
    exportCmd->add_option_function<std::string>("--tivit-city", [&ex](const std::string& v) { ex.tivitCity = v; },
                                                 "Tivit: código da cidade BMS");
    exportCmd->add_option_function<std::string>("--tivit-cnpj", [&ex](const std::string& v) { ex.tivitCnpj = v; },
                                                 "Tivit: CNPJ do distribuidor");
    exportCmd->add_option_function<std::string>("--tivit-fabricante",
                                                 [&ex](const std::string& v) { ex.tivitManufacturer = v; },
                                                 "Tivit: CNPJ do fabricante");

    // Stays empty unless --today is given.
    std::optional<std::string> today;
    auto* catchUp = app.add_subcommand("febrafar-catchup",
                                       "Exporta e envia à FEBRAFAR cada semana completa ainda não enviada");
    catchUp->add_option_function<std::string>("--today", [&today](const std::string& v) { today = v; },
                                              "Fixa o dia de hoje (AAAA-MM-DD ou DD/MM/AAAA)");

    // Defaults to 0, meaning every branch.
    int imsBranch = 0;
    auto* checkIms = app.add_subcommand("check-ims-registration", "Verifica o cadastro IMS das filiais");
    checkIms->add_option("--branch", imsBranch, "Filial (0 = todas)");

    RegistrationOptions registration;
    auto* imsRegistration =
        app.add_subcommand("ims-registration", "Lista, altera e grava o cadastro IMS das filiais (como a janela)");
    // Repeatable: each --set or --role appends one FILIAL=VALOR item to the vector.
    imsRegistration->add_option("--set", registration.codes, "Código IMS de uma filial: FILIAL=CODIGO (repetível)");
    imsRegistration->add_option("--role", registration.roles,
                                "Padrão de uma filial: FILIAL=S (loja padrão), N (normal) ou P (não participa)");
    imsRegistration->add_flag("--save", registration.save, "Grava o cadastro, como o botão Salvar");
    auto* closeUpRegistration = app.add_subcommand(
        "closeup-registration", "Lista, altera e grava o cadastro Close-Up das filiais (como a janela)");
    // Both registration commands fill the same RegistrationOptions; at most one command is parsed,
    // so their items never mix.
    closeUpRegistration->add_option("--set", registration.codes,
                                    "Código Close-Up de uma filial: FILIAL=CODIGO (em todas as linhas dela)");
    closeUpRegistration->add_flag("--save", registration.save, "Grava o cadastro, como o botão Salvar");

    auto* encipher = app.add_subcommand("encipher", "Lê uma senha da entrada padrão e mostra a senha cifrada");

    auto* configPath = app.add_subcommand("config-path", "Mostra a pasta das configurações usada pelos comandos");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // Help requests print the help and end with the library's own code for them.
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // Other parse errors print their message, but the status is always kExitUsage (2),
        // whatever code the library would give.
        app.exit(e);
        return kExitUsage;
    }
    // Checked before any command, so --version wins even when a command is also given.
    if (version) {
        std::cout << kel::ProgramVersion() << std::endl;
        return 0;
    }
    // The commands report their own failures; this is the last net, so that
    // no error ends the process without its message and status.
    try {
        // At most one command is parsed, so the order of these checks does not change which one
        // runs.
        if (exportCmd->parsed()) return RunExport(global, ex);
        if (catchUp->parsed()) return RunFebrafarCatchUpCommand(global, today);
        if (checkIms->parsed()) return RunCheckImsRegistration(global, imsBranch);
        if (imsRegistration->parsed()) return RunImsRegistration(global, registration);
        if (closeUpRegistration->parsed()) return RunCloseUpRegistration(global, registration);
        if (encipher->parsed()) return RunEncipher(global);
        if (configPath->parsed()) return RunConfigPath(global);
    } catch (const std::exception& e) {
        // The exception text is taken as Windows-1252, prefixed with "Erro: " and converted to
        // UTF-8 before printing.
        std::cerr << kel::cp1252ToUtf8(std::string("Erro: ") + e.what()) << std::endl;
        return kExitFailure;
    } catch (...) {
        std::cerr << "Erro inesperado." << std::endl;
        return kExitFailure;
    }
    // Reached only when no command was given: the help goes to standard error and the status is 2.
    std::cerr << app.help() << std::endl;
    return kExitUsage;
}
