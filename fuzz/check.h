#pragma once
// A broken property stops the run with the input saved, like a crash.

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(cond)                                                       \
    do {                                                                       \
        if (!(cond)) {                                                         \
            std::fprintf(stderr, "property failed: %s (%s:%d)\n", #cond,      \
                         __FILE__, __LINE__);                                  \
            std::abort();                                                      \
        }                                                                      \
    } while (0)
