#pragma once
// Programs of the desktop the run hands its results to: the archiver that
// packs a month folder and the text viewer that shows the sales listing.
// They are started with argument vectors (never through a shell) and the run
// does not wait for them.

#include <string>
#include <vector>

namespace kel {

// The program to run for `name`: the environment variable `overrideVariable`
// when it is set (tests point it at a fake), else `name`. A name without a
// slash is looked up on PATH. Empty when nothing executable is found.
std::string FindProgram(const std::string& name, const char* overrideVariable = nullptr);

// Starts the program with the arguments (Windows-1252 texts, as every path
// in the program) and returns at once; its standard streams go to /dev/null.
// The program runs on after this process ends and is never left as a zombie.
// Throws std::runtime_error when it could not be started.
void StartDetached(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace kel
