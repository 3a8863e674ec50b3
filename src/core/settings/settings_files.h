#pragma once
// The program's settings files, each key with its type and default. All of
// them live in AppFolder (the executable's folder, or --config-dir).

#include <array>
#include <string>
#include <vector>

#include "base/date_time.h"
#include "settings/ini_file.h"

namespace kel {

inline const std::string kSystemIni = "sistema_kel.ini";
inline const std::string kConfigImportIni = "ConfigIMPORT.ini";
inline const std::string kRequiredFieldsIni = "Obrigatorios.ini";
inline const std::string kEmailIni = "email_envio.ini";

// Layout names, in the order of the layout combo box (indexes 0 to 4).
const std::vector<std::string>& LayoutNames();
// The name of a layout index, empty outside 0 to 4.
std::string LayoutName(int index);

// ---------------------------------------------------------------- sistema_kel.ini
// Read only. [ip] database/local/senha, [FilialMatriz] CodFisica/CodLogica,
// and [kel] with the installation's own secrets (built-in values by default).
struct SystemSettings {
    std::string database;           // default "gerente"
    std::string host;               // default empty: this machine
    std::string passwordEnciphered; // default the built-in enciphered password
    int codFisica = 0;
    int codLogica = 0;
    std::string cipherKey;          // [kel] chave
    std::string smtpPassword;       // [kel] senha_smtp
    std::string adminPasswordPrefix;// [kel] prefixo_admin
};
SystemSettings LoadSystemSettings(const std::string& appFolder);

// ---------------------------------------------------------------- ConfigIMPORT.ini
// What the main window keeps in step with its controls.
struct MainWindowSettings {
    std::string storedTitle;        // caption/titulo as stored
    bool hasStoredTitle = false;
    std::string destination;        // exportacao/destino (default AppFolder)
    bool prescriptionOnly = false;  // exportacao/receita
    int layoutIndex = 0;            // exportacao/default
    bool delivery = false;          // exportacao/delivery
    int profileIndex = 0;           // exportacao/perfil
    bool network = false;           // exportacao/rede
    bool concludedOnly = false;     // exportacao/vendas_concluidas
    int branchId = 0;               // exportacao/filial_id
    bool autoStart = true;          // exportacao/IniciaAuto
    std::string closeUpSigla;       // close/sigla
    std::string closeUpCode;        // close/codigo
    bool sendToFebrafar = false;    // close/enviar_febrafar
    bool newCloseUpLayout = false;  // close/novo_layout_closeup
    std::string tivitCity;          // tivit/cidade
    std::string tivitCnpj;          // tivit/CNPJ (default the maker's CNPJ)
    std::string imsCode;            // ims/codigo
    int imsBranch = 0;              // ims/filial (default CodFisica)
    bool formatImsCode = false;     // ims/formatar_codIms

    // The window title (TitleText): the stored title or "Exportação Financeira".
    std::string titleText() const;
    // The tray hint and first caption: the stored title or the maker's name in upper case.
    std::string trayHint() const;
};
MainWindowSettings LoadMainWindowSettings(const std::string& appFolder, int codFisica);
// Saves in the window's order and returns close/enviar_febrafar read again
// from the file first (the settings dialog may have changed it).
bool SaveMainWindowSettings(const std::string& appFolder, const MainWindowSettings& settings);

// The FEBRAFAR FTP account of section CLOSE.
struct FtpAccountSettings {
    std::string host;               // close/ftp_febrafar
    std::string user;               // close/ftp_usuario
    std::string passwordEnciphered; // close/ftp_senha
};
FtpAccountSettings LoadFtpAccount(const std::string& appFolder);

// Reads RECEITA/<layout> (default false) and writes back what it read.
bool LayoutNeedsPrescription(const std::string& appFolder, const std::string& layoutName);

// close/enviar_reg_divergentes, default true.
bool SendDivergentRecords(const std::string& appFolder);

// close/data_ult_envio: the first day of the next week to send; `today` when
// missing or not a date.
DateTime LoadLastSendDate(const std::string& appFolder, const DateTime& today);
void SaveLastSendDate(const std::string& appFolder, const DateTime& day);

// Reads (write=false) or writes one key of ConfigIMPORT.ini; when reading,
// `value` is the default.
void AccessConfigImport(const std::string& appFolder, const std::string& section, const std::string& key,
                        const std::string& value, std::string& output, bool write);

// ---------------------------------------------------------------- Obrigatorios.ini
struct RequiredFieldKey {
    const char* key;
    const char* caption;  // UTF-8 source text; convert with utf8ToCp1252 for display data
};
// The ten required-item keys, in the settings dialog's order.
const std::array<RequiredFieldKey, 10>& RequiredFieldKeys();

// ---------------------------------------------------------------- settings dialog
struct ConfigDialogSettings {
    std::array<bool, 10> required{};     // Obrigatorios.ini [layout], in RequiredFieldKeys order
    bool prescriptionOnly = false;       // RECEITA/<layout>
    bool sendToFebrafar = false;         // close/enviar_febrafar
    std::string ftpHost;                 // close/ftp_febrafar
    std::string ftpUser;                 // close/ftp_usuario
    std::string ftpPasswordEnciphered;   // close/ftp_senha as stored
    bool newCloseUpLayout = false;       // close/novo_layout_closeup
    bool sendDivergentRecords = true;    // close/enviar_reg_divergentes
    bool autoStart = true;               // exportacao/IniciaAuto
    bool formatImsCode = false;          // ims/formatar_codIms
};
ConfigDialogSettings LoadConfigDialogSettings(const std::string& appFolder, const std::string& layoutName);
// Writes every key of the dialog; `ftpPasswordEnciphered` is written as given.
void SaveConfigDialogSettings(const std::string& appFolder, const std::string& layoutName,
                              const ConfigDialogSettings& settings);

// ---------------------------------------------------------------- email_envio.ini
// Writes the default mail settings when the file does not exist; an existing
// file is left unchanged. Returns true when it wrote the file.
bool WriteDefaultEmailSettings(const std::string& appFolder, const std::string& cipherKey,
                               const std::string& smtpPassword);

}  // namespace kel
