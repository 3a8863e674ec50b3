/*
 * Tests for the functions that load and save the program's INI settings files. Each test gets its
 * own TempDir, so every file starts missing unless the test writes it. The tests check three
 * things: the defaults used when keys are absent, that section and key names are matched without
 * regard to case, and that values saved with CRLF line endings read back the same.
 */
#include <gtest/gtest.h>

#include "base/cipher.h"
#include "base/encoding.h"
#include "base/maker.h"
#include "settings/settings_files.h"
#include "temp_dir.h"

using namespace kel;
using namespace kel::literals;
using kel::test::TempDir;

TEST(SystemSettings, DefaultsWithoutAFile) {
    TempDir dir;
    // No sistema_kel.ini exists here, so every field below comes from a built-in default.
    SystemSettings s = LoadSystemSettings(dir.path());
    EXPECT_EQ(s.database, "gerente");
    EXPECT_EQ(s.host, "");
    EXPECT_EQ(s.passwordEnciphered, builtin::kDatabasePasswordEnciphered);
    EXPECT_EQ(s.codFisica, 0);
    EXPECT_EQ(s.codLogica, 0);
    EXPECT_EQ(s.cipherKey, "KEL");
}

TEST(SystemSettings, ReadsEveryKeyAndTheInstallationOverrides) {
    TempDir dir;
    // Section and key case is mixed on purpose ([filialmatriz], CodLogica), so the reader must
    // match names without regard to case.
    dir.write("sistema_kel.ini", "[IP]\r\nDatabase=loja\r\nlocal=10.0.0.5:3307\r\nsenha=00AA\r\n"
                                 "[filialmatriz]\r\ncodfisica=3\r\nCodLogica=x\r\n[kel]\r\nchave=XYZ\r\n");
    SystemSettings s = LoadSystemSettings(dir.path());
    EXPECT_EQ(s.database, "loja");
    EXPECT_EQ(s.host, "10.0.0.5:3307");
    EXPECT_EQ(s.passwordEnciphered, "00AA");
    EXPECT_EQ(s.codFisica, 3);
    // CodLogica=x is not a number, so it falls back to 0 rather than failing the load.
    EXPECT_EQ(s.codLogica, 0);
    EXPECT_EQ(s.cipherKey, "XYZ");
}

TEST(MainWindowSettings, DefaultsOfAnEmptyFile) {
    TempDir dir;
    // The 7 passed in becomes imsBranch when the file has no value of its own.
    MainWindowSettings s = LoadMainWindowSettings(dir.path(), 7);
    EXPECT_EQ(s.destination, dir.path());
    EXPECT_EQ(s.layoutIndex, 0);
    EXPECT_TRUE(s.autoStart);
    EXPECT_EQ(s.imsBranch, 7);
    EXPECT_EQ(s.tivitCnpj, TConstantesKelClass::CompanyCnpj());
    // The stored title is in cp1252 bytes, so it is converted before being compared with the UTF-8
    // literal.
    EXPECT_EQ(cp1252ToUtf8(s.titleText()), "Exportação Financeira");
    EXPECT_EQ(s.trayHint(), "KEL SISTEMAS");
}

