/*
 * Tests IniFile, which matches section and key names without regard to case, trims values and
 * returns the caller's default for anything missing or unparseable. Writes are held until save,
 * which keeps the other keys and the stored spelling of names and is the point where a missing
 * folder fails. Each test builds its files in a TempDir and opens them by path.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "base/encoding.h"
#include "settings/ini_file.h"
#include "temp_dir.h"

using namespace kel;
using namespace kel::literals;
using kel::test::TempDir;

TEST(IniFile, NamesMatchWithoutCaseAndValuesAreTrimmed) {
    TempDir dir;
    // [CLOSE] appears twice under different case, and keys from both parts are read as one
    // section.
    dir.write("a.ini", "[CLOSE]\r\n  SIGLA =  SP  \r\nCodigo=12\r\n[close]\r\nenviar_febrafar=1\r\n");
    IniFile ini(dir.file("a.ini"));
    EXPECT_EQ(ini.readString("close", "sigla", "x"), "SP");
    EXPECT_EQ(ini.readInteger("Close", "CODIGO", 0), 12);
    EXPECT_TRUE(ini.readBool("CLOSE", "Enviar_Febrafar", false));
}

TEST(IniFile, BadOrMissingValuesReadAsTheirDefaults) {
    TempDir dir;
    // '12abc' is not an integer and 31/02 is no date, so both read as the default; '5/3/2024' and
    // '05/03/24' both read as 5 March 2024.
    dir.write("a.ini", "[s]\r\nnum=12abc\r\nflag=sim\r\nflag2=2\r\nflag0=0\r\nd1=31/02/2024\r\nd2=ontem\r\nd3=5/3/2024\r\n"
                       "d4=05/03/24\r\nempty=\r\n");
    IniFile ini(dir.file("a.ini"));
    EXPECT_EQ(ini.readInteger("s", "num", 7), 7);
    EXPECT_EQ(ini.readInteger("s", "missing", 7), 7);
    EXPECT_EQ(ini.readInteger("nosection", "num", 7), 7);
    EXPECT_TRUE(ini.readBool("s", "flag", true));   // not a number: default
    EXPECT_FALSE(ini.readBool("s", "flag", false));
    EXPECT_TRUE(ini.readBool("s", "flag2", false));  // any number but 0
    EXPECT_FALSE(ini.readBool("s", "flag0", true));
    const DateTime def = DateTime::fromDate(2000, 1, 1);
    EXPECT_EQ(ini.readDate("s", "d1", def), def);
    EXPECT_EQ(ini.readDate("s", "d2", def), def);
    EXPECT_EQ(ini.readDate("s", "d3", def), DateTime::fromDate(2024, 3, 5));
    EXPECT_EQ(ini.readDate("s", "d4", def), DateTime::fromDate(2024, 3, 5));
    EXPECT_EQ(ini.readString("s", "empty", "def"), "");  // present but empty is not missing
    EXPECT_TRUE(ini.hasKey("S", "EMPTY"));
}

TEST(IniFile, MissingOrGarbageFileReadsAsEmpty) {
    TempDir dir;
    EXPECT_EQ(IniFile(dir.file("none.ini")).readString("a", "b", "def"), "def");
    // Passing the length 20 keeps the leading NUL byte, which the C-string constructor would stop
    // at.
    dir.write("garbage.ini", std::string("\x00\x01\xFF\xFEgarbage ] = [ \n==\n", 20));
    EXPECT_EQ(IniFile(dir.file("garbage.ini")).readInteger("a", "b", 3), 3);
}

TEST(IniFile, WritingKeepsOtherKeysAndBytes) {
    TempDir dir;
    // A key is found without regard to case but written back under its stored spelling, with no
    // spaces around '='. Booleans are written as '1' and dates as DD/MM/YYYY.
    dir.write("a.ini", "[outra]\r\nchave=Conceição\r\n[close]\r\nsigla=SP\r\nmanter=1\r\n"_w);
    {
        IniFile ini(dir.file("a.ini"));
        ini.writeString("CLOSE", "Sigla", "RJ");
        ini.writeBool("close", "novo", true);
        ini.writeDate("close", "data_ult_envio", DateTime::fromDate(2024, 3, 5));
        ini.writeInteger("nova", "n", -3);
        ini.save();
    }
    IniFile again(dir.file("a.ini"));
    EXPECT_EQ(again.readString("outra", "chave", ""), "Conceição"_w);
    EXPECT_EQ(again.readString("close", "sigla", ""), "RJ");
    EXPECT_EQ(again.readString("close", "manter", ""), "1");
    EXPECT_EQ(again.readString("close", "novo", ""), "1");
    EXPECT_EQ(again.readString("close", "data_ult_envio", ""), "05/03/2024");
    EXPECT_EQ(again.readInteger("nova", "n", 0), -3);
    std::string bytes = dir.read("a.ini");
    EXPECT_NE(bytes.find("sigla=RJ\r\n"), std::string::npos) << bytes;  // key keeps its stored case
    EXPECT_EQ(bytes.find(" = "), std::string::npos);
}

TEST(IniFile, SaveLeavesNoTemporaryFileAndFailsClearly) {
    TempDir dir;
    IniFile ini(dir.file("a.ini"));
    ini.writeString("a", "b", "c");
    ini.save();
    int files = 0;
    // Counting every entry shows that save left only a.ini, with no temporary file beside it.
    for (auto& e : std::filesystem::directory_iterator(dir.path())) (void)e, ++files;
    EXPECT_EQ(files, 1);

    IniFile nowhere(dir.file("missing-folder/a.ini"));
    nowhere.writeString("a", "b", "c");
    // Writing into a folder that doesn't exist succeeds; only save throws.
    EXPECT_THROW(nowhere.save(), std::runtime_error);
}
