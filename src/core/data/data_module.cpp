#include "data/data_module.h"

#include <filesystem>

#include "base/cipher.h"
#include "base/encoding.h"
#include "base/errors.h"
#include "extract/sales_query.h"
#include "platform/platform.h"
#include "run/user_interaction.h"

namespace kel {

using namespace literals;

namespace {

// The last line of a connection error: which settings file was read, since
// the folder depends on how the program was started and installed.
std::string settingsFileLine(const std::string& appFolder) {
    const std::string file = appFolder + kSystemIni;
    std::error_code ec;
    const bool found = std::filesystem::is_regular_file(FsPath(file), ec);
    return "\r"_w + "Arquivo de configuração: "_w + file + (found ? "" : " (não encontrado)"_w);
}

}  // namespace

DataModule::DataModule(std::string appFolder, UserInteraction& ui_)
    : ui(ui_),
      oFilial(connection, "oFilial"),
      oGrupo(connection, "oGrupo"),
      oLaboratorio(connection, "oLaboratorio"),
      oConsulta(connection, "oConsulta"),
      oConsultaAux(connection, "oConsultaAux"),
      oQueryEndereco(connection, "oQueryEndereco"),
      oCompras(connection, "oCompras"),
      oListaProdutos(connection, "oListaProdutos"),
      oConsultaLista(connection, "oConsultaLista"),
      oTemp(connection, "oTemp"),
      oTemp2(connection, "oTemp2"),
      QFilial(connection, "QFilial"),
      QCodigoIMS(connection, "QCodigoIMS") {
    request.appFolder = std::move(appFolder);
    // Both sessions let whoever started the program handle its events while
    // the server works, whichever statement it is.
    connection.setWaitHandler([this] { ui.waitingForDatabase(); });
    stream_.setWaitHandler([this] { ui.waitingForDatabase(); });
    if (!request.appFolder.empty() && request.appFolder.back() != '/') request.appFolder += '/';
    oFilial.addLine(" select filial.filial_id, filial.escritorio, filial.cgc,");
    oFilial.addLine(" concat(\" \",filial.filial_id,\" - \", filial.nome) nome, \"N\" as marcado");
    oFilial.addLine(" from filial where filial.apagado <> 'S' and escritorio <> 'S'");
    oFilial.addLine(" order by filial.filial_id");
    oGrupo.addLine("Select grupo_id, descricao, \"S\" as MARCADO from grupo");
    oGrupo.addLine("where apagado <> \"S\"");
    oLaboratorio.addLine("Select fabricantes_id, descricao, \"S\" as MARCADO from fabricantes");
    oLaboratorio.addLine("where apagado <> \"S\"");
    oCompras.setSql("select * from entradas where apagado <> \"S\"");
    // The installation's keys are known before any connection (the FTP send
    // and the settings dialog decipher with them).
    system_ = LoadSystemSettings(request.appFolder);
}

DataModule::~DataModule() {
    oFilial.close();
    oGrupo.close();
    oLaboratorio.close();
    oConsulta.close();
    stream_.close();
    connection.close();
}

db::Connection& DataModule::streamConnection() {
    if (!stream_.isOpen()) {
        db::ConnectionParams params = connection.params();
        params.sessionSetup.clear();
        // A message box may hold the reading of the rows for a long while
        // (the user is away); the server must not give up on the session.
        // Part of the parameters, so a reopened session gets it too.
        params.sessionSetup.push_back("SET SESSION net_write_timeout = 28800");
        params.sessionSetup.push_back(kSalesSessionSetup);
        stream_.open(params);
    }
    return stream_;
}

bool DataModule::reopenDroppedSessions() {
    // Between runs nothing reads the export result; one that an aborted run
    // left half read would keep its session busy and make it look dropped.
    oConsulta.close();
    try {
        connection.reopenIfDropped();
        stream_.reopenIfDropped();
        return true;
    } catch (const DatabaseError& e) {
        lastServerError_ = e.what();
        ShowAlert(ui, connectionErrorText(), AlertKind::Error, "Erro");
        return false;
    }
}

std::string DataModule::connectionErrorText() const {
    return "Erro ao tentar conectar no banco de dados."_w + "\r" + "Verifique as configurações de conexão."_w + "\r" +
           "Host: " + system_.host + " - Banco: " + system_.database + settingsFileLine(request.appFolder);
}

bool DataModule::create() {
    if (!connectDatabase()) return false;
    try {
        openStartLists();
    } catch (const DatabaseError& e) {
        // Connected, but not to an ERP database the program can use (a
        // wrong database name, a missing table): the start ends as for a
        // failed connection, with the server's own words added.
        lastError_ = connectionErrorText() + "\r" + e.what();
        lastServerError_ = e.what();
        ShowAlert(ui, lastError_, AlertKind::Error, "Erro");
        connection.close();
        return false;
    }
    return true;
}

bool DataModule::connectDatabase() {
    system_ = LoadSystemSettings(request.appFolder);
    stream_.close();
    request.codFisica = system_.codFisica;
    request.codLogica = system_.codLogica;
    connection.close();
    lastError_.clear();

    db::ConnectionParams params;
    params.database = system_.database;
    params.user = "root";
    try {
        params.password = CipherText("D", system_.passwordEnciphered, system_.cipherKey);
    } catch (const ConversionError& e) {
        lastError_ = "Erro ao tentar conectar no banco de dados."_w + "\r" +
                     "A senha do arquivo sistema_kel.ini não pode ser decifrada: "_w + e.what() +
                     settingsFileLine(request.appFolder);
        ShowAlert(ui, lastError_, AlertKind::Error, "Erro");
        return false;
    }
    std::string host;
    unsigned port = 3306;
    bool portWritten = false;
    bool portOk = db::SplitHostPort(system_.host, 3306, host, port, &portWritten);
    try {
        if (!portOk) throw DatabaseError("porta inválida em \""_w + system_.host + "\"");
        params.host = host;
        params.port = port;
        params.overTcp = portWritten;
        connection.open(params);
        return true;
    } catch (const DatabaseError& e) {
        lastError_ = connectionErrorText();
        lastServerError_ = e.what();
        ShowAlert(ui, lastError_, AlertKind::Error, "Erro");
        return false;
    }
}

void DataModule::openStartLists() {
    oFilial.open();
    oGrupo.open();
    oLaboratorio.open();
}

void DataModule::openPrescriberAddress(int enderecosId) {
    oQueryEndereco.close();
    oQueryEndereco.clearSql();
    oQueryEndereco.setSql("select * from medico_enderecos where enderecos_id = " + std::to_string(enderecosId));
    oQueryEndereco.open();
}

}  // namespace kel
