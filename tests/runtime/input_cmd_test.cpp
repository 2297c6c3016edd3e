// The command queues, the per-frame input step, the dispatcher's entry
// checks and hand-offs, the mission set-up and the journal record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "input_support.h"
#include "runtime/key_state.h"
#include "testkit/sdl_inject.h"

namespace {

// A free slot of the sorted table, for bindings made by a test.
constexpr int32_t kFreeSlot = 500;

// Drives commands through the input step: they are queued, journaled if a recording is open,
// released when their frame comes, and offered to the handlers after the dispatcher's checks. Most
// tests queue something, call frame() and compare what reached the player's class handler,
// recorded in dispatch_Tail().seen; others call cmd_Dispatch directly to test the checks alone.
// Queues, table and game state are globals, so loops over cases set them anew each time. This
// helper claims slot 500 with command 500, because the dispatcher looks a command up in the slot
// of its code.
KeyBinding& free_Binding(uint32_t flags, uint32_t category = 5) {
    KeyBinding& b = key_Bindings[kFreeSlot];
    b = KeyBinding{};
    b.command = kFreeSlot;
    b.flags = flags;
    b.category = category;
    return b;
}

// The records of the recording made in the test's folder, closing it.
std::vector<PlayerCommand> journal_Records() {
    // Closing comes first, so that the file read next is finished. A test can therefore call this
    // once per recording, after its last command.
    replay_CloseRecord();
    const JournalFile j = journal_Read("kuvrc000.rcf");
    // EXPECT rather than ASSERT: the function returns a value, and a fatal assertion works only in
    // a void function.
    EXPECT_TRUE(j.complete);
    EXPECT_EQ(j.trailing, 0u);
    return j.records;
}

// A callback that does nothing, for a test that needs the chat line open but not its text.
void chat_Ignore(const char*) {}

}  // namespace

using Commands = InputTest;

TEST_F(Commands, TheThirtyThirdCommandIsLostAndTheRestAreDispatchedInOrder) {
    replay_OpenRecord();
    // The return value is the count after queueing, so the first command gives 1 and the last
    // gives 32.
    for (int32_t i = 0; i < kInputQueueSize; ++i) EXPECT_EQ(input_QueueCommand(300 + i, 0, i, 0, 0), i + 1);
    // A full queue drops the newcomer and returns its unchanged count, so a caller cannot tell a
    // lost 33rd command from a stored 32nd by this value.
    EXPECT_EQ(input_QueueCommand(400, 0, 0, 0, 0), kInputQueueSize);
    EXPECT_EQ(input_Queue.count, kInputQueueSize);
    // The lost command is not journaled either.
    const std::vector<PlayerCommand> journaled = journal_Records();
    ASSERT_EQ(journaled.size(), static_cast<size_t>(kInputQueueSize));
    // The 32nd command is 300 + 31 with first argument 31; a journaled 400 would have been the
    // last record instead.
    EXPECT_EQ(journaled.back(), (PlayerCommand{331, 0, 31, 0, 0}));
    const std::vector<Dispatched> seen = frame();
    ASSERT_EQ(seen.size(), static_cast<size_t>(kInputQueueSize));
    for (int32_t i = 0; i < kInputQueueSize; ++i) EXPECT_EQ(seen[i], (Dispatched{300 + i, i, 0, 0, 0}));
    EXPECT_EQ(input_Queue.count, 0);
}

