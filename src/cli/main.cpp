// Placeholder until the command-line front end lands: only what the demo
// script needs (enciphering a password) and the version.
#include <iostream>
#include <string>

#include "app/cipher.h"
#include "app/encoding.h"
#include "app/platform.h"
#include "settings/settings_files.h"

int main(int argc, char** argv) {
    std::string cmd = argc > 1 ? argv[1] : "";
    if (cmd == "--version") {
        std::cout << kel::ProgramVersion() << "\n";
        return 0;
    }
    if (cmd == "encipher") {
        std::string line;
        std::getline(std::cin, line);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto sys = kel::LoadSystemSettings(kel::ExecutableFolder());
        std::cout << kel::CipherText("E", kel::utf8ToCp1252(line), sys.cipherKey) << "\n";
        return 0;
    }
    std::cerr << "uso: geracao-arquivos-cli encipher | --version\n";
    return 2;
}
