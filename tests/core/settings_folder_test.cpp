// Which folder holds the settings: the one rule the window and the command
// line share.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "base/encoding.h"
#include "settings/settings_folder.h"
#include "temp_dir.h"

using namespace kel;
namespace fs = std::filesystem;

namespace {

// Sets (or, with nullopt, removes) an environment variable for one scope.
class ScopedEnv {
public:
    // Reads the old value before touching the variable, so the destructor can restore it. A
    // variable that was set, even to an empty string, is put back, and one that was absent is
    // removed again.
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        // Undoes the constructor: the saved value if there was one, otherwise the variable is
        // unset. Nested scopes therefore unwind to the outer value.
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    // Holds the caller's pointer, not a copy, so the name must outlive this object; every use here
    // passes a string literal.
    const char* name_;
    std::optional<std::string> old_;
};

// Keeps only the permission bits and drops the file type, so the result compares directly with
// values such as fs::perms::owner_all.
fs::perms modeOf(const std::string& path) { return fs::status(path).permissions() & fs::perms::mask; }

TEST(SettingsFolder, ArgumentThenExecutableFolderWithItsIniThenUserFolder) {
    test::TempDir dir;
    const std::string portable = dir.path() + "portable/";
    const std::string installed = dir.path() + "usr/bin/";
    const std::string folderNamedLikeTheIni = dir.path() + "odd/";
    fs::create_directories(portable);
    fs::create_directories(installed);
    // A directory, not a file, carries the settings file's name here. The executable-folder rule
    // has to tell a regular file from any other entry.
    fs::create_directories(folderNamedLikeTheIni + "sistema_kel.ini");
    test::WriteFileBytes(portable + "sistema_kel.ini", "[ip]\r\n");
    // Points the user folder into the temporary directory so its expected path is known; nothing
    // in this test creates it.
    ScopedEnv xdg("XDG_CONFIG_HOME", dir.path() + "xdg");
    const std::string user = dir.path() + "xdg/geracao-arquivos/";

    struct Case {
        const char* what;
        std::string argument, executableFolder, folder;
        SettingsFolderSource source;
    };
    // Each expected folder ends in exactly one /, whether or not the argument or executable folder
    // had one. The source says which rule chose it.
    const Case cases[] = {
        {"the argument wins over a portable copy", dir.path() + "given", portable, dir.path() + "given/",
         SettingsFolderSource::Argument},
        {"an argument ending in / keeps one", dir.path() + "given/", installed, dir.path() + "given/",
         SettingsFolderSource::Argument},
        {"a portable copy keeps its settings", "", portable, portable, SettingsFolderSource::ExecutableFolder},
        {"the executable's folder without a trailing /", "", dir.path() + "portable", portable,
         SettingsFolderSource::ExecutableFolder},
        {"an installed program uses the user's folder", "", installed, user, SettingsFolderSource::UserFolder},
        {"a folder named sistema_kel.ini is no settings file", "", folderNamedLikeTheIni, user,
         SettingsFolderSource::UserFolder},
        {"an unknown executable folder", "", "", user, SettingsFolderSource::UserFolder},
    };
    for (const auto& c : cases) {
        SettingsFolder f = LocateSettingsFolder(c.argument, c.executableFolder);
        EXPECT_EQ(f.path, c.folder) << c.what;
        EXPECT_EQ(f.source, c.source) << c.what;
    }
    // Locating alone must leave the disk as it was; creating folders is left to
    // PrepareSettingsFolder, tested below.
    EXPECT_FALSE(fs::exists(dir.path() + "xdg")) << "looking the folder up created it";

    // A relative argument is taken from the current folder.
    const fs::path before = fs::current_path();
    // The working folder changes for this one call and is put back before the check, so later
    // tests run from where they started. "conf" then resolves to the temporary directory plus
    // conf/.
    fs::current_path(dir.path());
    SettingsFolder relative = LocateSettingsFolder("conf", installed);
    fs::current_path(before);
    EXPECT_EQ(relative.path, dir.path() + "conf/");
}

TEST(SettingsFolder, UserFolderFollowsXdgConfigHomeWhenItIsAbsolute) {
    test::TempDir dir;
    // HOME is set so the fallback, HOME plus .config/geracao-arquivos/, is predictable when
    // XDG_CONFIG_HOME is unset, empty or relative.
    ScopedEnv home("HOME", dir.path() + "home");
    const std::string fallback = dir.path() + "home/.config/geracao-arquivos/";
    struct Case {
        std::optional<std::string> xdg;
        std::string folder;
    };
    const Case cases[] = {
        {dir.path() + "cfg", dir.path() + "cfg/geracao-arquivos/"},
        {dir.path() + "cfg/", dir.path() + "cfg/geracao-arquivos/"},
        {std::nullopt, fallback},
        {"", fallback},
        {"relative/cfg", fallback},  // relative values are ignored, as the XDG rules say
    };
    for (const auto& c : cases) {
        ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
        EXPECT_EQ(UserSettingsFolder(), c.folder) << c.xdg.value_or("(unset)");
        // With no argument and no executable folder, LocateSettingsFolder must agree with
        // UserSettingsFolder in every case.
        EXPECT_EQ(LocateSettingsFolder("", "").path, c.folder) << c.xdg.value_or("(unset)");
    }
}

TEST(SettingsFolder, FirstStartCreatesOnlyTheUserFolderAndForItsOwnerOnly) {
    test::TempDir dir;
    const std::string installed = dir.path() + "bin/";
    fs::create_directories(installed);

    // Neither the configuration home nor the program's folder exists yet.
    {
        // Both levels above geracao-arquivos are missing, one with a space in its name, so
        // PrepareSettingsFolder has to create three folders.
        ScopedEnv xdg("XDG_CONFIG_HOME", dir.path() + "new home/.config");
        SettingsFolder f = PrepareSettingsFolder("", installed);
        EXPECT_EQ(f.source, SettingsFolderSource::UserFolder);
        ASSERT_TRUE(fs::is_directory(dir.path() + "new home/.config/geracao-arquivos"));
        // Every folder it had to make, parents included, must end up with mode 0700 (owner_all).
        for (const char* made : {"new home", "new home/.config", "new home/.config/geracao-arquivos"})
            EXPECT_EQ(modeOf(dir.path() + made), fs::perms::owner_all) << made;
        // A second start changes nothing.
        EXPECT_EQ(PrepareSettingsFolder("", installed).path, f.path);
    }
    // An existing configuration home keeps its own mode.
    {
        // A home that already exists, with mode 0755: only the new geracao-arquivos inside it
        // should be 0700.
        fs::create_directories(dir.path() + "shared");
        fs::permissions(dir.path() + "shared", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                                   fs::perms::others_read | fs::perms::others_exec);
        ScopedEnv xdg("XDG_CONFIG_HOME", dir.path() + "shared");
        PrepareSettingsFolder("", installed);
        EXPECT_EQ(modeOf(dir.path() + "shared") & fs::perms::others_read, fs::perms::others_read);
        EXPECT_EQ(modeOf(dir.path() + "shared/geracao-arquivos"), fs::perms::owner_all);
    }
    // A folder given on the command line or a portable copy: nothing is made.
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", dir.path() + "unused");
        // An argument wins, so no folder is prepared. The ini then written into the executable
        // folder makes it a portable copy, which also wins over the user folder.
        PrepareSettingsFolder(dir.path() + "given", installed);
        test::WriteFileBytes(installed + "sistema_kel.ini", "");
        PrepareSettingsFolder("", installed);
        EXPECT_FALSE(fs::exists(dir.path() + "given"));
        EXPECT_FALSE(fs::exists(dir.path() + "unused"));
    }
}