// The queue is strictly first in, first out: 302 is due in frame 1 but waits behind 301 until
// frame 3, and then both go out together.
TEST_F(Commands, ACommandForALaterFrameBlocksTheQueueUntilItsFrame) {
    input_QueueCommand(301, 3, 0, 0, 0);
    input_QueueCommand(302, 1, 0, 0, 0);
    EXPECT_TRUE(frame().empty());  // frame 1
    EXPECT_TRUE(frame().empty());  // frame 2
    EXPECT_EQ(frame(), (std::vector<Dispatched>{{301, 0, 0, 0, 0}, {302, 0, 0, 0, 0}}));
    // The frames compare as signed values: a frame word past 2^31 is long due.
    input_QueueCommand(303, 0xFFFFFFF0u, 0, 0, 0);
    // This is frame 4. As a signed value 0xFFFFFFF0 is -16, which is before 4; compared unsigned,
    // the command would wait and block the queue.
    EXPECT_EQ(frame(), (std::vector<Dispatched>{{303, 0, 0, 0, 0}}));
    // Frame 0 makes every queued command due.
    input_QueueCommand(304, 1000, 0, 0, 0);
    // The step is called directly here, so the list of what was seen has to be emptied by hand.
    dispatch_Tail().seen.clear();
    input_ProcessFrame(0);
    EXPECT_EQ(dispatch_Tail().seen, (std::vector<Dispatched>{{304, 0, 0, 0, 0}}));
}

TEST_F(Commands, ACommandQueuedDuringDispatchIsHandledInTheSameFrame) {
    dispatch_Tail().onCommand = [](const Dispatched& d) {
        // The test for 301 matters: 302 passes through this hook as well, and queueing on every
        // command would keep the dispatch loop going.
        if (d.command == 301) input_QueueCommand(302, 0, 7, 0, 0);
    };
    input_QueueCommand(301, 0, 0, 0, 0);
    // The step must look at the queue's count again after each command; a count taken at the start
    // would leave 302 for the next frame.
    EXPECT_EQ(frame(), (std::vector<Dispatched>{{301, 0, 0, 0, 0}, {302, 7, 0, 0, 0}}));
}

TEST_F(Commands, InjectedCommandsComeAfterTheLiveOnesWithTheirTag) {
    replay_OpenRecord();
    // The 77 and the last argument 3 do not survive: the command goes out in the very next frame,
    // with kInputInjectedArg3 in place of the 3.
    input_QueueCommand2(149, 77, 1, 2, 3);
    input_QueueCommand(301, 0, 0, 0, 0);
    // Starts at 1 because one injected command is already waiting, which makes 32 in all.
    for (int32_t i = 1; i < kInputQueueSize; ++i) input_QueueCommand2(149, 0, 0, 0, 0);
    input_QueueCommand2(150, 0, 0, 0, 0);  // the 33rd is dropped
    EXPECT_EQ(input_InjectQueue.count, kInputQueueSize);
    const std::vector<Dispatched> seen = frame();
    ASSERT_EQ(seen.size(), 1u + 31u);  // the live one and 31 of the 32: the queue holds 32
    EXPECT_EQ(seen[0], (Dispatched{301, 0, 0, 0, 0}));
    EXPECT_EQ(seen[1], (Dispatched{149, 1, 2, kInputInjectedArg3, 0}));
    // The inject queue is emptied even though its last command found no room in the first queue;
    // that command is not kept for the next frame.
    EXPECT_EQ(input_InjectQueue.count, 0);
    // Only the live one was journaled before the frame; moved over through
    // the first queue, the injected ones are journaled there, for this frame.
    const std::vector<PlayerCommand> journaled = journal_Records();
    // One live record and 31 injected ones. The second word of the injected record is 1, the frame
    // in which it was moved over.
    ASSERT_EQ(journaled.size(), 32u);
    EXPECT_EQ(journaled[0], (PlayerCommand{301, 0, 0, 0, 0}));
    EXPECT_EQ(journaled[1], (PlayerCommand{149, 1, 1, 2, kInputInjectedArg3}));
}

