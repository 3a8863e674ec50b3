/*
 * Resolves an external program to an executable path and starts it so that it outlives this
 * process. FindProgram takes the environment override or the given name, checks a name with a
 * slash directly and otherwise walks PATH; StartDetached then runs the resolved program.
 * StartDetached builds the argument vector and opens /dev/null before forking twice, then waits
 * only for the short-lived middle child.
 */
#include "platform/external_program.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "base/encoding.h"
#include "platform/platform.h"

namespace kel {

namespace {

// A candidate counts only when it may be executed and is a regular file, so an executable folder
// on PATH is passed over; an error from is_regular_file just gives false.
bool isExecutableFile(const std::string& path) {
    std::error_code ec;
    return !path.empty() && access(path.c_str(), X_OK) == 0 && std::filesystem::is_regular_file(path, ec);
}

}  // namespace

std::string FindProgram(const std::string& name, const char* overrideVariable) {
    std::string wanted = name;
    if (overrideVariable) {
        if (const char* value = std::getenv(overrideVariable); value && *value) wanted = value;
    }
    if (wanted.empty()) return {};
    if (wanted.find('/') != std::string::npos) return isExecutableFile(wanted) ? wanted : std::string{};
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    // Letting start reach size() makes a trailing colon yield a final empty entry, and the loop
    // stops once start passes size(); e.g. "/usr/bin::" tries /usr/bin, then "." twice.
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        if (dir.empty()) dir = ".";
        std::string candidate = dir + (dir.back() == '/' ? "" : "/") + wanted;
        if (isExecutableFile(candidate)) return candidate;
        start = end + 1;
    }
    return {};
}

void StartDetached(const std::string& program, const std::vector<std::string>& arguments) {
    // Everything the children need is prepared before fork: in between only
    // async-signal-safe calls are allowed (the window has other threads).
    std::vector<std::string> texts;
    texts.push_back(program);
    for (const auto& a : arguments) texts.push_back(FsPath(a).string());
    std::vector<char*> argv;
    for (auto& t : texts) argv.push_back(t.data());
    argv.push_back(nullptr);
    // O_CLOEXEC keeps this descriptor out of the program, while the copies dup2 makes on 0, 1 and
    // 2 lose that flag, so the streams stay redirected after execv.
    const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (devNull < 0) throw std::runtime_error(std::string("/dev/null: ") + std::strerror(errno));

    // Two forks: the middle child ends at once and is reaped here, so the
    // program belongs to init and never lingers as a zombie of this process.
    const pid_t middle = fork();
    if (middle < 0) {
        const int error = errno;
        close(devNull);
        throw std::runtime_error(program + ": " + std::strerror(error));
    }
    if (middle == 0) {
        setsid();
        const pid_t child = fork();
        if (child == 0) {
            dup2(devNull, STDIN_FILENO);
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
            execv(argv[0], argv.data());
            _exit(127);
        }
        // Only a failed second fork reaches the parent, as status 1; a failing execv ends the
        // grandchild with 127, which is not seen here.
        _exit(child < 0 ? 1 : 0);
    }
    close(devNull);
    int status = 0;
    while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(program + ": the program could not be started");
}

}  // namespace kel