TEST(SettingsFolder, AccentedFolderNamesAreFoundAndMade) {
    test::TempDir dir;
    // Paths inside the program are Windows-1252 text; on disk they are UTF-8.
    const std::string portableUtf8 = dir.path() + "Farmácia São João/";
    fs::create_directories(portableUtf8);
    test::WriteFileBytes(portableUtf8 + "sistema_kel.ini", "");
    // The executable folder is passed in Windows-1252 form while the settings file was made under
    // the UTF-8 name. Finding it means the lookup converts before checking the disk.
    EXPECT_EQ(LocateSettingsFolder("", utf8ToCp1252(portableUtf8)).source, SettingsFolderSource::ExecutableFolder);

    ScopedEnv xdg("XDG_CONFIG_HOME", dir.path() + "Configurações");
    // dir holds no sistema_kel.ini, so the user folder under the accented XDG_CONFIG_HOME is
    // chosen and created. The path comes back in Windows-1252 form.
    SettingsFolder f = PrepareSettingsFolder("", dir.path());
    EXPECT_EQ(f.path, utf8ToCp1252(dir.path() + "Configurações/geracao-arquivos/"));
    EXPECT_TRUE(fs::is_directory(dir.path() + "Configurações/geracao-arquivos"));
    // The argument is given in the same form as the on-disk names, yet the result is compared with
    // its Windows-1252 conversion.
    EXPECT_EQ(LocateSettingsFolder(dir.path() + "Configurações", "").path,
              utf8ToCp1252(dir.path() + "Configurações/"));
}

}  // namespace
