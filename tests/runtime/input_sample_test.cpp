// The samplers, fed with scripted SDL events through the window procedure,
// the key ring, the mouse handler and the joystick poll, with the default
// bindings, into the recording dispatch tail.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input_support.h"
#include "runtime/joy.h"
#include "runtime/key_state.h"
#include "testkit/sdl_inject.h"

namespace {

using Seen = std::vector<Dispatched>;

constexpr int kRightButton = 3;
constexpr int kLeftButton = 1;

// A free slot of the sorted table, for bindings made by a test.
constexpr int32_t kFreeSlot = 500;

KeyBinding& free_Binding(uint32_t flags) {
    KeyBinding& b = key_Bindings[kFreeSlot];
    b = KeyBinding{};
    b.command = kFreeSlot;
    b.flags = flags;
    b.category = 5;
    return b;
}

struct SampleCase {
    const char* what;
    void (*before)();  // the state of the game and the keys held before
    void (*script)();  // the events of the frame
    Seen seen;
};

void player_Dead();
DCB* s_player = nullptr;
void player_Dead() { s_player->flags = DCB_DEAD; }

// The text the chat line was closed with.
std::string s_entered;
void chat_Entered(const char* text) { s_entered = text != nullptr ? text : "<none>"; }

}  // namespace

class Sampling : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        s_player = &player;
    }
    void TearDown() override {
        for (int s : {sc::LShift, sc::LCtrl, sc::LAlt, sc::W, sc::J, sc::PageDown}) inject::Key(s, false);
        sys_PumpMessages();
        InputTest::TearDown();
    }
};

TEST_F(Sampling, KeyPressesGiveTheFirstUsableBindingsCommand) {
    const SampleCase cases[] = {
        {"9 while alive: medpack before wingman9",
         [] {},
         [] { inject::Press(sc::Num9); },
         {{209, 0, 3, 0, 0}}},
        {"9 while dead: MedicReq", player_Dead, [] { inject::Press(sc::Num9); }, {{216, 0, 3, 0, 0}}},
        {"1: Knife before wingman1", [] {}, [] { inject::Press(sc::Num1); }, {{201, 0, 3, 0, 0}}},
        {"Ctrl+Page Down: repeatcommand",
         [] { inject::Key(sc::LCtrl, true); },
         [] { inject::Press(sc::PageDown); },
         {{126, 0, 3, 0, 0}}},
        {"Page Down: Prone_alt", [] {}, [] { inject::Press(sc::PageDown); }, {{171, 0, 3, 0, 0}}},
        {"Shift+Page Down: Prone_alt reversed",
         [] { inject::Key(sc::LShift, true); },
         [] { inject::Press(sc::PageDown); },
         {{171, 0, 3, 0, 1}}},
        {"Shift alone: nothing", [] {}, [] { inject::Key(sc::LShift, true); }, {}},
        {"]: cycleweaponN", [] {}, [] { inject::Press(sc::RightBracket); }, {{211, 0, 3, 0, 0}}},
        {"[: cycleweaponP reversed", [] {}, [] { inject::Press(sc::LeftBracket); }, {{211, 0, 3, 0, 1}}},
        {"Shift+]: reversed",
         [] { inject::Key(sc::LShift, true); },
         [] { inject::Press(sc::RightBracket); },
         {{211, 0, 3, 0, 1}}},
        {"Enter: attack_1", [] {}, [] { inject::Press(sc::Return); }, {{149, 0, 3, 0, 0}}},
        {"the escape prompt takes the key",
         [] { overlay_EscapePrompt = 1; },
         [] { inject::Press(sc::Num1); },
         {}},
    };
    for (const SampleCase& c : cases) {
        player.flags = 0;
        overlay_EscapePrompt = 0;
        c.before();
        frame();
        c.script();
        EXPECT_EQ(frame(), c.seen) << c.what;
        for (int s : {sc::LShift, sc::LCtrl}) inject::Key(s, false);
        frame();
        input_Queue.count = 0;
    }
}

TEST_F(Sampling, ReleasingShiftGivesUseItemWithoutHoldOrReverse) {
    inject::Key(sc::LShift, true);
    EXPECT_EQ(frame(), Seen{});
    EXPECT_EQ(frame(), Seen{});
    inject::Key(sc::LShift, false);
    EXPECT_EQ(frame(), (Seen{{176, 0, 0, 0, 0}}));
    EXPECT_EQ(input_KeySeen[VK_SHIFT], 0);
    EXPECT_EQ(frame(), Seen{});  // once
}

