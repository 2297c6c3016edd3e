// Runs another program of the build (the game, a helper that faults on
// purpose) in a folder until it ends, and collects what it did: its exit
// code or the signal that ended it, and its output. The whole-program
// tests that watch a running copy from outside start it through
// program.sh beside this file.
#pragma once

#include <sys/resource.h>

#include <functional>
#include <string>
#include <vector>

struct ProgramResult {
    bool exited = false;
    int exitCode = -1;
    int signal = 0;  // the signal that ended it, 0 when it exited
    std::string out, err;
};

struct ProgramOptions {
    std::string folder;            // where it runs; its output is kept there too
    std::vector<std::string> env;  // NAME=value, in place of the test's own of the same name
    rlim_t stackLimit = 0;         // bytes of main-thread stack; 0 leaves it
    rlim_t dataLimit = 0;          // bytes of heap and private mappings (RLIMIT_DATA); 0 leaves it
    // Called about every 10 ms while it runs and once after it ended, for a
    // test that watches what it makes as it goes.
    std::function<void()> watch;
};

// The sanitizers leave the fault signals to the program's own handlers.
inline const char* kChildSanitizerOptions =
    "ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_abort=0:handle_sigfpe=0:handle_sigill=0:"
    "allow_user_segv_handler=1:detect_leaks=0";

ProgramResult program_Run(const std::string& program, const std::vector<std::string>& args,
                          const ProgramOptions& options);