// The whole 32-bit word is compared: 1 and 127 are left out, but the same codes with the top bit
// set are recorded.
TEST_F(Commands, EveryCommandWordButOneAnd127IsJournaled) {
    const struct {
        uint32_t command;
        bool journaled;
    } cases[] = {
        {1, false}, {127, false}, {0x80000001u, true}, {0x8000007Fu, true},
        {2, true},  {128, true},  {126, true},         {0, true},
    };
    // The commands below are queued with frame 0, yet their records carry 41: the journal takes
    // the current frame count.
    gameloop_FrameCount = 41;
    for (const auto& c : cases) {
        // Every case records under the same file name, so the previous file is removed and each
        // reading holds one case.
        std::filesystem::remove("kuvrc000.rcf");
        replay_OpenRecord();
        input_QueueCommand(c.command, 0, -5, 6, 7);
        // Recording happens at queueing, so the waiting command can be thrown away without
        // dispatching it.
        input_Queue.count = 0;
        const std::vector<PlayerCommand> expected =
            c.journaled ? std::vector<PlayerCommand>{{c.command, 41, -5, 6, 7}}
                        : std::vector<PlayerCommand>{};
        EXPECT_EQ(journal_Records(), expected) << c.command;
    }
}

TEST_F(Commands, TheRecordIsFiveLittleEndianWords) {
    const PlayerCommand c{0x80000095u, 0x01020304u, -2, 0x7FFFFFFF, kInputInjectedArg3};
    uint8_t bytes[kPlayerCommandRecordSize];
    input_PackCommand(&c, bytes);
    // Read in fours, low byte first: 0x80000095, then 0x01020304 as 4 3 2 1, -2 as FE FF FF FF,
    // 0x7FFFFFFF, and the injection mark as EE EE FF FF, which is 0xFFFFEEEE.
    const uint8_t expected[kPlayerCommandRecordSize] = {
        0x95, 0, 0, 0x80, 4, 3, 2, 1, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0xEE, 0xEE, 0xFF, 0xFF};
    EXPECT_EQ(std::memcmp(bytes, expected, sizeof bytes), 0);
    PlayerCommand back{};
    input_UnpackCommand(bytes, &back);
    // Unpacking must restore all five words, including the negative argument and the command's top
    // bit.
    EXPECT_EQ(std::memcmp(&back, &c, sizeof c), 0);
}

TEST_F(Commands, TheDispatcherRefusesByTheBindingsFlagsAndTheGamesState) {
    // The flag bits as the rows show them: 0x1 needs a living player, an unpaused game and a
    // mission still running, 0x40 needs a dead player, 0x400 waits for the start delay and 0x10 is
    // for single play. Category 8 is let through during the delay.
    const struct {
        const char* what;
        uint32_t flags;
        uint32_t category;
        bool dead, paused, delay, over, multiplayer;
        // An injected command is known by this argument. With flag 0x1 and the mission over, 0 is
        // refused while the tag passes, though in single play only.
        int32_t arg3;
        bool reaches;
    } cases[] = {
        {"plain", 0x0, 5, false, false, false, false, false, 0, true},
        {"living, alive", 0x1, 5, false, false, false, false, false, 0, true},
        {"living, dead", 0x1, 5, true, false, false, false, false, 0, false},
        {"dead only, alive", 0x40, 5, false, false, false, false, false, 0, false},
        {"dead only, dead", 0x40, 5, true, false, false, false, false, 0, true},
        {"living, paused", 0x1, 5, false, true, false, false, false, 0, false},
        {"plain, paused", 0x0, 5, false, true, false, false, false, 0, true},
        {"start delay runs", 0x400, 5, false, false, true, false, false, 0, false},
        {"start delay over", 0x400, 5, false, false, false, false, false, 0, true},
        {"rearm screen, start delay runs", 0x400, 8, false, false, true, false, false, 0, true},
        {"single play only, multiplayer", 0x10, 5, false, false, false, false, true, 0, false},
        {"single play only, single play", 0x10, 5, false, false, false, false, false, 0, true},
        {"living, mission over, from a key", 0x1, 5, false, false, false, true, false, 0, false},
        {"living, mission over, injected", 0x1, 5, false, false, false, true, false, kInputInjectionTag,
         true},
        {"living, mission over, injected, multiplayer", 0x1, 5, false, false, false, true, true,
         kInputInjectionTag, false},
        {"plain, mission over", 0x0, 5, false, false, false, true, true, 0, true},
    };
    for (const auto& c : cases) {
        // The binding is rebuilt for each row because the dispatcher can change it: the category 8
        // row loses its 0x400 flag.
        free_Binding(c.flags, c.category);
        player.flags = c.dead ? DCB_DEAD : 0;
        game_Paused = c.paused;
        // Any time left counts as a running delay; the 5 has no meaning of its own.
        session_Fake.startDelayLeft = c.delay ? 5 : 0;
        mp_MissionOver = c.over;
        mp_IsMultiplayer = c.multiplayer;
        dispatch_Tail().seen.clear();
        cmd_Dispatch(kFreeSlot, 1, 2, c.arg3, 1);
        const std::vector<Dispatched> expected =
            c.reaches ? std::vector<Dispatched>{{kFreeSlot, 1, 2, c.arg3, 1}} : std::vector<Dispatched>{};
        EXPECT_EQ(dispatch_Tail().seen, expected) << c.what;
    }
}

