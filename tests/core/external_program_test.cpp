/*
 * Tests FindProgram and StartDetached: a program is found on PATH or through an environment
 * variable that overrides the search, and it is started with each argument passed as it is, with
 * no shell. A throwaway shell script writes its arguments to a record file, and the test reads
 * what arrived.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/external_program.h"
#include "temp_dir.h"

using namespace kel;

namespace {

// A program that writes each of its arguments on a line of `record`.
std::string fakeProgram(const test::TempDir& dir, const std::string& name, const std::string& record) {
    // The script writes to a temporary file and then renames it, so the record appears only when
    // complete and is never read half-written.
    const std::string path = dir.file(name);
    test::WriteFileBytes(path, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record +
                                   ".tmp'\nmv '" + record + ".tmp' '" + record + "'\n");
    // Mode 0755 makes the script executable so it can be started.
    chmod(path.c_str(), 0755);
    return path;
}

std::string waitForFile(const std::string& path) {
    // Polls up to 200 times at 25 ms, about 5 seconds, because the program runs detached. A file
    // that never appears returns a marker text that fails the comparison.
    for (int i = 0; i < 200; ++i) {
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            std::fclose(f);
            return test::ReadFileBytes(path);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return "(never written)";
}

TEST(ExternalProgram, FoundOnPathOrByOverrideAndStartedWithAnArgumentVector) {
    test::TempDir dir;
    const std::string record = dir.file("args.txt");
    const std::string program = fakeProgram(dir, "fake-viewer", record);

    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (dir.path() + ":" + oldPath).c_str(), 1);
    EXPECT_EQ(FindProgram("fake-viewer"), dir.path() + "fake-viewer");
    setenv("PATH", oldPath.c_str(), 1);
    // With PATH restored the bare name is no longer found, and a full path to a missing file also
    // gives an empty result.
    EXPECT_EQ(FindProgram("fake-viewer"), "");
    EXPECT_EQ(FindProgram(dir.file("absent")), "");

    setenv("KEL_TEST_OVERRIDE_PROGRAM", program.c_str(), 1);
    EXPECT_EQ(FindProgram("no-such-program-here", "KEL_TEST_OVERRIDE_PROGRAM"), program);
    unsetenv("KEL_TEST_OVERRIDE_PROGRAM");
    EXPECT_EQ(FindProgram("no-such-program-here", "KEL_TEST_OVERRIDE_PROGRAM"), "");

    // Blanks, quotes, a semicolon and an accented name (Windows-1252 inside the
    // program, UTF-8 on the system) reach the program as they are: no shell.
    StartDetached(program, {"a", "/tmp/x y/\"z\"; rm -rf /", "Relat\xF3rio.txt"});
    EXPECT_EQ(waitForFile(record), "a\n/tmp/x y/\"z\"; rm -rf /\nRelat\xC3\xB3rio.txt\n");
}

}  // namespace