TEST_F(Sampling, TheReleaseRoadDoesNotLookAtTheChatLine) {
    chat_SetText("", "x", chat_Entered, 10);
    inject::Key(sc::LShift, true);
    EXPECT_EQ(frame(), Seen{});
    // The press went to the line, which Shift alone leaves as it was.
    EXPECT_EQ(chat_GetMode(), 1);
    EXPECT_STREQ(chat_GetText(), "x");
    inject::Key(sc::LShift, false);
    EXPECT_EQ(frame(), (Seen{{176, 0, 0, 0, 0}}));
}

TEST_F(Sampling, WhileChattingKeyPressesAndHeldKeysGoNowhereElse) {
    chat_SetText("", nullptr, chat_Entered, 10);
    inject::Key(sc::W, true);
    inject::Text("w");
    EXPECT_EQ(frame(), Seen{});
    EXPECT_STREQ(chat_GetText(), "w");
    EXPECT_EQ(frame(), Seen{});  // W is held, but held keys wait for the line to close
    // Enter closes the line with its text, and in the same frame W is held.
    inject::Press(sc::Return);
    EXPECT_EQ(frame().size(), 1u);
    EXPECT_EQ(s_entered, "w");
    EXPECT_EQ(chat_GetMode(), 0);
}

TEST_F(Sampling, TheWheelGivesScopeZeroWithCtrlAndTheWeaponCycleWithout) {
    const SampleCase cases[] = {
        {"forward with Ctrl",
         [] { inject::Key(sc::LCtrl, true); },
         [] { inject::Wheel(1, 1.0f); },
         {{212, 0, 0, 0, 0}}},
        {"back with Ctrl",
         [] { inject::Key(sc::LCtrl, true); },
         [] { inject::Wheel(-1, -1.0f); },
         {{212, 0, 0, 0, 1}}},
        {"back", [] {}, [] { inject::Wheel(-1, -1.0f); }, {{211, 0, 0, 0, 0}}},
        {"forward", [] {}, [] { inject::Wheel(1, 1.0f); }, {{211, 0, 0, 0, 1}}},
        {"two notches back", [] {}, [] { inject::Wheel(-2, -2.0f); }, {{211, 0, 0, 0, 0}, {211, 0, 0, 0, 0}}},
    };
    for (const SampleCase& c : cases) {
        c.before();
        frame();
        c.script();
        EXPECT_EQ(frame(), c.seen) << c.what;
        inject::Key(sc::LCtrl, false);
        frame();
    }
}

TEST_F(Sampling, TheRightButtonScopesOnPressAndFiresTheSecondWeaponOnRelease) {
    inject::MouseButton(kRightButton, true, 320, 240);
    EXPECT_EQ(frame(), (Seen{{6, 0, 0, 0, 0}}));
    EXPECT_EQ(frame(), Seen{});  // a press binding: not every frame
    inject::MouseButton(kRightButton, false, 320, 240);
    EXPECT_EQ(frame(), (Seen{{150, 0, 0, 0, 0}}));
    // The left button fires; its release gives nothing.
    inject::MouseButton(kLeftButton, true, 320, 240);
    inject::MouseButton(kLeftButton, false, 320, 240);
    EXPECT_EQ(frame(), (Seen{{149, 0, 0, 0, 0}}));
    // Shift reverses a mouse binding too. The mouse messages are drained
    // before the pump handles the keys, so Shift goes down a frame before.
    inject::Key(sc::LShift, true);
    frame();
    inject::MouseButton(kLeftButton, true, 320, 240);
    EXPECT_EQ(frame(), (Seen{{149, 0, 0, 0, 1}}));
    inject::MouseButton(kLeftButton, false, 320, 240);
    frame();
}

TEST_F(Sampling, HoldingWGrowsTheHoldTwelveAFrameUpTo1020) {
    inject::Key(sc::W, true);
    for (int32_t n = 1; n <= 90; ++n) {
        const Seen seen = frame();
        ASSERT_EQ(seen.size(), 1u) << n;  // the press itself fires nothing: move_forward is held-only
        EXPECT_EQ(seen[0], (Dispatched{152, 0, n * 12 > 1020 ? 1020 : n * 12, 0, 0})) << n;
    }
    inject::Key(sc::W, false);
    EXPECT_EQ(frame(), Seen{});
    EXPECT_EQ(key_Keyboard.input_KeyHold['W'], 0);
}

