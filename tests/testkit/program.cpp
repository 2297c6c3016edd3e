/*
 * Runs a program as a child process and returns how it ended and what it printed. Arguments and
 * environment are built before the fork; the child then enters the folder, redirects its output to
 * two files, sets its limits and becomes the program, while the parent waits and reads the files
 * back.
 */
#include "testkit/program.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <utility>

#include "testkit/files.h"

ProgramResult program_Run(const std::string& program, const std::vector<std::string>& args,
                          const ProgramOptions& options) {
    const std::string outPath = options.folder + "/spawn.out";
    const std::string errPath = options.folder + "/spawn.err";
    std::vector<std::string> argStore{program};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into argStore, which must not change before execve.
    for (std::string& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStore = options.env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string var = *e;
        // Keeps the '=', so that an override of PATHS does not replace PATH.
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
        // In the child, 126 reports failed preparation and 127 a failed execve. _exit skips the
        // exit handlers and buffered output inherited from the parent.
        if (chdir(options.folder.c_str()) != 0) _exit(126);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0) _exit(126);
        dup2(out, 1);
        dup2(err, 2);
        for (const auto& [resource, bytes] : {std::pair{RLIMIT_STACK, options.stackLimit},
                                              std::pair{RLIMIT_DATA, options.dataLimit}}) {
            // Zero keeps the inherited limit.
            if (bytes == 0) continue;
            const rlimit limit{bytes, bytes};
            if (setrlimit(resource, &limit) != 0) _exit(126);
        }
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    ProgramResult r;
    int status = 0;
    pid_t done = 0;
    if (pid > 0 && options.watch) {
        while ((done = waitpid(pid, &status, WNOHANG)) == 0) {
            options.watch();
            usleep(10000);
        }
        // One last call catches what the program did just before it ended.
        options.watch();
    } else if (pid > 0) {
        done = waitpid(pid, &status, 0);
    }
    if (pid > 0 && done == pid) {
        r.exited = WIFEXITED(status);
        if (r.exited) r.exitCode = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
    }
    r.out = readWholeFile(outPath);
    r.err = readWholeFile(errPath);
    return r;
}
