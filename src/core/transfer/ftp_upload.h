#pragma once
// The FTP transfer of Close-Up files to FEBRAFAR: store under the ".kel"
// name, then rename to ".txt"; active mode, binary. The host may carry
// ":port" (21 by default).

#include <string>

#include "base/date_time.h"

namespace kel {

class DataModule;
class UserInteraction;

// How long a transfer waits on the server at any one step (connecting and
// logging in, each reply, the data connection, a stalled upload) before it
// gives up with the usual error.
inline constexpr long kFtpWaitSeconds = 30;

struct FtpAccount {
    std::string host;      // "ftp.exemplo.com.br" or "host:2121"
    std::string user;
    std::string password;  // in the clear, only in memory
    long waitSeconds = kFtpWaitSeconds;
};

// Connects, logs in and quits (the settings dialog's test). Returns an empty
// text on success, the error's text otherwise. The window keeps breathing
// through `ui` while it waits.
std::string TryFtpLogin(const FtpAccount& account, UserInteraction& ui);

class TEnviarFTP {
public:
    // Reads the account from section CLOSE of ConfigIMPORT.ini in AppFolder
    // (the password deciphered; an undecipherable one throws
    // ConversionError before any connection), stores the file under its
    // name and renames it (first ".kel" -> ".txt"). On failure shows
    // "Ocorreu um erro ao enviar arquivo de exportação de vendas ao
    // Servidor FTP." and the error, and returns false.
    static bool SendFile(DataModule& dm, const std::string& noticeBody, const std::string& path);
};

// Accepts a send notice and delivers nothing.
void SendNotice(const std::string& subject, const std::string& path, const DateTime& when);

}  // namespace kel
