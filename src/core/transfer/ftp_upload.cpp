#include "transfer/ftp_upload.h"

#include <curl/curl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <mutex>
#include <string_view>

#include "base/cipher.h"
#include "data/data_module.h"
#include "base/encoding.h"
#include "platform/platform.h"
#include "base/text.h"
#include "run/user_interaction.h"
#include "db/connection.h"
#include "settings/settings_files.h"

namespace kel {
namespace {

using namespace literals;

constexpr unsigned kFtpPort = 21;

void EnsureCurlInitialised() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The "ftp://host:port/" part of the URL, or an error text. The settings
// dialog strips a typed "FTP://" when the field is left, but the file may
// have been edited by hand.
bool ServerUrl(const std::string& hostText, std::string& url, std::string& error) {
    std::string text = Trim(hostText);
    if (text.size() >= 6 && EqualsIgnoreCase(std::string_view(text).substr(0, 6), "ftp://")) text = Trim(text.substr(6));
    if (text.empty()) {
        error = "Servidor FTP não informado."_w;
        return false;
    }
    std::string host;
    unsigned port = kFtpPort;
    bool ok = db::SplitHostPort(text, kFtpPort, host, port) && !host.empty();
    // Anything that would turn the host into a path, a query or credentials
    // of the URL is refused instead of quietly changing the destination.
    for (unsigned char c : host)
        if (c <= ' ' || c == '/' || c == '\\' || c == '?' || c == '#' || c == '@' || c == 0x7F) ok = false;
    if (!ok) {
        error = "Endereço do Servidor FTP inválido: "_w + hostText;
        return false;
    }
    bool ipv6 = host.find(':') != std::string::npos;
    url = "ftp://" + (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port) + "/";
    return true;
}

// One libcurl transfer with what the window and the error box need around
// it: the transfer runs in slices of at most kBreathSlice, the window
// breathing between them (libcurl's progress callback comes only once a
// second while a server keeps quiet), and the server's refusal is kept to
// explain a failure better than curl's code does.
class FtpSession {
public:
    explicit FtpSession(UserInteraction& ui) : ui_(ui) {
        EnsureCurlInitialised();
        handle_ = curl_easy_init();
        multi_ = curl_multi_init();
        errorBuffer_[0] = '\0';
    }
    ~FtpSession() {
        // Cleanup sends QUIT on a connection still open; the callbacks may
        // still run, so this object has to be whole until then.
        if (handle_) curl_easy_cleanup(handle_);
        if (multi_) curl_multi_cleanup(multi_);
        if (postQuote_) curl_slist_free_all(postQuote_);
    }
    FtpSession(const FtpSession&) = delete;
    FtpSession& operator=(const FtpSession&) = delete;

    CURL* handle() const { return handle_; }

    // Common options: account, active mode, binary, breathing, error capture.
    void prepare(const std::string& url, const FtpAccount& account) {
        set(CURLOPT_URL, url.c_str());
#if LIBCURL_VERSION_NUM >= 0x075500
        set(CURLOPT_PROTOCOLS_STR, "ftp");
#else
        set(CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_FTP));
#endif
        set(CURLOPT_USERNAME, account.user.c_str());
        set(CURLOPT_PASSWORD, account.password.c_str());
        // Active mode on the address of the control connection; plain PORT
        // as the server has always seen from this program (EPRT only where
        // IPv6 needs it).
        set(CURLOPT_FTPPORT, "-");
        set(CURLOPT_FTP_USE_EPRT, 0L);
        set(CURLOPT_TRANSFERTEXT, 0L);
        set(CURLOPT_NOSIGNAL, 1L);
        // Left alone, libcurl waits 300 s for a server that does not answer
        // (and the hourly send with it); every wait has the one bound.
        const long wait = account.waitSeconds;
        set(CURLOPT_CONNECTTIMEOUT, wait);
        set(CURLOPT_SERVER_RESPONSE_TIMEOUT, wait);
        set(CURLOPT_ACCEPTTIMEOUT_MS, wait * 1000L);
        set(CURLOPT_LOW_SPEED_LIMIT, 1L);
        set(CURLOPT_LOW_SPEED_TIME, wait);
        set(CURLOPT_ERRORBUFFER, errorBuffer_);
        set(CURLOPT_NOPROGRESS, 0L);
        set(CURLOPT_XFERINFOFUNCTION, &FtpSession::onProgress);
        set(CURLOPT_XFERINFODATA, this);
        // The protocol exchange goes to onDebug only (never to a terminal or
        // a log): the server's replies are what makes an error readable.
        set(CURLOPT_VERBOSE, 1L);
        set(CURLOPT_DEBUGFUNCTION, &FtpSession::onDebug);
        set(CURLOPT_DEBUGDATA, this);
    }

