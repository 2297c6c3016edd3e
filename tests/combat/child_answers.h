// A check's answers computed again in a forked child, so that a test sees
// whether they hang on the process's heap layout.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

// The words a check answers in a forked child whose heap was laid out
// otherwise first (blocks of odd sizes); empty when the child failed.
inline std::vector<uint32_t> AnswersInChild(const std::function<std::vector<uint32_t>()>& answers, size_t count) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {};
    const pid_t child = fork();
    if (child < 0) return {};
    if (child == 0) {
        std::vector<void*> blocks;
        for (int i = 1; i < 200; ++i) blocks.push_back(std::malloc(static_cast<size_t>(i * 7)));
        const std::vector<uint32_t> there = answers();
        const size_t bytes = there.size() * sizeof(uint32_t);
        const ssize_t written = write(pipeEnds[1], there.data(), bytes);
        for (void* b : blocks) std::free(b);
        _exit(written == static_cast<ssize_t>(bytes) ? 0 : 1);
    }
    close(pipeEnds[1]);
    std::vector<uint32_t> there(count);
    const ssize_t got = read(pipeEnds[0], there.data(), count * sizeof(uint32_t));
    close(pipeEnds[0]);
    int status = 0;
    const bool ok = waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return ok && got == static_cast<ssize_t>(count * sizeof(uint32_t)) ? there : std::vector<uint32_t>{};
}