TEST_F(Commands, TheRearmScreenAndCommand252LoseTheStartDelayFlagForGood) {
    session_Fake.startDelayLeft = 3;
    // A reference into the table, so the dispatcher's change to the flags shows through it: 0x401
    // without 0x400 leaves 0x1.
    KeyBinding& rearm = free_Binding(0x401, 8);
    cmd_Dispatch(kFreeSlot, 0, 0, 0, 0);
    EXPECT_EQ(rearm.flags, 0x1u);
    key_Bindings[252].flags = 0x400;
    // Category 2, not 8, so it is the code 252 itself that earns the exemption.
    key_Bindings[252].category = 2;
    cmd_Dispatch(252, 0, 0, 0, 0);
    EXPECT_EQ(key_Bindings[252].flags, 0u);
    EXPECT_EQ(dispatch_Tail().seen.size(), 2u);
    // Any other binding keeps it.
    key_Bindings[253].flags = 0x400;
    cmd_Dispatch(253, 0, 0, 0, 0);
    EXPECT_EQ(key_Bindings[253].flags, 0x400u);
    // Still two: command 253 was refused, as the delay is still running.
    EXPECT_EQ(dispatch_Tail().seen.size(), 2u);
}

TEST_F(Commands, CodesOutsideTheTableAreIgnored) {
    // -1 lies just below the first slot, 768 above the table, and the last two are near the ends
    // of the 32-bit range. Each must be turned away before it is used as an index.
    for (int32_t code : {-1, 768, 0x7FFFFFFF, -0x7FFFFFFF}) cmd_Dispatch(code, 0, 0, 0, 0);
    EXPECT_TRUE(dispatch_Tail().seen.empty());
    // Not even the world's handlers hear of such a code; the refusal comes before any offer.
    EXPECT_TRUE(calls("cmd_").empty());
}

// The order is the world's handlers, the class handler of the local player, then the system
// commands, and the first taker ends it. The help screen's flag shows whether the last stage was
// reached, so its value carries from one part of the test to the next.
TEST_F(Commands, TheHandlersAreOfferedTheCommandInTurn) {
    // Nobody takes it: the system commands get it last (9 flips the help screen).
    dispatch_Tail().takes = 0;
    cmd_Dispatch(9, 1, 2, 3, 1);
    EXPECT_EQ(calls("cmd_"), (std::vector<std::string>{"cmd_OfferToHandlers(9,1,2,3,1)"}));
    EXPECT_EQ(dispatch_Tail().seen, (std::vector<Dispatched>{{9, 1, 2, 3, 1}}));
    EXPECT_EQ(overlay_HelpShown, 1);
    // The player's class takes it.
    fake_ResetLog();
    // A fresh tail takes commands again, after the part above where it declined them.
    dispatch_Tail() = DispatchTail{};
    cmd_Dispatch(9, 0, 0, 0, 0);
    EXPECT_EQ(calls("cmd_"), (std::vector<std::string>{"cmd_OfferToHandlers(9,0,0,0,0)"}));
    EXPECT_EQ(overlay_HelpShown, 1);
    // A handler of the world takes it first.
    fake_ResetLog();
    dispatch_Tail() = DispatchTail{};
    world_Fake.offerResult = 1;
    cmd_Dispatch(9, 0, 0, 0, 0);
    EXPECT_TRUE(dispatch_Tail().seen.empty());
    EXPECT_EQ(calls("cmd_"), (std::vector<std::string>{"cmd_OfferToHandlers(9,0,0,0,0)"}));
    EXPECT_EQ(overlay_HelpShown, 1);
    // Without a local player the system commands follow the world's handlers.
    fake_ResetLog();
    world_Fake.offerResult = 0;
    // With no local player there is no class handler to ask, so the command falls through and
    // flips the help screen back from 1 to 0.
    player_LocalObject = nullptr;
    cmd_Dispatch(9, 0, 0, 0, 0);
    EXPECT_EQ(calls("cmd_"), (std::vector<std::string>{"cmd_OfferToHandlers(9,0,0,0,0)"}));
    EXPECT_EQ(overlay_HelpShown, 0);
}

