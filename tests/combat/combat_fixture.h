// The combat tests' process: every word at its start, the heaps, a scratch game folder
// as the working folder with the error log on, and definition texts read
// from memory as the file readers hand them over.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "combat/ammo.h"
#include "combat/weapon_types.h"
#include "runtime/defread.h"
#include "runtime/errlog.h"
#include "runtime/game/process_reset.h"
#include "testkit/heaps.h"
#include "testkit/scratch.h"

// What the function answers in a forked child whose heap has another
// layout (blocks of odd sizes first), read back through a pipe.
inline uint32_t AnswerInChild(const std::function<uint32_t()>& answer) {
    int pipeEnds[2];
    EXPECT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    EXPECT_GE(child, 0);
    if (child == 0) {
        std::vector<void*> blocks;
        for (int i = 1; i < 200; ++i) blocks.push_back(std::malloc(static_cast<size_t>(i * 7)));
        const uint32_t there = answer();
        const ssize_t written = write(pipeEnds[1], &there, sizeof there);
        for (void* b : blocks) std::free(b);
        _exit(written == sizeof there ? 0 : 1);
    }
    close(pipeEnds[1]);
    uint32_t there = 0;
    EXPECT_EQ(read(pipeEnds[0], &there, sizeof there), static_cast<ssize_t>(sizeof there));
    close(pipeEnds[0]);
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return there;
}

class CombatTest : public ::testing::Test {
protected:
    void SetUp() override {
        process_Reset();
        heaps = std::make_unique<GlobalHeaps>();
        folder = std::make_unique<ScratchFolder>("combat");
        errlog_Enable(1);
    }
    void TearDown() override {
        folder.reset();
        process_Reset();
        heaps.reset();
    }
    // The text through a line reader (CR LF line ends, plain).
    static int32_t Read(const std::string& text, DefLineHandler handler) {
        std::vector<char> data(text.begin(), text.end());
        data.push_back('\0');
        return def_ReadKeywordBuffer(data.data(), static_cast<uint32_t>(text.size()), handler, 0);
    }
    static std::string Lines(const std::vector<std::string>& lines) {
        std::string s;
        for (const std::string& l : lines) s += l + "\r\n";
        return s;
    }
    // ammo.def and weapon.def lines through their readers.
    static void LoadAmmo(const std::vector<std::string>& lines) {
        std::string text = Lines(lines);
        std::vector<char> data(text.begin(), text.end());
        data.push_back('\0');
        ammo_LoadDefsBuffer(data.data(), static_cast<uint32_t>(text.size()), 0);
    }
    static int32_t LoadWeapons(const std::vector<std::string>& lines) {
        std::string text = Lines(lines);
        std::vector<char> data(text.begin(), text.end());
        data.push_back('\0');
        return wpn_LoadDefsBuffer(data.data(), static_cast<uint32_t>(text.size()), 0);
    }
    static std::string ErrorLog() {
        std::ifstream f("_errlog.txt");
        return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    std::unique_ptr<GlobalHeaps> heaps;
    std::unique_ptr<ScratchFolder> folder;
};
