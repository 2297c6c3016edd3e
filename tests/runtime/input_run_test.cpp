// The program's own path from its entry: the game main starts, MainMenu
// hands over to a mission state, and scripted SDL events (a key press, a
// mouse button and a button of a virtual joystick) come through the window
// procedure, the key ring, the mouse handler and the joystick poll into the
// dispatcher as the command their default binding names: 149, "attack_1"
// (Enter, the left button, joystick button 1). The mission state stands in
// for "Game Loop" with that state's own input share of a step: the mouse
// share on a pass's first step, the message pump, the frame count and the
// input step.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "combat/combat.h"
#include "fakes/fake_log.h"
#include "frontend/frontend.h"
#include "input_support.h"
#include "runtime/ffb.h"
#include "runtime/game/game.h"
#include "runtime/game/gameloop.h"
#include "runtime/game/input_cmd.h"
#include "runtime/game/state_runner.h"
#include "runtime/game/sys_main.h"
#include "runtime/joy.h"
#include "runtime/sys.h"
#include "runtime/sys_mouse.h"
#include "startup_support.h"
#include "testkit/sdl_inject.h"

namespace {

constexpr int kMostFrames = 300;  // about five seconds of steps

enum class Stage { Key = 1, MouseButton, JoyButton, Done };

struct Reached {
    Stage stage;
    Dispatched command;
    bool operator==(const Reached&) const = default;
};

// Test lifetime: the local player of the mission, what reached its class
// handler and in which stage of the script, and the script's place.
struct RunSeen {
    ItemDef definition;
    DCB player;
    std::vector<Reached> reached;
    Stage stage;
    int stick;
    int frames;
    bool entered;
};
RunSeen s_run;

int32_t run_Tail(int32_t command, int32_t arg1, int32_t arg2, int32_t arg3, uint32_t reverse) {
    s_run.reached.push_back({s_run.stage, {command, arg1, arg2, arg3, reverse}});
    return 1;
}

bool run_ReachedIn(Stage stage) {
    for (const Reached& r : s_run.reached) {
        if (r.stage == stage) return true;
    }
    return false;
}

void mission_Enter() {
    s_run.entered = true;
    s_run.definition = ItemDef{};
    s_run.definition.commandHandler = run_Tail;
    s_run.player = DCB{};
    s_run.player.def = &s_run.definition;
    player_LocalObject = &s_run.player;
    game_UseJoystick = 1;  // as the player's options ask
    gameloop_FrameCount = 0;
    input_InitForMission();
    inject::FocusGained();
}

// The next event of the script once the last one has been dispatched.
int32_t script_Step() {
    if (++s_run.frames > kMostFrames) {
        state_Switch(nullptr);
        return 1;
    }
    switch (s_run.stage) {
        case Stage::Key:
            if (s_run.frames == 1) inject::Press(sc::Return);
            if (!run_ReachedIn(Stage::Key)) return 0;
            s_run.stage = Stage::MouseButton;
            inject::MouseButton(1, true, 320, 240);
            inject::MouseButton(1, false, 320, 240);
            return 0;
        case Stage::MouseButton:
            if (!run_ReachedIn(Stage::MouseButton)) return 0;
            s_run.stage = Stage::JoyButton;
            inject::StickButton(s_run.stick, 0, true);
            return 0;
        case Stage::JoyButton:
            if (!run_ReachedIn(Stage::JoyButton)) return 0;
            inject::StickButton(s_run.stick, 0, false);
            s_run.stage = Stage::Done;
            return 0;
        case Stage::Done:
            state_Switch(nullptr);
            return 1;
    }
    return 0;
}

int32_t mission_Frame() {
    if (state_FirstStepOfPass && SysMgr.active.load() != 0 && sys_AppActive != 0) {
        sys_PumpMessages();
        sys_DrainMouse();
    }
    ++gameloop_FrameCount;
    sys_PumpMessages();
    input_ProcessFrame(static_cast<uint32_t>(gameloop_FrameCount));
    return script_Step();
}

void mission_Exit() {
    player_LocalObject = nullptr;
    game_UseJoystick = 0;
}

GameState s_mission = {"Game Loop", mission_Enter, mission_Frame, nullptr, nullptr, mission_Exit, "no menu"};

void mission_Start(void*) { state_Switch(&s_mission); }

// Start-up pumps messages on its way; the mission starts from MainMenu.
void run_StartAtTheRunner(const char* call) {
    if (std::strcmp(call, "charattr_Load") == 0) plat_PostCall(mission_Start, nullptr);
}

}  // namespace

TEST(InputRun, AKeyAMouseButtonAndAJoystickButtonEachReachTheDispatcherAsTheFireCommand) {
    s_run = RunSeen{};
    s_run.stage = Stage::Key;
    inputNeighbours_Reset();
    inject::AllowBackgroundSticks(true);
    s_run.stick = inject::AttachStick("Kestrel Test Pad", 8, 12, 1);
    ASSERT_GE(s_run.stick, 0);
    const std::string mapping = "Kestrel Unit Demo input " + std::to_string(getpid());
    ffb_SetMappingName(mapping.c_str());
    joy_SetBackend(nullptr);
    fake_ResetLog();
    fake_Log.observer = run_StartAtTheRunner;
    char name[] = "kestrel";
    char* argv[] = {name, nullptr};
    {
        ScratchGameFolder game;
        EXPECT_EQ(sys_Main(1, argv, game_Main), 0);
    }

    ASSERT_TRUE(s_run.entered);
    EXPECT_LE(s_run.frames, kMostFrames);
    // Enter carries its hold of one press; the button and the stick none.
    EXPECT_EQ(s_run.reached, (std::vector<Reached>{{Stage::Key, {149, 0, 3, 0, 0}},
                                                   {Stage::MouseButton, {149, 0, 0, 0, 0}},
                                                   {Stage::JoyButton, {149, 0, 0, 0, 0}}}));
    inject::DetachStick(s_run.stick);
    inject::AllowBackgroundSticks(false);
    fake_ResetLog();
    ffb_SetMappingName(nullptr);
    inputNeighbours_Reset();
}