TEST_F(Commands, TheFrameStartsWithTheCameraAndControlWordsCleared) {
    // Every bit is set beforehand, so the result shows exactly which ones the frame clears: 0x10
    // and 0x40.
    input_CameraFlags = 0xFFFFFFFFu;
    for (uint32_t& w : input_ControlWords.word) w = 0x12345678;
    for (uint16_t& h : input_ControlWords.half) h = 0x1234;
    frame();
    EXPECT_EQ(input_CameraFlags, ~0x50u);
    EXPECT_EQ(input_ControlWords.word[0], 0u);
    EXPECT_EQ(input_ControlWords.word[1], 0u);
    // Half word 4 is the exception and keeps its value across frames; clearing the array as a
    // whole would break this.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(input_ControlWords.half[i], i == 4 ? 0x1234 : 0) << i;
}

TEST_F(Commands, DemoPlaybackSkipsTheMouseAndJoystickAndPlaysAfterTheLiveQueue) {
    write_File("played.rcf", journal_Bytes({{302, 1, 0, 0, 0}}));
    ASSERT_EQ(replay_OpenPlayback("played.rcf"), 1);
    demo_PlaybackActive = 1;
    // The joystick is switched on so that the playback, not the option, is what keeps it from
    // being polled.
    game_UseJoystick = 1;
    JoyState.buttons[0] = 1;        // a poll would clear it: no stick is selected
    inject::MouseMotion(330, 240);  // would turn the player
    input_QueueCommand(301, 0, 0, 0, 0);
    // The played command is due in frame 1 as well, but comes second. A turn from the mouse would
    // appear as a third entry.
    EXPECT_EQ(frame(), (std::vector<Dispatched>{{301, 0, 0, 0, 0}, {302, 0, 0, 0, 0}}));
    EXPECT_EQ(JoyState.buttons[0], 1u);
    // The joystick block is global, so the pressed button is taken out again for later tests.
    JoyState = JoyStateBlock{};
}

TEST_F(Commands, ScrollLockQueuesTheForwardCommandEveryFrameEvenWhileChatting) {
    key_SetLockState(VK_SCROLL, 1);
    // No key is held here; the lock state alone produces the command, with 1 as its third
    // argument.
    EXPECT_EQ(frame(), (std::vector<Dispatched>{{152, 0, 0, 1, 0}}));
    chat_SetText("", nullptr, chat_Ignore, 10);
    EXPECT_EQ(frame(), (std::vector<Dispatched>{{152, 0, 0, 1, 0}}));
    key_SetScrollLockOff();
    EXPECT_TRUE(frame().empty());
}

TEST_F(Commands, ThePlayersInputHookEndsTheFrame) {
    // Static, so that the lambda can reach it without a capture.
    static int hooked;
    hooked = 0;
    // One more than the commands seen so far: 0 means the hook never ran, 1 that it ran before the
    // dispatch, 2 after it.
    definition.inputHook = [] { hooked = static_cast<int>(dispatch_Tail().seen.size()) + 1; };
    input_QueueCommand(301, 0, 0, 0, 0);
    frame();
    EXPECT_EQ(hooked, 2);  // after the dispatch
}

