/*
 * Maps each settings file of the program onto plain structs: a loader opens its file through
 * IniFile, reads each key with its typed default and returns the filled struct. A saver opens the
 * file afresh, writes only the keys it owns and calls save, so other keys in the file survive.
 * Each call opens its own IniFile, so no settings state is kept between calls and a load sees what
 * an earlier save wrote. The layout name and the RequiredFieldKeys order tie the dialog's
 * per-layout data to the Obrigatorios.ini section and to the ConfigIMPORT.ini RECEITA key.
 */
#include "settings/settings_files.h"

#include <filesystem>

#include "base/cipher.h"
#include "base/encoding.h"
#include "base/maker.h"
#include "platform/platform.h"
#include "base/text.h"

namespace kel {

using namespace literals;

// Built once on first call; position i is the combo box index that exportacao/default stores.
const std::vector<std::string>& LayoutNames() {
    static const std::vector<std::string> names = {"CLOSE-UP", "GENEXIS", "IMS", "TIVIT", "INESTRA"};
    return names;
}

std::string LayoutName(int index) {
    const auto& names = LayoutNames();
    // Any index outside the list, such as -1 or 5, gives an empty name instead of throwing, so a
    // bad stored layoutIndex yields an empty layout name.
    return index >= 0 && index < static_cast<int>(names.size()) ? names[index] : std::string{};
}

SystemSettings LoadSystemSettings(const std::string& appFolder) {
    IniFile ini(appFolder + kSystemIni);
    SystemSettings s;
    s.database = ini.readString("ip", "database", "gerente");
    s.host = ini.readString("ip", "local", "");
    s.passwordEnciphered = ini.readString("ip", "senha", builtin::kDatabasePasswordEnciphered);
    s.codFisica = ini.readInteger("FilialMatriz", "CodFisica", 0);
    s.codLogica = ini.readInteger("FilialMatriz", "CodLogica", 0);
    s.cipherKey = ini.readString("kel", "chave", builtin::kCipherKey);
    // A chave key that exists but is blank reads as an empty string, not as the default, so it is
    // replaced here; the other keys here keep a blank stored value as it is.
    if (s.cipherKey.empty()) s.cipherKey = builtin::kCipherKey;
    s.smtpPassword = ini.readString("kel", "senha_smtp", builtin::kSmtpPassword);
    s.adminPasswordPrefix = ini.readString("kel", "prefixo_admin", builtin::kAdminPasswordPrefix);
    return s;
}

std::string MainWindowSettings::titleText() const {
    // hasStoredTitle comes from hasKey, so a titulo key that is present but blank gives an empty
    // title, not the built-in one.
    return hasStoredTitle ? storedTitle : "Exportação Financeira"_w;
}

std::string MainWindowSettings::trayHint() const {
    return hasStoredTitle ? storedTitle : UpperAscii(TConstantesKelClass::CompanyName());
}

MainWindowSettings LoadMainWindowSettings(const std::string& appFolder, int codFisica) {
    IniFile ini(appFolder + kConfigImportIni);
    MainWindowSettings s;
    // Presence is read apart from the value because a blank value and a missing key lead to
    // different results in titleText and trayHint.
    s.hasStoredTitle = ini.hasKey("caption", "titulo");
    s.storedTitle = ini.readString("caption", "titulo", "");
    s.destination = ini.readString("exportacao", "destino", appFolder);
    s.prescriptionOnly = ini.readBool("exportacao", "receita", false);
    s.layoutIndex = ini.readInteger("exportacao", "default", 0);
    s.delivery = ini.readBool("exportacao", "delivery", false);
    s.profileIndex = ini.readInteger("exportacao", "perfil", 0);
    s.network = ini.readBool("exportacao", "rede", false);
    s.concludedOnly = ini.readBool("exportacao", "vendas_concluidas", false);
    s.branchId = ini.readInteger("exportacao", "filial_id", 0);
    s.autoStart = ini.readBool("exportacao", "IniciaAuto", true);
    s.closeUpSigla = ini.readString("close", "sigla", "");
    s.closeUpCode = ini.readString("close", "codigo", "");
    s.sendToFebrafar = ini.readBool("close", "enviar_febrafar", false);
    s.newCloseUpLayout = ini.readBool("close", "novo_layout_closeup", false);
    s.tivitCity = ini.readString("tivit", "cidade", "");
    s.tivitCnpj = ini.readString("tivit", "CNPJ", TConstantesKelClass::CompanyCnpj());
    s.imsCode = ini.readString("ims", "codigo", "");
    // The branch defaults to the caller's codFisica, so the caller needs LoadSystemSettings first
    // for that default to mean anything.
    s.imsBranch = ini.readInteger("ims", "filial", codFisica);
    s.formatImsCode = ini.readBool("ims", "formatar_codIms", false);
    return s;
}

bool SaveMainWindowSettings(const std::string& appFolder, const MainWindowSettings& s) {
    IniFile ini(appFolder + kConfigImportIni);
    // Read before any write because the settings dialog saves this key by itself; the caller gets
    // the file's value, not the copy in s.
    bool sendToFebrafar = ini.readBool("close", "enviar_febrafar", false);
    ini.writeString("close", "sigla", s.closeUpSigla);
    ini.writeString("close", "codigo", s.closeUpCode);
    ini.writeString("tivit", "cidade", s.tivitCity);
    ini.writeString("tivit", "CNPJ", s.tivitCnpj);
    ini.writeString("ims", "codigo", s.imsCode);
    ini.writeInteger("ims", "filial", s.imsBranch);
    ini.writeInteger("exportacao", "default", s.layoutIndex);
    ini.writeString("exportacao", "destino", s.destination);
    // arquivo is cleared on every save.
    ini.writeString("exportacao", "arquivo", "");
    ini.writeBool("exportacao", "receita", s.prescriptionOnly);
    // titleText writes the default title when none was stored, so after the first save
    // hasStoredTitle is true on the next load.
    ini.writeString("caption", "titulo", s.titleText());
    ini.writeInteger("exportacao", "filial_id", s.branchId);
    ini.writeBool("exportacao", "delivery", s.delivery);
    ini.writeInteger("exportacao", "perfil", s.profileIndex);
    ini.writeBool("exportacao", "rede", s.network);
    ini.writeBool("exportacao", "vendas_concluidas", s.concludedOnly);
    // save throws std::runtime_error when the file cannot be written; the writes above then live
    // only in this discarded IniFile.
    ini.save();
    return sendToFebrafar;
}

FtpAccountSettings LoadFtpAccount(const std::string& appFolder) {
    IniFile ini(appFolder + kConfigImportIni);
    // Section CLOSE reaches the same keys as the lower-case close used elsewhere because section
    // names match without regard to case.
    return {ini.readString("CLOSE", "ftp_febrafar", ""), ini.readString("CLOSE", "ftp_usuario", ""),
            ini.readString("CLOSE", "ftp_senha", "")};
}

bool LayoutNeedsPrescription(const std::string& appFolder, const std::string& layoutName) {
    IniFile ini(appFolder + kConfigImportIni);
    bool value = ini.readBool("RECEITA", layoutName, false);
    // Writing the value back puts the key in the file, as 0 when it was missing, so it can be
    // edited by hand; this call therefore rewrites the file every time.
    ini.writeBool("RECEITA", layoutName, value);
    ini.save();
    return value;
}

bool SendDivergentRecords(const std::string& appFolder) {
    return IniFile(appFolder + kConfigImportIni).readBool("CLOSE", "enviar_reg_divergentes", true);
}

DateTime LoadLastSendDate(const std::string& appFolder, const DateTime& today) {
    return IniFile(appFolder + kConfigImportIni).readDate("close", "data_ult_envio", today);
}

void SaveLastSendDate(const std::string& appFolder, const DateTime& day) {
    IniFile ini(appFolder + kConfigImportIni);
    ini.writeDate("close", "data_ult_envio", day);
    ini.save();
}

void AccessConfigImport(const std::string& appFolder, const std::string& section, const std::string& key,
                        const std::string& value, std::string& output, bool write) {
    IniFile ini(appFolder + kConfigImportIni);
    // When writing, output is left untouched; when reading, the file is never saved.
    if (write) {
        ini.writeString(section, key, value);
        ini.save();
    } else {
        output = ini.readString(section, key, value);
    }
}

// Entry i here is entry i of ConfigDialogSettings::required, so reordering this array changes
// which stored key each checkbox reads and writes.
const std::array<RequiredFieldKey, 10>& RequiredFieldKeys() {
    static const std::array<RequiredFieldKey, 10> keys = {{
        {"desc_prod", "Descrição do Produto"},
        {"nom_medico", "Nome do Medico"},
        {"med_cep", "CEP Medico"},
        {"nom_fabr", "Nome do Fabricante"},
        {"med_bairro", "Bairro Medico"},
        {"med_fone", "Telefone Medico"},
        {"cgc", "CGC Fabricante"},
        {"med_endereco", "Endereço Medico"},
        {"med_uf", "UF Medico"},
        {"med_cidade", "Cidade Medico"},
    }};
    return keys;
}

ConfigDialogSettings LoadConfigDialogSettings(const std::string& appFolder, const std::string& layoutName) {
    ConfigDialogSettings s;
    IniFile required(appFolder + kRequiredFieldsIni);
    const auto& keys = RequiredFieldKeys();
    // Each layout has its own section in Obrigatorios.ini named after it; a layout without a
    // section reads every item as false.
    for (std::size_t i = 0; i < keys.size(); ++i) s.required[i] = required.readBool(layoutName, keys[i].key, false);
    IniFile ini(appFolder + kConfigImportIni);
    s.prescriptionOnly = ini.readBool("RECEITA", layoutName, false);
    s.sendToFebrafar = ini.readBool("close", "enviar_febrafar", false);
    s.ftpHost = ini.readString("close", "ftp_febrafar", "");
    s.ftpUser = ini.readString("close", "ftp_usuario", "");
    s.ftpPasswordEnciphered = ini.readString("close", "ftp_senha", "");
    s.newCloseUpLayout = ini.readBool("close", "novo_layout_closeup", false);
    s.sendDivergentRecords = ini.readBool("close", "enviar_reg_divergentes", true);
    s.autoStart = ini.readBool("exportacao", "IniciaAuto", true);
    s.formatImsCode = ini.readBool("ims", "formatar_codIms", false);
    return s;
}

void SaveConfigDialogSettings(const std::string& appFolder, const std::string& layoutName,
                              const ConfigDialogSettings& s) {
    // Obrigatorios.ini is saved before ConfigIMPORT.ini is opened; if that save throws, no
    // ConfigIMPORT.ini key is written.
    IniFile required(appFolder + kRequiredFieldsIni);
    const auto& keys = RequiredFieldKeys();
    for (std::size_t i = 0; i < keys.size(); ++i) required.writeBool(layoutName, keys[i].key, s.required[i]);
    required.save();
    IniFile ini(appFolder + kConfigImportIni);
    ini.writeBool("RECEITA", layoutName, s.prescriptionOnly);
    ini.writeBool("close", "enviar_febrafar", s.sendToFebrafar);
    ini.writeString("close", "ftp_febrafar", s.ftpHost);
    ini.writeString("close", "ftp_usuario", s.ftpUser);
    ini.writeString("close", "ftp_senha", s.ftpPasswordEnciphered);
    ini.writeBool("close", "novo_layout_closeup", s.newCloseUpLayout);
    ini.writeBool("close", "enviar_reg_divergentes", s.sendDivergentRecords);
    // prescriptionOnly goes both to RECEITA/<layout> and to exportacao/receita, keeping the main
    // window's flag in step with the dialog.
    ini.writeBool("exportacao", "receita", s.prescriptionOnly);
    ini.writeBool("exportacao", "IniciaAuto", s.autoStart);
    ini.writeBool("ims", "formatar_codIms", s.formatImsCode);
    ini.save();
}

bool WriteDefaultEmailSettings(const std::string& appFolder, const std::string& cipherKey,
                               const std::string& smtpPassword) {
    std::string path = appFolder + kEmailIni;
    std::error_code ec;
    // An existing file returns false at once, so its contents are never overwritten; when exists
    // itself fails it returns false and the defaults are written.
    if (std::filesystem::exists(FsPath(path), ec)) return false;
    IniFile ini(path);
    ini.writeString("email_envio", "smtp", TConstantesKelClass::SmtpHost());
    ini.writeString("email_envio", "email", TConstantesKelClass::CompanyEmail());
    // The password is stored enciphered with the "E" mode of CipherText and the given key, the
    // form readers decipher with "D".
    ini.writeString("email_envio", "senha", CipherText("E", smtpPassword, cipherKey));
    ini.writeInteger("email_envio", "porta", 587);
    ini.writeInteger("email_envio", "read_timeout", 0);
    ini.save();
    return true;
}

}  // namespace kel
