/*
 * Switches starting the program at login on and off through a desktop entry in the user's
 * autostart folder. EnableAutostart builds the entry from the executable path and an optional
 * --config-dir argument. It writes the entry to a .tmp file and renames that over the entry, so
 * the entry is replaced whole. DisableAutostart removes the entry and ignores any error.
 */
#include "platform/autostart.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "base/encoding.h"
#include "platform/platform.h"
#include "settings/settings_folder.h"

namespace kel {

using namespace literals;

namespace {

// Desktop entry Exec values quote arguments with double quotes and escape
// the characters that are special inside them.
std::string quoteExecArgument(const std::string& arg) {
    std::string out = "\"";
    for (char c : arg) {
        // Example: the argument a"b$ becomes "a\"b\$".
        if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

std::string AutostartEntryPath() {
    return UserConfigHome() + "autostart/IniciarExportFinanc.desktop";
}

void EnableAutostart(const std::string& configDirArgument) {
    namespace fs = std::filesystem;
    fs::path entry = FsPath(AutostartEntryPath());
    std::error_code ec;
    // A failure here is ignored; a folder that cannot be made shows up as the write failure below.
    fs::create_directories(entry.parent_path(), ec);
    // Paths are held as cp1252 and converted, because the entry is written as UTF-8.
    std::string exec = quoteExecArgument(cp1252ToUtf8(ExecutablePath()));
    if (!configDirArgument.empty()) exec += " --config-dir " + quoteExecArgument(cp1252ToUtf8(configDirArgument));
    std::string content = "[Desktop Entry]\nType=Application\nName=Geração de Arquivos\nExec=" + exec +
                          "\nX-GNOME-Autostart-enabled=true\nTerminal=false\n";
    fs::path tmp = entry;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << content;  // desktop entries are UTF-8
        out.close();
        if (!out) throw std::runtime_error("Não foi possível gravar "_w + utf8ToCp1252(entry.string()));
    }
    fs::rename(tmp, entry, ec);
    if (ec) {
        // On a failed rename the temporary file is removed, so no .tmp is left next to the entry.
        fs::remove(tmp, ec);
        throw std::runtime_error("Não foi possível gravar "_w + utf8ToCp1252(entry.string()));
    }
}

void DisableAutostart() {
    std::error_code ec;
    std::filesystem::remove(FsPath(AutostartEntryPath()), ec);
}

}  // namespace kel