TEST_F(Commands, TheMissionSetUpBuildsTheScanListsModifierBoundFirst) {
    // Turns a list of slots into names, so that a failure shows bindings rather than numbers.
    const auto names = [](const InputScanList& list) {
        std::vector<std::string> v;
        for (int32_t i = 0; i < list.count; ++i) v.push_back(key_Bindings[list.slot[i]].name);
        return v;
    };
    // The two wheel bindings with Ctrl, then the rest by slot.
    EXPECT_EQ(names(input_MouseList),
              (std::vector<std::string>{"ScopeZeroInc", "ScopeZeroDec", "scope", "cycleweaponN", "attack_1",
                                        "attack_2", "lookpitch", "turn_left_abs", "Prone", "cycleweaponP"}));
    // No held default has a modifier: all 32 by slot.
    const std::vector<std::string> held = names(input_HeldList);
    // ASSERT, because the next check takes the first six elements.
    ASSERT_EQ(held.size(), 32u);
    EXPECT_EQ(std::vector<std::string>(held.begin(), held.begin() + 6),
              (std::vector<std::string>{"Objectives", "strafe_right_alt", "alt_move_back", "strafe_left_alt",
                                        "rudder_alt", "move_forward"}));
    EXPECT_EQ(held.back(), "Last_move");
    // Without the throttle and rudder options, the joystick list: the button
    // rows and the axis rows of axes 0 and 1, by slot.
    EXPECT_EQ(names(input_JoyList),
              (std::vector<std::string>{"pause", "cycleweaponN", "attack_1", "attack_2", "pitch", "rudder"}));
    // A held binding with a modifier goes first.
    KeyBinding& b = free_Binding(KEYB_HELD);
    std::snprintf(b.name, sizeof b.name, "made");
    b.modifierJoy = 4;
    input_InitForMission();
    // By slot alone, 500 would come after entries such as "Objectives"; only the joystick modifier
    // puts it in front.
    EXPECT_EQ(names(input_HeldList).front(), "made");
    EXPECT_EQ(names(input_HeldList).size(), held.size() + 1);
}

TEST_F(Commands, TheAxisMaskFollowsTheThrottleAndRudderOptions) {
    const struct {
        int32_t throttle, rudder;
        uint32_t mask;
    } cases[] = {{1, 1, 0xFF000}, {0, 1, 0xFB000}, {1, 0, 0xF7000}, {0, 0, 0xF3000}};
    for (const auto& c : cases) {
        game_ThrottleAxis = c.throttle;
        game_RudderAxis = c.rudder;
        // The options take effect only when the set-up runs, so it is repeated for each pair.
        input_InitForMission();
        EXPECT_EQ(input_AxisMask, c.mask) << c.throttle << c.rudder;
        // The joystick list holds the enabled axis rows and the button rows.
        bool rudderAlt = false, collective = false;
        for (int32_t i = 0; i < input_JoyList.count; ++i) {
            rudderAlt = rudderAlt || std::strcmp(key_Bindings[input_JoyList.slot[i]].name, "rudder_alt") == 0;
            collective =
                collective || std::strcmp(key_Bindings[input_JoyList.slot[i]].name, "collective") == 0;
        }
        // "rudder_alt" goes with the rudder option and "collective" with the throttle option, each
        // independent of the other.
        EXPECT_EQ(rudderAlt, c.rudder != 0);
        EXPECT_EQ(collective, c.throttle != 0);
    }
}