    void addPostQuote(const std::string& command) { postQuote_ = curl_slist_append(postQuote_, command.c_str()); }
    void usePostQuote() { set(CURLOPT_POSTQUOTE, postQuote_); }

    template <typename T>
    void set(CURLoption option, T value) {
        if (!setupFailed_ && curl_easy_setopt(handle_, option, value) != CURLE_OK) setupFailed_ = true;
    }

    // Runs the transfer; an empty text on success, else the error's text.
    // An exception thrown by the window while it breathed is rethrown here.
    std::string perform() {
        if (!handle_ || !multi_ || setupFailed_) return "Não foi possível preparar a conexão FTP."_w;
        if (curl_multi_add_handle(multi_, handle_) != CURLM_OK) return "Não foi possível preparar a conexão FTP."_w;
        struct Detach {
            CURLM* multi;
            CURL* handle;
            ~Detach() { curl_multi_remove_handle(multi, handle); }
        } detach{multi_, handle_};
        // Only libcurl's word that the transfer ended can make it a success.
        CURLcode code = CURLE_FAILED_INIT;
        bool ended = false;
        while (!ended) {
            int running = 0;
            if (curl_multi_perform(multi_, &running) != CURLM_OK) break;
            if (uiError_) std::rethrow_exception(uiError_);
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
                if (message->msg == CURLMSG_DONE && message->easy_handle == handle_) {
                    code = message->data.result;
                    ended = true;
                }
            }
            if (ended || running == 0) break;
            if (curl_multi_poll(multi_, nullptr, 0, kBreathSlice, nullptr) != CURLM_OK) break;
            ui_.breathe();
        }
        if (code == CURLE_OK) return {};
        return errorText(code);
    }

private:
    std::string errorText(CURLcode code) const {
        std::string detail = errorBuffer_;
        // curl keeps only the first message of a transfer. Some are not
        // fatal (curl 7.88 reports a failed inet_ntop on every accepted
        // active-mode data connection, then goes on), so a message written
        // before the exchange carried on is not the cause.
        if (detail.empty() || detail == staleError_) detail = curl_easy_strerror(code);
        while (!detail.empty() && (detail.back() == '\n' || detail.back() == '\r')) detail.pop_back();
        if (!refusal_.empty()) detail += "\r\n" + refusal_;
        return detail;
    }

    static int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        auto* self = static_cast<FtpSession*>(user);
        try {
            self->ui_.breathe();
        } catch (...) {
            // Unwinding through libcurl's C frames is not an option; abort
            // the transfer and rethrow once perform has returned.
            self->uiError_ = std::current_exception();
            return 1;
        }
        return 0;
    }

    static int onDebug(CURL*, curl_infotype type, char* data, size_t size, void* user) {
        auto* self = static_cast<FtpSession*>(user);
        std::string_view text(data, size);
        if (type == CURLINFO_HEADER_OUT) {
            self->onCommand(text);
        } else if (type == CURLINFO_HEADER_IN) {
            while (!text.empty()) {
                auto end = text.find('\n');
                std::string_view line = text.substr(0, end);
                self->onReplyLine(line);
                if (end == std::string_view::npos) break;
                text.remove_prefix(end + 1);
            }
        } else if (type == CURLINFO_DATA_OUT || type == CURLINFO_DATA_IN) {
            self->exchangeGoesOn();
        }
        return 0;
    }

    void onCommand(std::string_view line) {
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
        std::string verb = UpperAscii(line.substr(0, line.find(' ')));
        if (verb == "QUIT") return;  // the farewell of a failed transfer as well
        exchangeGoesOn();
        // The password never leaves this function, not even in an error text.
        lastCommand_ = (verb == "USER" || verb == "PASS") ? std::string() : std::string(line);
    }

    void onReplyLine(std::string_view line) {
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
        // Only the last line of a reply ("NNN text") counts.
        if (line.size() < 4 || line[3] != ' ') return;
        for (int i = 0; i < 3; ++i)
            if (line[i] < '0' || line[i] > '9') return;
        if (line.substr(0, 3) == "221") return;  // answer to QUIT
        exchangeGoesOn();
        if (line[0] == '4' || line[0] == '5')
            refusal_ = lastCommand_.empty() ? std::string(line) : lastCommand_ + ": " + std::string(line);
        else
            refusal_.clear();  // a refusal that curl worked around (it went on)
    }

    void exchangeGoesOn() {
        if (staleError_.empty() && errorBuffer_[0] != '\0') staleError_ = errorBuffer_;
    }

    // Milliseconds libcurl may wait on the sockets before the window breathes.
    static constexpr int kBreathSlice = 10;

    UserInteraction& ui_;
    CURL* handle_ = nullptr;
    CURLM* multi_ = nullptr;
    curl_slist* postQuote_ = nullptr;
    bool setupFailed_ = false;
    char errorBuffer_[CURL_ERROR_SIZE];
    std::string staleError_;
    std::string lastCommand_;
    std::string refusal_;
    std::exception_ptr uiError_;
};