TEST_F(Sampling, AnAutoRepeatDoesNotResetTheHold) {
    inject::Key(sc::W, true);
    frame();
    frame();
    EXPECT_EQ(frame(), (Seen{{152, 0, 36, 0, 0}}));
    inject::Key(sc::W, true, true);
    EXPECT_EQ(frame(), (Seen{{152, 0, 48, 0, 0}}));
    // A second press while held is a repeat too; a new press after a release starts again.
    inject::Key(sc::W, true, false);
    EXPECT_EQ(frame(), (Seen{{152, 0, 60, 0, 0}}));
    inject::Key(sc::W, false);
    EXPECT_EQ(frame(), Seen{});
    inject::Key(sc::W, true);
    EXPECT_EQ(frame(), (Seen{{152, 0, 12, 0, 0}}));
}

TEST_F(Sampling, MouseMotionDrivesBothAxisBindingsOnceEitherValueIsNonzero) {
    const struct {
        int32_t scale;
        int x, y;
        Seen seen;
    } cases[] = {
        {64, 330, 240, {{164, 0, 0, 0, 0}, {166, 20, 0, 0, 0}}},
        {64, 320, 250, {{164, -20, 0, 0, 0}, {166, 0, 0, 0, 0}}},  // down is negative: the flip option is off
        {1, 321, 240, {}},
        {1, 319, 240, {{164, 0, 0, 0, 0}, {166, -1, 0, 0, 0}}},
        {128, 320, 240, {}},  // still
    };
    for (const auto& c : cases) {
        game_MouseScale = c.scale;
        frame();
        inject::MouseMotion(c.x, c.y);
        EXPECT_EQ(frame(), c.seen) << c.scale << " " << c.x << "," << c.y;
    }
    // With the flip option the vertical motion comes as it is.
    game_MouseFlip = 1;
    game_MouseScale = 64;
    frame();
    inject::MouseMotion(320, 250);
    EXPECT_EQ(frame(), (Seen{{164, 20, 0, 0, 0}, {166, 0, 0, 0, 0}}));
}

TEST_F(Sampling, NoMotionIsTakenWhileTheMouseBelongsElsewhere) {
    const struct {
        const char* what;
        void (*set)();
    } cases[] = {
        {"command map open", [] { cmap_Open = 1; }},
        {"window without focus", [] { SysMgr.active.store(0); }},
        {"application inactive", [] { sys_AppActive = 0; }},
        {"mouse option off", [] { game_MouseOn = 0; }},
    };
    for (const auto& c : cases) {
        frame();
        c.set();
        inject::MouseMotion(340, 240);
        sys_PumpMessages();
        MouseState.dx = 20;  // as a drain would have measured it
        ++gameloop_FrameCount;
        dispatch_Tail().seen.clear();
        input_ProcessFrame(static_cast<uint32_t>(gameloop_FrameCount));
        EXPECT_EQ(dispatch_Tail().seen, Seen{}) << c.what;
        cmap_Open = 0;
        SysMgr.active.store(1);
        sys_AppActive = 1;
        game_MouseOn = 1;
    }
}

TEST_F(Sampling, ThroughOpticsTheScaleIsDividedByTheZoom) {
    game_MouseScale = 64;
    render_Fake.opticsActive = 1;
    combat_Fake.scoped = 1;
    world_Fake.zoom = 4;
    frame();
    inject::MouseMotion(330, 240);
    EXPECT_EQ(frame(), (Seen{{164, 0, 0, 0, 0}, {166, 5, 0, 0, 0}}));
    // Not through binoculars.
    player_BinocularsView = 1;
    inject::MouseMotion(330, 240);
    EXPECT_EQ(frame(), (Seen{{164, 0, 0, 0, 0}, {166, 20, 0, 0, 0}}));
}

TEST_F(Sampling, HeldMouseButtonsArePolledEveryFrameWithTheirModifier) {
    KeyBinding& b = free_Binding(KEYB_HELD);
    b.mouseButtons = KEYB_MOUSE_MIDDLE;
    b.modifierKey = VK_CONTROL;
    input_InitForMission();
    inject::MouseButton(2, true, 320, 240);         // middle
    EXPECT_EQ(frame(), (Seen{{171, 0, 0, 0, 0}}));  // Prone, on the press; the held one needs Ctrl
    EXPECT_EQ(frame(), Seen{});
    inject::Key(sc::LCtrl, true);
    EXPECT_EQ(frame(), (Seen{{kFreeSlot, 0, 0, 0, 0}}));
    EXPECT_EQ(frame(), (Seen{{kFreeSlot, 0, 0, 0, 0}}));  // the mouse is still: held buttons still poll
    inject::MouseButton(2, false, 320, 240);
    EXPECT_EQ(frame(), Seen{});
}

