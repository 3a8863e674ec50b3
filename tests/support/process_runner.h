#pragma once
// Runs a program as a child process with its own environment additions and
// standard input, and collects its output and exit status.

#include <string>
#include <utility>
#include <vector>

namespace kel::test {

struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

ProcessResult RunProcess(const std::vector<std::string>& args, const std::string& input = {},
                         const std::vector<std::pair<std::string, std::string>>& environment = {});

// The same on a pseudo-terminal, as a user at a terminal runs it: standard
// input, output and error are the terminal, and everything written to it
// (redraws included) is in `out`.
ProcessResult RunProcessOnTerminal(const std::vector<std::string>& args,
                                   const std::vector<std::pair<std::string, std::string>>& environment = {});

}  // namespace kel::test