TEST(MainWindowSettings, SaveWritesFlagsAsDigitsAndReturnsTheStoredFebrafarFlag) {
    TempDir dir;
    // The file is seeded with enviar_febrafar=1 so the save's return value can be told apart from
    // the in-memory false set below.
    dir.write("ConfigIMPORT.ini", "[CLOSE]\r\nenviar_febrafar=1\r\nftp_senha=ABCD\r\n");
    MainWindowSettings s = LoadMainWindowSettings(dir.path(), 0);
    s.sendToFebrafar = false;  // the window's copy is stale; the file wins
    s.prescriptionOnly = true;
    s.layoutIndex = 3;
    s.closeUpSigla = "SP";
    s.branchId = 12;
    // The save returns true because it reports the febrafar flag read from the file, not
    // s.sendToFebrafar.
    EXPECT_TRUE(SaveMainWindowSettings(dir.path(), s));
    std::string bytes = dir.read("ConfigIMPORT.ini");
    EXPECT_NE(bytes.find("receita=1\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("default=3\r\n"), std::string::npos);
    // A key with an empty value is still written, as "arquivo=" with nothing after it.
    EXPECT_NE(bytes.find("arquivo=\r\n"), std::string::npos);
    // Keys the struct does not change, such as ftp_senha, stay in the file after the save.
    EXPECT_NE(bytes.find("ftp_senha=ABCD"), std::string::npos);
    EXPECT_NE(bytes.find("titulo=Exporta"), std::string::npos);
    MainWindowSettings again = LoadMainWindowSettings(dir.path(), 0);
    EXPECT_EQ(again.closeUpSigla, "SP");
    EXPECT_EQ(again.branchId, 12);
    // The save wrote a titulo key, so the reload sees a stored title.
    EXPECT_TRUE(again.hasStoredTitle);
}

TEST(ConfigDialogSettings, DefaultsAndRoundTripPerLayout) {
    TempDir dir;
    ConfigDialogSettings s = LoadConfigDialogSettings(dir.path(), "TIVIT");
    EXPECT_TRUE(s.sendDivergentRecords);
    EXPECT_TRUE(s.autoStart);
    // With no Obrigatorios.ini, every required flag defaults to false.
    for (bool b : s.required) EXPECT_FALSE(b);
    s.required[0] = true;
    s.required[9] = true;
    s.prescriptionOnly = true;
    s.ftpPasswordEnciphered = CipherText("E", "", "KEL");
    SaveConfigDialogSettings(dir.path(), "TIVIT", s);
    std::string required = dir.read("Obrigatorios.ini");
    // Flags are written under a section named after the layout, as 1 or 0, in index order starting
    // with desc_prod.
    EXPECT_NE(required.find("[TIVIT]\r\ndesc_prod=1\r\nnom_medico=0"), std::string::npos) << required;
    ConfigDialogSettings again = LoadConfigDialogSettings(dir.path(), "TIVIT");
    EXPECT_TRUE(again.required[0]);
    EXPECT_TRUE(again.required[9]);
    EXPECT_TRUE(again.prescriptionOnly);
    // The enciphered FTP password is stored as its cipher text, so it reloads with the same length
    // of 2.
    EXPECT_EQ(again.ftpPasswordEnciphered.size(), 2u);
    // prescriptionOnly is stored per layout, so the IMS layout still reads false.
    EXPECT_FALSE(LoadConfigDialogSettings(dir.path(), "IMS").prescriptionOnly);
}

TEST(LayoutNeedsPrescription, ReadsAndWritesBackTheFlag) {
    TempDir dir;
    EXPECT_FALSE(LayoutNeedsPrescription(dir.path(), "INESTRA"));
    // Reading a flag that is missing also writes it back to the file as 0 under [RECEITA].
    EXPECT_NE(dir.read("ConfigIMPORT.ini").find("[RECEITA]\r\nINESTRA=0"), std::string::npos);
    dir.write("ConfigIMPORT.ini", "[receita]\r\ninestra=1\r\n");
    EXPECT_TRUE(LayoutNeedsPrescription(dir.path(), "INESTRA"));
}

TEST(LastSendDate, TodayWhenMissingOrInvalid) {
    TempDir dir;
    const DateTime today = DateTime::fromDate(2024, 5, 2);
    EXPECT_EQ(LoadLastSendDate(dir.path(), today), today);
    // Day 32 is not a valid date, so the load returns the supplied today.
    dir.write("ConfigIMPORT.ini", "[close]\r\ndata_ult_envio=32/01/2024\r\n");
    EXPECT_EQ(LoadLastSendDate(dir.path(), today), today);
    SaveLastSendDate(dir.path(), DateTime::fromDate(2024, 1, 8));
    EXPECT_EQ(LoadLastSendDate(dir.path(), today), DateTime::fromDate(2024, 1, 8));
}

TEST(EmailSettings, WrittenOnceWithTheDefaults) {
    TempDir dir;
    EXPECT_TRUE(WriteDefaultEmailSettings(dir.path(), "KEL", "segredo"));
    std::string first = dir.read("email_envio.ini");
    EXPECT_NE(first.find("[email_envio]\r\nsmtp=" + TConstantesKelClass::SmtpHost()), std::string::npos);
    EXPECT_NE(first.find("porta=587\r\nread_timeout=0"), std::string::npos);
    IniFile ini(dir.file("email_envio.ini"));
    EXPECT_EQ(CipherText("D", ini.readString("email_envio", "senha", ""), "KEL"), "segredo");
    // When email_envio.ini already exists, the call returns false and leaves the file byte for
    // byte unchanged.
    EXPECT_FALSE(WriteDefaultEmailSettings(dir.path(), "KEL", "outra"));
    EXPECT_EQ(dir.read("email_envio.ini"), first);
}

TEST(AccessConfigImport, ReadsWithDefaultAndWrites) {
    TempDir dir;
    std::string out;
    // With the write flag false the call only reads, and fills out with the default when the key
    // is missing.
    AccessConfigImport(dir.path(), "tivit", "file", "tivit.txt", out, false);
    EXPECT_EQ(out, "tivit.txt");
    AccessConfigImport(dir.path(), "tivit", "file", "outro.txt", out, true);
    // The stored value is found through differently cased names, so it replaces the default.
    AccessConfigImport(dir.path(), "TIVIT", "FILE", "tivit.txt", out, false);
    EXPECT_EQ(out, "outro.txt");
}