TEST_F(Sampling, AHeldKeyBindingQueuesWhateverItsModifierKeyButNeedsAltForItsFlag) {
    KeyBinding& b = free_Binding(KEYB_HELD | KEYB_ALT);
    b.key = 'J';                 // bound to nothing else
    b.modifierKey = VK_CONTROL;  // not looked at for held keys
    input_InitForMission();
    inject::Key(sc::J, true);
    EXPECT_EQ(frame(), Seen{});
    inject::Key(sc::LAlt, true);
    EXPECT_EQ(frame(), (Seen{{kFreeSlot, 0, 24, 0, 0}}));
    EXPECT_EQ(key_Keyboard.keyDown[VK_CONTROL], 0);
}

TEST_F(Sampling, IsCommandHeldAsksTheBindingsKeyMouseAndJoystick) {
    EXPECT_EQ(input_IsCommandHeld(149), 0);
    inject::Key(sc::Return, true);
    sys_PumpMessages();
    EXPECT_EQ(input_IsCommandHeld(149), 1);
    inject::Key(sc::Return, false);
    inject::MouseButton(kLeftButton, true, 320, 240);
    sys_PumpMessages();
    EXPECT_EQ(input_IsCommandHeld(149), 1);
    inject::MouseButton(kLeftButton, false, 320, 240);
    sys_PumpMessages();
    EXPECT_EQ(input_IsCommandHeld(149), 0);
    JoyState.buttons[0] = 1;  // button 1
    EXPECT_EQ(input_IsCommandHeld(149), 1);
    JoyState = JoyStateBlock{};
    EXPECT_EQ(input_IsCommandHeld(768), 0);
}

// The joystick through SDL: a virtual stick, listed and selected as the
// game main does, read by the poll of every frame.
class JoySampling : public Sampling {
protected:
    void SetUp() override {
        Sampling::SetUp();
        inject::AllowBackgroundSticks(true);
        stick = inject::AttachStick("Kestrel Test Pad", 8, 12, 1);
        ASSERT_GE(stick, 0);
        joy_SetBackend(nullptr);
        joy_Init(nullptr, SysMgr.hWnd);
        ASSERT_NE(joy_Globals.selected, nullptr);
        game_UseJoystick = 1;
        game_ThrottleAxis = 1;
        game_RudderAxis = 1;
        input_InitForMission();
    }
    void TearDown() override {
        joy_Release();
        inject::DetachStick(stick);
        inject::AllowBackgroundSticks(false);
        JoyState = JoyStateBlock{};
        Sampling::TearDown();
    }
    int stick = -1;
};

TEST_F(JoySampling, APressBindingFiresOncePerPress) {
    inject::StickButton(stick, 0, true);  // button 1: attack_1
    EXPECT_EQ(frame(), (Seen{{149, 0, 0, 0, 0}}));
    EXPECT_EQ(frame(), Seen{});
    EXPECT_EQ(frame(), Seen{});
    inject::StickButton(stick, 0, false);
    EXPECT_EQ(frame(), Seen{});
    inject::StickButton(stick, 0, true);
    EXPECT_EQ(frame(), (Seen{{149, 0, 0, 0, 0}}));
    inject::StickButton(stick, 0, false);
    inject::StickButton(stick, 2, true);  // button 3: cycleweaponN
    EXPECT_EQ(frame(), (Seen{{211, 0, 0, 0, 0}}));
}

TEST_F(JoySampling, AHeldButtonBindingCarriesItsHoldOnAnyButtonAndNeedsItsModifier) {
    KeyBinding& b = free_Binding(KEYB_HELD);
    b.joyButton = 6;  // past the counted five of its word
    b.modifierJoy = 7;
    input_InitForMission();
    inject::StickButton(stick, 5, true);
    EXPECT_EQ(frame(), Seen{});
    inject::StickButton(stick, 6, true);
    // The counters move before the poll: button 6 was seen down one frame ago.
    EXPECT_EQ(frame(), (Seen{{kFreeSlot, 0, 3, 0, 0}}));
    EXPECT_EQ(frame(), (Seen{{kFreeSlot, 0, 6, 0, 0}}));
    EXPECT_EQ(frame(), (Seen{{kFreeSlot, 0, 9, 0, 0}}));
    inject::StickButton(stick, 6, false);
    EXPECT_EQ(frame(), Seen{});
}

TEST_F(JoySampling, AnAxisGivesItsValueInvertedOnRequest) {
    inject::StickAxis(stick, 1, 32767);  // y: pitch
    EXPECT_EQ(frame(), (Seen{{265, 1023, 0, 0, 0}}));
    game_JoyInvert[0] = 1;
    EXPECT_EQ(frame(), (Seen{{265, -1023, 0, 0, 0}}));
    inject::StickAxis(stick, 1, 0);
    EXPECT_EQ(frame(), Seen{});
}
