/*
 * Tests the desktop autostart entry written under XDG_CONFIG_HOME, the build version text read
 * from the executable, and the helper that ends folder paths in a slash.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/autostart.h"
#include "platform/platform.h"
#include "temp_dir.h"

using namespace kel;

TEST(Autostart, EntryPointsAtTheProgramAndIsRemoved) {
    test::TempDir dir;
    // Pointing the config home at the temporary folder keeps the entry out of the user's real
    // autostart folder. The folder path is joined without a separator, so it already ends in a
    // slash.
    setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    const std::string entry = dir.path() + "autostart/IniciarExportFinanc.desktop";
    EXPECT_EQ(AutostartEntryPath(), entry);

    EnableAutostart("/opt/kel/config dir");
    std::string text = test::ReadFileBytes(entry);
    // Both the program and the config folder are quoted, which the space in the folder name needs.
    EXPECT_NE(text.find("Exec=\"" + ExecutablePath() + "\" --config-dir \"/opt/kel/config dir\""), std::string::npos)
        << text;
    EXPECT_NE(text.find("Type=Application"), std::string::npos);

    DisableAutostart();
    EXPECT_FALSE(std::filesystem::exists(entry));
    DisableAutostart();  // nothing there: no error
}

TEST(Autostart, UnwritableFolderIsAnError) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.path() + "autostart");
    std::filesystem::permissions(dir.path() + "autostart", std::filesystem::perms::owner_read |
                                                               std::filesystem::perms::owner_exec);
    setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    // Root ignores permission bits, so the write would succeed and the expected throw could not
    // happen.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
    EXPECT_THROW(EnableAutostart(), std::runtime_error);
}

TEST(ProgramVersion, FourNumbersFromTheBuild) {
    std::string v = FileVersionText();
    EXPECT_EQ(std::count(v.begin(), v.end(), '.'), 3) << v;
    EXPECT_EQ(v, ProgramVersion());
    // A file with no version data gives empty text.
    EXPECT_EQ(FileVersionText("/etc/hostname"), "");
}

TEST(Folders, TrailingSlash) {
    EXPECT_EQ(WithTrailingSlash("/a"), "/a/");
    EXPECT_EQ(WithTrailingSlash("/a/"), "/a/");
    EXPECT_EQ(ExecutableFolder().back(), '/');
}