TEST_F(Commands, HatButtonsJoinTheJoystickListOnlyWithTheHatOption) {
    KeyBinding& b = free_Binding(0x0);
    b.joyButton = 130;
    // Reads the global list at each call, so one helper serves after every new set-up.
    const auto listed = [] {
        for (int32_t i = 0; i < input_JoyList.count; ++i) {
            if (input_JoyList.slot[i] == kFreeSlot) return true;
        }
        return false;
    };
    input_InitForMission();
    EXPECT_FALSE(listed());
    game_HatAsButtons = 1;
    input_InitForMission();
    EXPECT_TRUE(listed());
    b.joyButton = 133;  // past the first hat: always listed
    game_HatAsButtons = 0;
    input_InitForMission();
    EXPECT_TRUE(listed());
}

TEST_F(Commands, TheMissionSetUpClearsWhatCameBeforeAndPreparesTheRest) {
    // Leaves a key event in the ring, something for the set-up to discard.
    inject::Press(sc::A);
    sys_PumpMessages();
    input_QueueCommand(301, 0, 0, 0, 0);
    input_QueueCommand2(149, 0, 0, 0, 0);
    input_KeySeen['A'] = 1;
    key_Keyboard.keyDown['Q'] = 1;
    // Two different counters with different values, so the checks below can tell which one each
    // timer was started from.
    gameloop_FrameCount = 17;
    client_FrameCount = 900;
    sys_SetMouseHandlerList(nullptr);
    msg_AddMessageLine("from the last mission", 0);
    chat_CheckRepeat("sent in the last mission");
    input_PromptLetters = PromptLetters{};
    // Emptied just before the set-up, so the log can hold only what the set-up itself calls.
    fake_ResetLog();
    input_InitForMission();
    EXPECT_EQ(key_GetNext(), 0u);
    EXPECT_EQ(key_Keyboard.keyDown['Q'], 0);
    EXPECT_EQ(input_Queue.count, 0);
    EXPECT_EQ(input_InjectQueue.count, 0);
    EXPECT_EQ(input_KeySeen['A'], 0);
    EXPECT_EQ(input_LastHoldFrame, 17u);
    EXPECT_EQ(chat_LastSendTime, 900u);
    // ASSERT keeps the next line from reading a handler that was not installed. The list was
    // dropped above, so the set-up must have put this one back.
    ASSERT_EQ(MouseState.handlerCount, 1u);
    EXPECT_EQ(MouseState.handlers[0], &player_OnMouse);
    // An empty prefix matches every logged call: the set-up made none.
    EXPECT_TRUE(calls("").empty());
    for (const auto& channel : msg_Channels) EXPECT_STREQ(channel[0].text, "");
    EXPECT_STREQ(chat_RecentLines[kChatRecentLines - 1].text, "");
    // Without a text table the letters are the defaults.
    EXPECT_EQ(input_PromptLetters.yes, uint32_t{'Y'});
    EXPECT_EQ(input_PromptLetters.save, uint32_t{'S'});
    int rect[4];
    ASSERT_TRUE(inject::WindowMouseRect(rect));
    // The last column and row are included, which makes an area of 640 by 480.
    EXPECT_EQ(std::vector<int>(rect, rect + 4), (std::vector<int>{0, 0, 639, 479}));
}

TEST_F(Commands, ClearingTheQueuesEmptiesTheRingTheKeysAndTheSeenFlags) {
    // Pressed and not released, so both the ring and the key-down table have something to lose.
    inject::Key(sc::A, true);
    sys_PumpMessages();
    input_QueueCommand(301, 0, 0, 0, 0);
    input_QueueCommand2(149, 0, 0, 0, 0);
    input_KeySeen[0x41] = 1;
    MouseState.x = 400;
    input_ClearQueues();
    EXPECT_EQ(key_GetNext(), 0u);
    EXPECT_EQ(key_Keyboard.keyDown['A'], 0);
    EXPECT_EQ(input_Queue.count, 0);
    EXPECT_EQ(input_InjectQueue.count, 0);
    EXPECT_EQ(input_KeySeen[0x41], 0);
    EXPECT_EQ(MouseState.x, MOUSE_DRAIN_X);  // recentred
    // Not while the window lacks the focus.
    SysMgr.active.store(0);
    MouseState.x = 400;
    input_ClearQueues();
    EXPECT_EQ(MouseState.x, 400);
}
