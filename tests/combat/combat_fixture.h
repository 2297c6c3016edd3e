// The combat tests' process: every word at its start, the heaps, a scratch game folder
// as the working folder with the error log on, and definition texts read
// from memory as the file readers hand them over.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "child_answers.h"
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
    const std::vector<uint32_t> there = AnswersInChild([&] { return std::vector<uint32_t>{answer()}; }, 1);
    EXPECT_EQ(there.size(), 1u);
    return there.empty() ? 0 : there[0];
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
