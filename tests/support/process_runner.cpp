/*
 * Starts a program with fork and execv, either with its standard streams on files in a scratch
 * folder or on a pseudo-terminal, then waits for it and returns its exit status and collected
 * output. args[0] must be the program's path, since execv does no PATH search. The environment
 * pairs are set only in the child after fork, so the test process keeps its own environment.
 */
#include "process_runner.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "temp_dir.h"

namespace kel::test {

ProcessResult RunProcess(const std::vector<std::string>& args, const std::string& input,
                         const std::vector<std::pair<std::string, std::string>>& environment) {
    TempDir io;
    // The input goes through a file, so the parent never has to feed a pipe; an empty input gives
    // an empty file and the child sees end of input at once.
    WriteFileBytes(io.file("in"), input);
    pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        int in = ::open(io.file("in").c_str(), O_RDONLY);
        int out = ::open(io.file("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = ::open(io.file("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        // Set after the streams are redirected and before execv, so the new program starts with
        // them.
        for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        // Reached only when execv fails; the message lands in err and 127 becomes exitCode.
        std::perror("execv");
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ProcessResult r;
    // A child ended by a signal has no exit status and reports -1.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Read only after waitpid, when the child has finished writing both files.
    r.out = ReadFileBytes(io.file("out"));
    r.err = ReadFileBytes(io.file("err"));
    return r;
}

ProcessResult RunProcessOnTerminal(const std::vector<std::string>& args,
                                   const std::vector<std::pair<std::string, std::string>>& environment) {
    int terminal = -1;
    winsize size{};
    // A fixed 40 by 160 window, so programs that lay out by terminal size draw the same in every
    // run.
    size.ws_row = 40;
    size.ws_col = 160;
    pid_t pid = ::forkpty(&terminal, nullptr, nullptr, &size);
    if (pid < 0) throw std::runtime_error("forkpty failed");
    if (pid == 0) {
        for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        std::perror("execv");
        ::_exit(127);
    }
    ProcessResult r;
    // Read as it comes, or the child blocks on a full terminal; the read
    // fails (EIO) once the child has closed its side.
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(terminal, buffer, sizeof buffer);
        if (n > 0) r.out.append(buffer, static_cast<std::size_t>(n));
        else if (n < 0 && errno == EINTR) continue;
        else break;
    }
    ::close(terminal);
    // Waited for only after the terminal is drained and closed.
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

}  // namespace kel::test
