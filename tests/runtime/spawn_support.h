// Runs another program of the build in a folder and collects what it did:
// its exit code or the signal that ended it, and its output.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "runtime_support.h"

struct SpawnResult {
    bool exited = false;
    int exitCode = -1;
    int signal = 0;  // the signal that ended it, 0 when it exited
    std::string out, err;
};

struct SpawnOptions {
    std::string folder;            // where it runs
    std::vector<std::string> env;  // NAME=value, added to the test's own
    rlim_t stackLimit = 0;         // bytes of main-thread stack; 0 leaves it
};

// The sanitizers leave the fault signals to the program's own handlers.
inline const char* kChildSanitizerOptions =
    "ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_abort=0:handle_sigfpe=0:handle_sigill=0:"
    "allow_user_segv_handler=1:detect_leaks=0";

inline SpawnResult spawn_Run(const std::string& program, const std::vector<std::string>& args,
                             const SpawnOptions& options) {
    const std::string outPath = options.folder + "/spawn.out";
    const std::string errPath = options.folder + "/spawn.err";
    std::vector<std::string> argStore{program};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The options' variables replace the test's own of the same name.
    std::vector<std::string> envStore = options.env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string var = *e;
        const std::string name = var.substr(0, var.find('=') + 1);
        bool replaced = false;
        for (const std::string& o : options.env) replaced = replaced || o.rfind(name, 0) == 0;
        if (!replaced) envStore.push_back(var);
    }
    std::vector<char*> envp;
    for (std::string& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(options.folder.c_str()) != 0) _exit(126);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0) _exit(126);
        dup2(out, 1);
        dup2(err, 2);
        if (options.stackLimit != 0) {
            rlimit limit{options.stackLimit, options.stackLimit};
            setrlimit(RLIMIT_STACK, &limit);
        }
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    SpawnResult r;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid) {
        r.exited = WIFEXITED(status);
        if (r.exited) r.exitCode = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
    }
    r.out = readWholeFile(outPath);
    r.err = readWholeFile(errPath);
    return r;
}
