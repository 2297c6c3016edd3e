// The menu library's test fixture: a process at its start with small heaps,
// a scratch game folder made the working folder, the error log on so the
// library's trace can be read back, and the fakes' call log, in which the
// callbacks of the tests record themselves too.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fakes/fake_log.h"
#include "frontend/menulib/menulib.h"
#include "runtime/errlog.h"
#include "runtime/mem.h"
#include "testkit/files.h"
#include "testkit/heaps.h"
#include "testkit/scratch.h"

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake_ResetProcess();
        heaps = std::make_unique<GlobalHeaps>(0x400000);
        ASSERT_TRUE(heaps->ok);
        folder = std::make_unique<ScratchFolder>("menulib");
        errlog_Enable(1);
    }
    void TearDown() override {
        folder.reset();
        heaps.reset();
        fake_ResetProcess();
    }

    // A file of the game folder.
    static void Write(const char* name, const std::string& bytes) {
        std::FILE* f = std::fopen(name, "wb");
        ASSERT_NE(f, nullptr) << name;
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    // The calls recorded since the last look, and the log emptied.
    static std::vector<std::string> Calls() {
        std::vector<std::string> calls;
        for (int i = 0; i < fake_Log.count && i < kFakeLogSize; ++i) calls.emplace_back(fake_Log.call[i]);
        fake_ResetLog();
        return calls;
    }
    // The trace's lines since the last look, without the log's dates.
    std::vector<std::string> Traces() {
        std::vector<std::string> lines;
        const std::string log = readWholeFile("_errlog.txt");
        size_t start = 0;
        for (size_t end; (end = log.find('\n', start)) != std::string::npos; start = end + 1) {
            std::string line = log.substr(start, end - start);
            line = line.substr(0, line.rfind(" - "));
            lines.push_back(line);
        }
        std::vector<std::string> fresh(lines.begin() + static_cast<long>(std::min(seenTraces, lines.size())),
                                       lines.end());
        seenTraces = lines.size();
        return fresh;
    }
    static bool Has(const std::vector<std::string>& lines, const std::string& line) {
        for (const std::string& l : lines)
            if (l == line) return true;
        return false;
    }

    // A primitive of a kind list, made the way the readers make them.
    template <typename T>
    static T* Add(MenuPrimList* list, const char* name, int32_t kind, MenuDestroy destroy = nullptr) {
        auto* p = static_cast<T*>(mem_GetMem(sizeof(T), 0, 0));
        EXPECT_NE(p, nullptr);
        std::memset(static_cast<void*>(p), 0, sizeof(T));
        EXPECT_NE(mnu_AddEntry(list, name, p, kind, destroy), nullptr);
        return p;
    }
    // A window, shown or not, and a button in it.
    static MenuWindow* AddWindow(const char* name) {
        auto* w = Add<MenuWindow>(&mnu_Lists.windows, name, kMenuKindWindow, mnu_DestroyWindow);
        std::snprintf(w->name, sizeof w->name, "%s", name);
        return w;
    }
    static MenuButton* AddButton(const char* name, MenuWindow* window = nullptr) {
        auto* b = Add<MenuButton>(&mnu_Lists.buttons, name, kMenuKindButton);
        std::snprintf(b->name, sizeof b->name, "%s", name);
        if (window != nullptr) {
            EXPECT_NE(mnu_AddEntry(&window->children, name, b, kMenuKindButton, nullptr), nullptr);
        }
        return b;
    }

    std::unique_ptr<GlobalHeaps> heaps;
    std::unique_ptr<ScratchFolder> folder;
    size_t seenTraces = 0;
};
