// The player commands opened for one test: the shell with its window, the
// bindings sorted as start-up leaves them, a living local player whose
// class handler records every command that reaches it (the dispatch tail),
// every neighbour answering as a single-player mission does, and the
// mission's input set up. frame() runs one game frame as the Game Loop
// does: the mouse share, the message pump, then the input step.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/combat.h"
#include "combat/placeholders.h"
#include "frontend/frontend.h"
#include "hud/hud.h"
#include "mission/demo.h"
#include "render/placeholders.h"
#include "runtime/input_bind.h"
#include "runtime/input_cmd.h"
#include "runtime/input_sample.h"
#include "runtime/key_help.h"
#include "runtime/placeholders.h"
#include "runtime/shell_support.h"
#include "session/placeholders.h"
#include "session/session.h"
#include "world/placeholders.h"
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

// Every neighbour word the player commands read, as a single-player
// mission starts.
inline void inputNeighbours_Reset() {
    input_ResetCommands();
    input_ResetSampling();
    help_Reset();
    world_Placeholder = WorldPlaceholderSetup{};
    combat_Placeholder = CombatPlaceholderSetup{};
    render_Placeholder = RenderPlaceholderSetup{};
    session_Placeholder = SessionPlaceholderSetup{};
    runtime_Placeholder = RuntimePlaceholderSetup{};
    player_LocalObject = nullptr;
    player_BinocularsView = 0;
    mp_IsMultiplayer = 0;
    mp_MissionOver = 0;
    client_FrameCount = 0;
    game_Paused = 0;
    game_Held = 0;
    gameloop_FrameCount = 0;
    chat_LastSendTime = 0;
    demo_PlaybackActive = 0;
    cmap_Open = 0;
    overlay_HelpShown = 0;
    game_MouseOn = 1;
    game_MouseFlip = 0;
    game_MouseScale = 128;
    game_JoyInvert[0] = game_JoyInvert[1] = game_JoyInvert[2] = 0;
    game_ThrottleAxis = 0;
    game_RudderAxis = 0;
    game_HatAsButtons = 0;
    game_UseJoystick = 0;
    key_ResetBindings();
    dispatch_Tail() = DispatchTail{};
}

class InputTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        inputNeighbours_Reset();
        key_SortBindings();
        definition = ItemDef{};
        definition.commandHandler = dispatch_Record;
        player = DCB{0, &definition};
        player_LocalObject = &player;
        sys_AppActive = 1;
        input_InitForMission();
        placeholder_ResetLog();
    }
    void TearDown() override {
        inputNeighbours_Reset();
        placeholder_ResetLog();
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
        for (int i = 0; i < placeholder_Log.count && i < kPlaceholderLogSize; ++i) {
            const std::string c = placeholder_Log.call[i];
            if (c.rfind(prefix, 0) == 0) v.push_back(c);
        }
        return v;
    }
    ItemDef definition{};
    DCB player{};
};