size_t ReadLocalFile(char* buffer, size_t size, size_t count, void* user) {
    auto* file = static_cast<std::FILE*>(user);
    size_t read = std::fread(buffer, size, count, file);
    if (read == 0 && std::ferror(file)) return CURL_READFUNC_ABORT;
    return read;
}

// Stores `localPath` as `uploadName` in the login directory, then renames it
// to `finalName`. An empty text when both were done.
std::string StoreAndRename(const FtpAccount& account, const std::string& localPath, const std::string& uploadName,
                           const std::string& finalName, UserInteraction& ui) {
    std::string baseUrl, error;
    if (!ServerUrl(account.host, baseUrl, error)) return error;

    const std::filesystem::path fsPath = FsPath(localPath);
    std::FILE* file = std::fopen(fsPath.c_str(), "rb");
    if (!file) {
        return "Não foi possível abrir o arquivo "_w + localPath + ": " + std::strerror(errno);
    }
    struct FileCloser {
        std::FILE* f;
        ~FileCloser() { std::fclose(f); }
    } closer{file};

    FtpSession session(ui);
    char* escaped = curl_easy_escape(session.handle(), uploadName.data(), static_cast<int>(uploadName.size()));
    if (!escaped) return "Não foi possível preparar a conexão FTP."_w;
    const std::string url = baseUrl + escaped;
    curl_free(escaped);

    session.prepare(url, account);
    session.set(CURLOPT_UPLOAD, 1L);
    session.set(CURLOPT_READFUNCTION, &ReadLocalFile);
    session.set(CURLOPT_READDATA, static_cast<void*>(file));
    std::error_code sizeError;
    auto size = std::filesystem::file_size(fsPath, sizeError);
    if (!sizeError) session.set(CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
    // The names go to the server as the Windows-1252 bytes they are.
    session.addPostQuote("RNFR " + uploadName);
    session.addPostQuote("RNTO " + finalName);
    session.usePostQuote();
    return session.perform();
}

}  // namespace

std::string TryFtpLogin(const FtpAccount& account, UserInteraction& ui) {
    std::string url, error;
    if (!ServerUrl(account.host, url, error)) return error;
    FtpSession session(ui);
    session.prepare(url, account);
    // The login directory itself, without a listing: connect, log in, quit.
    session.set(CURLOPT_NOBODY, 1L);
    return session.perform();
}

bool TEnviarFTP::SendFile(DataModule& dm, const std::string& /*noticeBody*/, const std::string& path) {
    const FtpAccountSettings stored = LoadFtpAccount(dm.appFolder());
    // Deciphered before any connection; an undecipherable password is the
    // caller's error to report.
    const FtpAccount account{stored.host, stored.user, CipherText("D", stored.passwordEnciphered, dm.cipherKey())};

    const auto slash = path.find_last_of('/');
    const std::string uploadName = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string finalName = ReplaceFirst(uploadName, ".kel", ".txt");

    const std::string error = StoreAndRename(account, path, uploadName, finalName, dm.ui);
    if (error.empty()) return true;
    ShowAlert(dm.ui, "Ocorreu um erro ao enviar arquivo de exportação de vendas ao Servidor FTP."_w + "\r\n" + error,
              AlertKind::Error, "Erro");
    return false;
}

void SendNotice(const std::string& /*subject*/, const std::string& /*path*/, const DateTime& /*when*/) {}

}  // namespace kel
