// The player commands opened for one test: the shell with its window, the
// bindings sorted as start-up leaves them, a living local player whose
// class handler records every command that reaches it (the dispatch tail),
// every neighbour answering as a single-player mission does, and the
// mission's input set up, in a folder of the test's own. frame() runs one
// game frame as the Game Loop does: the mouse share, the message pump, then
// the input step.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "combat/combat.h"
#include "fakes/combat_fake.h"
#include "fakes/fake_log.h"
#include "fakes/frontend_fake.h"
#include "fakes/hud_fake.h"
#include "fakes/mission_fake.h"
#include "fakes/render_fake.h"
#include "fakes/session_fake.h"
#include "fakes/world_fake.h"
#include "frontend/frontend.h"
#include "hud/hud.h"
#include "mission/demo.h"
#include "mission/mission.h"
#include "runtime/file.h"
#include "runtime/game/chat.h"
#include "runtime/game/chat_send.h"
#include "runtime/game/gameloop.h"
#include "runtime/game/input_bind.h"
#include "runtime/game/input_cmd.h"
#include "runtime/game/input_sample.h"
#include "runtime/game/key_help.h"
#include "runtime/game/msgline.h"
#include "runtime/game/replay.h"
#include "runtime/game/syscmd.h"
#include "runtime_support.h"
#include "session/session.h"
#include "shell_support.h"
#include "testkit/journal.h"
#include "testkit/scratch.h"
#include "world/world.h"

struct Dispatched {
    int32_t command, arg1, arg2, arg3;
    uint32_t reverse;
    bool operator==(const Dispatched&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Dispatched& d) {
    return os << "{" << d.command << ", " << d.arg1 << ", " << d.arg2 << ", " << d.arg3 << ", " << d.reverse
              << "}";
}

// Test lifetime: what reached the local player's class handler, and what it
// answers.
struct DispatchTail {
    std::vector<Dispatched> seen;
    int32_t takes = 1;
    void (*onCommand)(const Dispatched&) = nullptr;
};
inline DispatchTail& dispatch_Tail() {
    static DispatchTail tail;
    return tail;
}

inline int32_t dispatch_Record(int32_t command, int32_t arg1, int32_t arg2, int32_t arg3, uint32_t reverse) {
    DispatchTail& t = dispatch_Tail();
    const Dispatched d{command, arg1, arg2, arg3, reverse};
    t.seen.push_back(d);
    if (t.onCommand != nullptr) t.onCommand(d);
    return t.takes;
}

// The process as it starts, every neighbour's fake answering as a
// single-player mission does, and nothing dispatched yet.
inline void inputNeighbours_Reset() {
    fake_ResetProcess();
    dispatch_Tail() = DispatchTail{};
}

inline void write_File(const char* name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
}

class InputTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Record files and saved games are made in a folder of the test's own.
        folder = std::make_unique<ScratchFolder>("input");
        file_ResetHandles();
        dispatch_Tail() = DispatchTail{};
        key_SortBindings();
        definition = ItemDef{};
        definition.commandHandler = dispatch_Record;
        player = DCB{};
        player.def = &definition;
        player_LocalObject = &player;
        sys_AppActive = 1;
        input_InitForMission();
        fake_ResetLog();
    }
    void TearDown() override {
        fake_ResetLog();
        file_ResetHandles();
        folder.reset();
        ShellTest::TearDown();
    }
    // One game frame; what reached the dispatch tail in it.
    std::vector<Dispatched> frame() {
        sys_DrainMouse();
        sys_PumpMessages();
        ++gameloop_FrameCount;
        dispatch_Tail().seen.clear();
        input_ProcessFrame(static_cast<uint32_t>(gameloop_FrameCount));
        return dispatch_Tail().seen;
    }
    static std::vector<std::string> calls(const char* prefix) {
        std::vector<std::string> v;
        for (int i = 0; i < fake_Log.count && i < kFakeLogSize; ++i) {
            const std::string c = fake_Log.call[i];
            if (c.rfind(prefix, 0) == 0) v.push_back(c);
        }
        return v;
    }
    ItemDef definition{};
    DCB player{};
    std::unique_ptr<ScratchFolder> folder;
};
