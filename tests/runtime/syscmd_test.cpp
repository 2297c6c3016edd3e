// The system commands, typed command lines and prompt keys, with the sample
// game texts, the default bindings and a local player whose class handler
// passes every command on to the system commands.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "input_support.h"
#include "mkstrtab/strtab_write.h"
#include "runtime/crc32.h"
#include "runtime/text.h"
#include "testkit/sdl_inject.h"

namespace {

using Seen = std::vector<Dispatched>;

// SDL scancodes of the keys the prompts are tried with.
constexpr int kScanN = 17;
constexpr int kScanY = 28;
constexpr int kScanNum0 = 39;
constexpr int kScanNum3 = 32;

// Virtual-key codes, the form input_PromptKey takes directly. The scancodes above are for
// inject::Press, whose keys are handled in the next frame.
constexpr uint32_t kVkPageUp = 0x21;
constexpr uint32_t kVkPageDown = 0x22;
constexpr uint32_t kVkEnter = 0x0D;
constexpr uint32_t kVkSpace = 0x20;

}  // namespace

// There are two ways in. run() dispatches a command at once, so its effect can be checked on the
// next line, while typed lines and injected keys need a frame() before what they queue is
// dispatched.
class SystemCommands : public InputTest {
protected:
    // copy_file throws when its target exists, so the working directory must hold no gametext.bin
    // when a test starts.
    void SetUp() override {
        InputTest::SetUp();
        std::filesystem::copy_file(std::filesystem::path(KESTREL_SAMPLE_DATA) / "gametext.bin",
                                   "gametext.bin");
        text_GameTable = text_LoadTable("gametext.bin", 0x1000);
        ASSERT_NE(text_GameTable, nullptr);
        // The letters are read out of text_GameTable, so this has to follow the load.
        input_SetPromptLetters();
        dispatch_Tail().takes = 0;
    }
    // Undoes SetUp in reverse, the tables before the base class. A test may have released and
    // reloaded them itself, as the one for the prompt letters does.
    void TearDown() override {
        text_ReleaseTables();
        InputTest::TearDown();
    }
    // Goes past the input queue and the frame. A command that queues others leaves them in
    // input_Queue, where a test can read them or let frame() dispatch them. A nonzero reverse
    // stands for the reverse bit that a key can send and a typed line cannot.
    static void run(int32_t command, int32_t arg1 = 0, int32_t arg2 = 0, int32_t arg3 = 0,
                    uint32_t reverse = 0) {
        cmd_Dispatch(command, arg1, arg2, arg3, reverse);
    }
    // The line typed; what the next frame dispatched.
    Seen typed(const char* line) {
        // This queues the command of a matching binding but does not dispatch it, so state such as
        // game_MouseScale may be checked only after the frame.
        cmd_ExecuteLine(line);
        return frame();
    }
    static std::string lastMessage() { return msg_Channels[MSG_MESSAGE_LOG][0].text; }
    // Built from pointer and length, not as a C string, so that zero bytes inside or at the end of
    // the message stay in the result and can be compared.
    static std::string lastSent() {
        const SessionFakeMessage& m = session_FakeCalls.last;
        return std::string(reinterpret_cast<const char*>(m.bytes), m.length);
    }
};

// An argument of 0 means a step of 16, any other is the new scale, and both are held to 1 to 511.
// From 128 a bare word gives 128 + 16 = 144, and from 500 it gives 516, cut to 511. With the
// reverse bit the step is taken off: 128 - 16 = 112.
TEST_F(SystemCommands, TypedMouseScaleLinesSetTheScaleAndSayIt) {
    const struct {
        const char* line;
        int32_t before, after;
        Seen seen;
    } cases[] = {
        {"mousescale 600", 128, 511, {{20, 600, 0, 0, 0}}},
        {"mousescale", 128, 144, {{20, 0, 0, 0, 0}}},  // no reverse bit from a typed line
        {"mousescale -5", 128, 1, {{20, -5, 0, 0, 0}}},
        {"MouseScale 200", 128, 200, {{20, 200, 0, 0, 0}}},
        {"mousescale 99999999999", 128, 511, {{20, INT_MAX, 0, 0, 0}}},  // a number past the range saturates
        {"mousescale", 500, 511, {{20, 0, 0, 0, 0}}},
    };
    for (const auto& c : cases) {
        // Set afresh for each case, because the bare word's result depends on the scale it starts
        // from.
        game_MouseScale = c.before;
        EXPECT_EQ(typed(c.line), c.seen) << c.line;
        EXPECT_EQ(game_MouseScale, c.after) << c.line;
        EXPECT_EQ(lastMessage(), "Mouse sensitivity set to " + std::to_string(c.after)) << c.line;
    }
    // Command 20 with the reverse bit, as a key would send it, lowers it.
    game_MouseScale = 128;
    run(20, 0, 0, 0, 1);
    EXPECT_EQ(game_MouseScale, 112);
}

// Words are split at blanks and commas, and the first picks the binding without regard to case. Up
// to three numbers become the arguments and those left out are 0. A fifth word drops the whole
// line instead of being ignored.
TEST_F(SystemCommands, ATypedLineQueuesItsBindingsCommandWithUpToThreeNumbers) {
    KeyBinding& coded = key_Bindings[500];
    coded = KeyBinding{};
    coded.command = 500;
    char crc[16];
    // The width of 8 pads with blanks, not zeros, so a CRC below 0x10000000 is stored with leading
    // blanks. The lookup has to format the word's CRC the same way to find it.
    std::snprintf(crc, sizeof crc, "%8x", crc32_Compute("Countersign", 11));
    std::snprintf(coded.name, sizeof coded.name, "%s", crc);
    const struct {
        const char* line;
        Seen seen;
    } cases[] = {
        // "move_forward" sits in slot 109 after the start-up sort.
        {"move_forward", {{152, 0, 0, 0, 0}}},
        {"MOVE_FORWARD 7", {{152, 7, 0, 0, 0}}},
        {"move_forward 1 2 3", {{152, 1, 2, 3, 0}}},
        {"move_forward 1 2 3 4", {}},  // five words
        {"  move_forward   5,6 ", {{152, 5, 6, 0, 0}}},
        {"no_such_binding 1", {}},
        {"", {}},
        // A binding named by the CRC-32 of the word.
        {"Countersign 9", {{500, 9, 0, 0, 0}}},
        {"countersign", {}},  // the CRC form is of the word as typed
        // Repeating the typed line names itself: it would repeat for ever.
        {"repeatcommand", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(typed(c.line), c.seen) << c.line;
}

// The four letters match in any case, and what follows them goes out as it stands: the blank,
// "hello" and the closing zero, 1 + 5 + 1 = 7 bytes. No binding's command is queued for such a
// line.
TEST_F(SystemCommands, StatSendsTheRestOfTheLineToTheHost) {
    for (const char* line : {"stat hello", "STAT hello", "sTaT hello"}) {
        // Cleared for each spelling, so that a message left by the one before cannot pass for this
        // one's.
        session_FakeCalls = SessionFakeCalls{};
        EXPECT_EQ(typed(line), Seen{});
        EXPECT_EQ(session_FakeCalls.last.id, 30u);
        EXPECT_EQ(session_FakeCalls.last.resend, -1);
        EXPECT_EQ(lastSent(), std::string(" hello\0", 7)) << line;
    }
    session_FakeCalls = SessionFakeCalls{};
    // One letter short of the word, so nothing may be sent.
    typed("sta");
    EXPECT_EQ(session_FakeCalls.messages, 0);
}

// With local output the client's console is asked first, then the coded commands. Without it only
// the server's console is asked. The first to take the line ends the search, and the bindings get
// it only when all have declined.
TEST_F(SystemCommands, TheSessionsHandlersTakeLinesBeforeTheBindings) {
    const struct {
        const char* what;
        int32_t localOutput, consoleTakes, codedTakes;
        std::vector<std::string> calls;
        Seen seen;
    } cases[] = {
        {"nobody takes it",
         1,
         0,
         0,
         {"client_HandleConsoleCommand(move_forward)", "client_SendCodedCommand(move_forward)"},
         {{152, 0, 0, 0, 0}}},
        {"the client's console", 1, 1, 0, {"client_HandleConsoleCommand(move_forward)"}, {}},
        {"a coded command",
         1,
         0,
         1,
         {"client_HandleConsoleCommand(move_forward)", "client_SendCodedCommand(move_forward)"},
         {}},
        {"the dedicated host's console", 0, 1, 0, {"server_HandleConsoleCommand(move_forward)"}, {}},
    };
    for (const auto& c : cases) {
        mp_LocalOutput = c.localOutput;
        session_Fake.consoleTakes = c.consoleTakes;
        session_Fake.codedTakes = c.codedTakes;
        fake_ResetLog();
        cmd_ExecuteLine("move_forward");
        // The log is read one prefix at a time, so the order holds within a prefix but not between
        // the two. That is enough here, as no case expects calls from both.
        std::vector<std::string> got = calls("client_");
        for (const std::string& s : calls("server_")) got.push_back(s);
        EXPECT_EQ(got, c.calls) << c.what;
        // Besides giving the result, the frame uses up what the line queued, so that it does not
        // turn up in the next case.
        EXPECT_EQ(frame(), c.seen) << c.what;
    }
    // A line without a word goes no further than the consoles.
    mp_LocalOutput = 1;
    // The last case left consoleTakes at 1. Without this reset the console would take the line,
    // and the test would not show that a line without a word stops there by itself.
    session_Fake = SessionFakeSetup{};
    fake_ResetLog();
    cmd_ExecuteLine(" , ");
    EXPECT_EQ(calls("client_"), (std::vector<std::string>{"client_HandleConsoleCommand( , )"}));
}

// Command 126 runs chat_LastLine through the same path as a typed line. Though run() dispatches
// 126 at once, the command of the repeated line is only queued and shows up in the next frame.
TEST_F(SystemCommands, TheRepeatCommandRunsTheLastLineEnteredAgain) {
    std::snprintf(chat_LastLine, sizeof chat_LastLine, "mousescale 300");
    run(126);
    EXPECT_EQ(frame(), (Seen{{20, 300, 0, 0, 0}}));
    EXPECT_EQ(game_MouseScale, 300);
    // Entering "repeatcommand" itself is the last line then: it ends.
    chat_SetText("", nullptr, cmd_ExecuteLine, 60);
    // The text goes in key by key through the chat editor, because entering it there is what makes
    // it the last line. Calling cmd_ExecuteLine alone would not test that.
    for (const char* c = "repeatcommand"; *c; ++c) chat_EditKey(static_cast<uint8_t>(*c), 0);
    chat_EditKey(13, 0x0D);
    EXPECT_EQ(frame(), Seen{});
    run(126);
    EXPECT_EQ(frame(), Seen{});
}

// One press of Escape does one thing: while the game is paused it only ends the pause, and the
// prompt needs a second press. The keys are injected, so this also covers the prompt getting a
// letter before the bindings do.
TEST_F(SystemCommands, EscapeUnpausesThenOpensThePromptWhoseLettersAnswerIt) {
    const auto press = [this](int scancode) {
        inject::Press(scancode);
        return frame();
    };
    run(34);  // pause
    ASSERT_EQ(game_Paused, 1);
    EXPECT_EQ(press(sc::Escape), (Seen{{21, 0, 3, 0, 0}}));
    EXPECT_EQ(game_Paused, 0);
    EXPECT_EQ(overlay_EscapePrompt, 0);
    press(sc::Escape);
    EXPECT_EQ(overlay_EscapePrompt, 1);
    // The No letter closes it and goes no further (N is also Night Vision).
    EXPECT_EQ(press(kScanN), Seen{});
    EXPECT_EQ(overlay_EscapePrompt, 0);
    press(sc::Escape);
    // Drops the calls logged so far, so that the one sound below belongs to the Yes letter.
    fake_ResetLog();
    EXPECT_EQ(press(kScanY), (Seen{{3, 0, 0, 0, 0}}));
    EXPECT_EQ(mission_EndStatus, kEndStatusLeaveMission);
    EXPECT_EQ(calls("sound_Play2D"), (std::vector<std::string>{"sound_Play2D(0)"}));
}

// The save's name is made from the current mission's name, so mission_Name has to be set first.
// Digit 3 on m01.bms for player 0 asks for 0m013.bmx and closes the prompt, while 0 leaves it up.
TEST_F(SystemCommands, ADigitInTheEscapePromptAsksForThatSavedGame) {
    std::snprintf(mission_Name, sizeof mission_Name, "m01.bms");
    overlay_EscapePrompt = 1;
    inject::Press(kScanNum0);  // 0 is no save slot: it goes to the bindings
    frame();
    EXPECT_EQ(overlay_EscapePrompt, 1);
    EXPECT_STREQ(mission_Fake.requestedSave, "");
    inject::Press(kScanNum3);
    EXPECT_EQ(frame(), Seen{});
    EXPECT_EQ(overlay_EscapePrompt, 0);
    EXPECT_STREQ(mission_Fake.requestedSave, "0m013.bmx");
}

// The name is the player's number, the mission's name without path and extension, the digit and
// ".bmx". Both kinds of slash end a path part, so "../" leaves an empty middle and player 2 with
// digit 1 gets "21.bmx". The last mission name has 30 characters and would need 1 + 30 + 1 + 4 =
// 36. That does not fit, and it is refused, not cut short.
TEST_F(SystemCommands, TheSavedGameNameIsABareNameThatFits) {
    const struct {
        const char* mission;
        int32_t player, digit;
        const char* name;  // none: no name
    } cases[] = {
        {"m01.bms", 0, 3, "0m013.bmx"},
        {"m02.bms", 4, 9, "4m029.bmx"},
        {"noext", 1, 1, "1noext1.bmx"},
        {"missions/m03.bms", 0, 2, "0m032.bmx"},
        {"..\\..\\evil.bms", 0, 5, "0evil5.bmx"},
        {"../", 2, 1, "21.bmx"},
        {"a_mission_name_of_thirty_chars.bms", 0, 1, nullptr},
    };
    for (const auto& c : cases) {
        std::snprintf(mission_Name, sizeof mission_Name, "%s", c.mission);
        fe_CurrentPlayer = c.player;
        char name[kSaveNameSize] = "";
        const bool made = input_SavedGameName(c.digit, name, sizeof name);
        EXPECT_EQ(made, c.name != nullptr) << c.mission;
        // The buffer is compared only when a name was made. What it holds after a refusal is not
        // laid down here.
        if (c.name != nullptr) {
            EXPECT_STREQ(name, c.name) << c.mission;
        }
    }
}

// A result of 1 means the key is used up, 0 that it goes on to the bindings. A prompt that is up
// shuts out those after it even when it has no use for the key: Page Down with the escape prompt
// over the help screen gives 0. The result is not the same as having acted, since A and S after a
// multiplayer game do their work and still return 0.
TEST_F(SystemCommands, OnlyTheFirstPromptThatIsUpDecides) {
    const struct {
        const char* what;
        void (*set)();
        uint32_t key;
        int32_t taken;
        std::vector<std::string> calls;
    } cases[] = {
        {"the escape prompt before the emote menu",
         [] {
             overlay_EscapePrompt = 1;
             overlay_EmoteMenu = 1;
         },
         '2',
         1,
         {"save_RequestLoad(02.bmx)"}},
        {"the escape prompt leaves other keys",
         [] { overlay_EscapePrompt = overlay_HelpShown = 1; },
         kVkPageDown,
         0,
         {}},
        {"the emote menu", [] { overlay_EmoteMenu = 1; }, '4', 1, {"client_SendEmote(4)"}},
        {"the emote menu before the mission's end",
         [] { overlay_EmoteMenu = mp_MissionOver = 1; },
         'R',
         0,
         {}},
        {"the mission's end in single play: restart",
         [] {
             mp_MissionOver = 1;
             game_Held = 1;
         },
         'R',
         1,
         {}},
        {"the mission's end in single play leaves the help screen",
         [] { mp_MissionOver = overlay_HelpShown = 1; },
         kVkPageDown,
         0,
         {}},
        {"the statistics pages after a multiplayer game",
         [] { mp_MissionOver = mp_IsMultiplayer = 1; },
         kVkPageDown,
         1,
         {"overlay_SetStatsSide(1)"}},
        {"the advanced statistics go on to the bindings",
         [] { mp_MissionOver = mp_IsMultiplayer = 1; },
         'A',
         0,
         {"overlay_ToggleStats"}},
        {"the statistics file goes on to the bindings",
         [] { mp_MissionOver = mp_IsMultiplayer = 1; },
         'S',
         0,
         {"overlay_WriteStatsFile"}},
        {"a cooperative game ends as single play",
         [] {
             mp_MissionOver = mp_IsMultiplayer = 1;
             mp_GameType = 2;
         },
         kVkEnter,
         1,
         {}},
        {"a dead player respawns", [] { mp_IsMultiplayer = 1; }, kVkSpace, 1, {}},
        {"the host's status screen",
         [] {
             mp_IsMultiplayer = 1;
             overlay_HostListMode = 1;
         },
         kVkEnter,
         1,
         {"server_ToggleStatusDetail"}},
        {"the help screen's pages", [] { overlay_HelpShown = 1; }, kVkPageUp, 1, {}},
        {"the briefing's pages",
         [] { overlay_Briefing = kOverlayBriefingShown; },
         kVkPageUp,
         1,
         {"overlay_SetInfoPage(-1)"}},
        {"the help screen before the briefing",
         [] {
             overlay_HelpShown = 1;
             overlay_Briefing = kOverlayBriefingShown;
         },
         kVkPageDown,
         1,
         {}},
        {"nothing up", [] {}, kVkPageDown, 0, {}},
    };
    for (const auto& c : cases) {
        // The resets come before set(), which would otherwise be undone, and the log is cleared
        // after it, so that only calls made by the key itself are compared.
        hud_ResetFake();
        session_ResetFake();
        mission_ResetFake();
        game_Held = 0;
        player.flags = 0;
        input_Queue.count = 0;
        c.set();
        // Worked out from what set() left behind. It holds for the respawn case alone, as the
        // other multiplayer cases have the mission over or the host's list up, and the status
        // screen is tried with a living player.
        if (mp_IsMultiplayer && !mp_MissionOver && !overlay_HostListMode) player.flags = DCB_DEAD;
        fake_ResetLog();
        EXPECT_EQ(input_PromptKey(c.key), c.taken) << c.what;
        // Collected prefix by prefix, which loses the order between prefixes. No case expects more
        // than one call, so nothing is missed. In "02.bmx" the parts are player 0, an empty
        // mission name and digit 2.
        std::vector<std::string> got = calls("save_");
        for (const char* prefix : {"client_SendEmote", "overlay_", "server_"})
            for (const std::string& s : calls(prefix)) got.push_back(s);
        EXPECT_EQ(got, c.calls) << c.what;
    }
    // The restart letter at the mission's end released the hold and queued 13.
    hud_ResetFake();
    mp_IsMultiplayer = 0;
    mp_MissionOver = 1;
    game_Held = 1;
    input_Queue.count = 0;
    EXPECT_EQ(input_PromptKey('R'), 1);
    EXPECT_EQ(game_Held, 0);
    ASSERT_EQ(input_Queue.count, 1);
    EXPECT_EQ(input_Queue.slot[0].command, 13u);
    // Enter there leaves the mission.
    EXPECT_EQ(input_PromptKey(kVkEnter), 1);
    EXPECT_EQ(mission_EndStatus, kEndStatusLeaveMission);
}

// The letter counts spawn points from A, and the queued choice is that index plus one, which
// leaves 0 for the space bar's "no choice". B is index 1, on team 2 like the player, and gives 2.
// A belongs to team 1, and D is index 3 with only three points, so both are refused.
TEST_F(SystemCommands, ADeadPlayersLetterPicksASpawnPointOfItsSide) {
    mp_IsMultiplayer = 1;
    player.flags = DCB_DEAD;
    player.team = 2;
    world_Fake.spawnPointCount = 3;
    world_FakeSpawnPoints[0].team = 1;
    world_FakeSpawnPoints[1].team = 2;
    world_FakeSpawnPoints[2].team = 2;
    const struct {
        uint32_t key;
        int32_t taken, arg1;
    } cases[] = {{'A', 0, 0}, {'B', 1, 2}, {'C', 1, 3}, {'D', 0, 0}, {'Z', 0, 0}, {' ', 1, 0}};
    for (const auto& c : cases) {
        // No frame runs here to empty the queue, so it is cleared by hand. Each count below then
        // speaks for one key.
        input_Queue.count = 0;
        EXPECT_EQ(input_PromptKey(c.key), c.taken) << c.key;
        EXPECT_EQ(input_Queue.count, c.taken) << c.key;
        if (c.taken) {
            // The choice is the third field of a PlayerCommand, whereas in Dispatched the first
            // argument comes second.
            EXPECT_EQ(input_Queue.slot[0], (PlayerCommand{13, 0, c.arg1, 0, 0})) << c.key;
        }
    }
}

// The first half checks the letters SetUp read from the sample texts, the second replaces the
// table and reads them again.
TEST_F(SystemCommands, ThePromptLettersComeFromTheKeyPressTexts) {
    EXPECT_EQ(input_PromptLetters.yes, uint32_t{'Y'});
    EXPECT_EQ(input_PromptLetters.no, uint32_t{'N'});
    EXPECT_EQ(input_PromptLetters.restart, uint32_t{'R'});
    EXPECT_EQ(input_PromptLetters.advanced, uint32_t{'A'});
    EXPECT_EQ(input_PromptLetters.save, uint32_t{'S'});
    // Another language's texts give their first letters; an empty or a
    // missing text keeps the default.
    text_ReleaseTables();
    const std::vector<uint8_t> table = strtab_Write({{"KeyPress",
                                                      {{"STRKEYPRESS_YES", "Ja"},
                                                       {"STRKEYPRESS_NO", "Nein"},
                                                       {"STRKEYPRESS_RESTART", "Neu"},
                                                       {"STRKEYPRESS_SAVE", ""}}}});
    write_File("letters.bin", std::string(table.begin(), table.end()));
    text_GameTable = text_LoadTable("letters.bin", 0x1000);
    ASSERT_NE(text_GameTable, nullptr);
    // The letters are kept apart from the table, so a newly loaded one has to be read in again.
    input_SetPromptLetters();
    EXPECT_EQ(input_PromptLetters.yes, uint32_t{'J'});
    EXPECT_EQ(input_PromptLetters.no, uint32_t{'N'});
    // "Nein" and "Neu" give the same letter. That causes no clash, since No answers the escape
    // prompt and restart belongs to the end of the mission.
    EXPECT_EQ(input_PromptLetters.restart, uint32_t{'N'});
    EXPECT_EQ(input_PromptLetters.advanced, uint32_t{'A'});
    EXPECT_EQ(input_PromptLetters.save, uint32_t{'S'});
    // The letters are what the escape prompt answers to.
    overlay_EscapePrompt = 1;
    // The old letter is passed on and leaves the prompt up, so the next key can still answer it. J
    // then sets the end status within the call, without a frame.
    EXPECT_EQ(input_PromptKey('Y'), 0);
    EXPECT_EQ(input_PromptKey('J'), 1);
    EXPECT_EQ(mission_EndStatus, kEndStatusLeaveMission);
}

// Each press moves the pitch by 0x800000 in unsigned arithmetic, so 412 goes down from 0 through
// the wrap. 95 presses give 0 - 0x2F800000 = 0xD0800000, the 96th reaches the limit 0xD0000000 and
// the 97th stays there. Upwards, 128 presses reach the limit 0x40000000. The camera flag is set
// even when the pitch no longer moves.
TEST_F(SystemCommands, TheCameraPitchStaysOutOfTheForbiddenArc) {
    const struct {
        int32_t command, presses;
        uint32_t pitch, flag;
    } cases[] = {
        {412, 95, 0xD0800000u, 0x100}, {412, 96, 0xD0000000u, 0x100}, {412, 97, 0xD0000000u, 0x100},
        {413, 127, 0x3F800000u, 0x4},  {413, 128, 0x40000000u, 0x4},  {413, 200, 0x40000000u, 0x4},
    };
    for (const auto& c : cases) {
        camera_Pitch = 0;
        input_CameraFlags = 0;
        for (int i = 0; i < c.presses; ++i) run(c.command);
        EXPECT_EQ(camera_Pitch, c.pitch) << c.command << " x" << c.presses;
        EXPECT_EQ(input_CameraFlags, c.flag);
    }
    // Not while the node editor is on.
    nodeed_Mode = 1;
    camera_Pitch = 0;
    run(412);
    EXPECT_EQ(camera_Pitch, 0u);
}

// The step is a 64th of the distance but at least 2048. For 0x100000 that is 0x4000. For 0x10000 a
// 64th is only 1024, so 2048 is used. 33000 - 2048 would be 30952 and is held at 32768, and the
// upper limit is 0x2000000. Distances at the ends of the int range must land on a limit and not
// wrap round.
TEST_F(SystemCommands, TheCameraZoomsBySixtyFourthsWithinItsLimits) {
    const struct {
        int32_t command, before, after;
        uint32_t flag;
    } cases[] = {
        {414, 0x100000, 0x100000 - 0x4000, 0x80},
        {414, 0x10000, 0x10000 - 2048, 0x80},
        {414, 33000, 32768, 0x80},
        {415, 0x100000, 0x104000, 0x200},
        {415, 0x1FFF000, 0x2000000, 0x200},
        {415, INT_MAX, 0x2000000, 0x200},
        {414, INT_MIN, 32768, 0x80},
    };
    for (const auto& c : cases) {
        camera_Distance = c.before;
        input_CameraFlags = 0;
        run(c.command);
        EXPECT_EQ(camera_Distance, c.after) << c.command << " " << c.before;
        EXPECT_EQ(input_CameraFlags, c.flag);
    }
    run(416);
    EXPECT_EQ(camera_Distance, 0x10000);
}

// Each press multiplies by 0.98 or 1.02 and drops the fraction, then holds the result between 4096
// and 0x40000. Going from 65536 down to 4096 takes about 138 presses and from there up to 0x40000
// about 211, so 200 and 300 are enough to reach the limits and press on against them.
TEST_F(SystemCommands, TheRadarAndTheMapZoomWithinTheirLimits) {
    hud_RadarZoom = 0x10000;
    run(360);
    EXPECT_EQ(hud_RadarZoom, 64225);  // 65536 x 0.98, truncated
    for (int i = 0; i < 200; ++i) run(360);
    EXPECT_EQ(hud_RadarZoom, 4096);
    for (int i = 0; i < 300; ++i) run(361);
    EXPECT_EQ(hud_RadarZoom, 0x40000);
    // With the command map open the map zooms instead.
    cmap_Open = 1;
    cmap_MapZoom = 0x10000;
    run(361);
    EXPECT_EQ(cmap_MapZoom, 66846);  // 65536 x 1.02
    EXPECT_EQ(hud_RadarZoom, 0x40000);
    cmap_Open = 0;
    overlay_MapMode2 = 1;
    run(360);
    // 66846 x 0.98 is 65509.08, so one press each way does not bring back the 65536 it began with.
    // overlay_MapMode2 alone, with the command map closed, is enough to send the zoom to the map.
    EXPECT_EQ(cmap_MapZoom, 65509);
}

// Both commands flip the first word between 0 and 1. 362 also clears the second, while 363 sets it
// to 1 whatever it held, even when the first goes to 0: (1,1) becomes (0,1) and (0,2) becomes
// (1,1).
TEST_F(SystemCommands, TheMapModeWords) {
    const struct {
        int32_t command, mode, mode2, afterMode, afterMode2;
    } cases[] = {
        {362, 0, 1, 1, 0}, {362, 0, 0, 1, 0}, {362, 1, 0, 0, 0},
        {363, 0, 0, 1, 1}, {363, 1, 1, 0, 1}, {363, 0, 2, 1, 1},
    };
    for (const auto& c : cases) {
        overlay_MapMode = c.mode;
        overlay_MapMode2 = c.mode2;
        run(c.command);
        EXPECT_EQ(overlay_MapMode, c.afterMode) << c.command << c.mode << c.mode2;
        EXPECT_EQ(overlay_MapMode2, c.afterMode2) << c.command << c.mode << c.mode2;
    }
}

// 401 and 402 go back to mode 0 from the chase view. 402 gives view 1, or view 5 when view 1 is
// already on in mode 0. An object with DCB_NO_OUTSIDE_VIEWS keeps its mode on 403, yet the camera
// flag is set all the same. 404 and 405 set no flag.
TEST_F(SystemCommands, TheViewCommandsSetTheCameraForTheLocalPlayer) {
    const struct {
        const char* what;
        int32_t command;
        uint32_t mode, view, playerFlags;
        uint32_t afterMode, afterView, cameraFlags;
    } cases[] = {
        {"first person from the chase view", 401, 1, 1, 0, 0, 0, 0x4000000},
        {"cockpit from the chase view", 402, 1, 0, 0, 0, 1, 0x10000000},
        {"cockpit in first person", 402, 0, 0, 0, 0, 1, 0x10000000},
        {"the cockpit's other form", 402, 0, 1, 0, 0, 5, 0x10000000},
        {"chase", 403, 0, 0, 0, 1, 0, 0x8000000},
        {"no chase for this object", 403, 0, 0, DCB_NO_OUTSIDE_VIEWS, 0, 0, 0x8000000},
        {"view 2", 404, 0, 0, 0, 2, 0, 0},
        {"view 3", 405, 0, 0, 0, 3, 0, 0},
    };
    for (const auto& c : cases) {
        camera_Mode = c.mode;
        camera_View = c.view;
        player.flags = c.playerFlags;
        input_CameraFlags = 0;
        run(c.command);
        EXPECT_EQ(camera_Mode, c.afterMode) << c.what;
        EXPECT_EQ(camera_View, c.afterView) << c.what;
        EXPECT_EQ(input_CameraFlags, c.cameraFlags) << c.what;
    }
}

TEST_F(SystemCommands, EscapeClosesTheFirstOpenThing) {
    const struct {
        const char* what;
        void (*set)();
        // The word the case expects to be 0 after the command. The first three cases open a second
        // thing that comes later in the order, so this also shows which of the two is taken first.
        int32_t* closed;
    } cases[] = {
        {"the emote menu", [] { overlay_EmoteMenu = overlay_RecentMessages = 1; }, &overlay_EmoteMenu},
        {"the recent messages", [] { overlay_RecentMessages = overlay_EscapePrompt = 1; },
         &overlay_RecentMessages},
        {"the escape prompt", [] { overlay_EscapePrompt = overlay_HelpShown = 1; }, &overlay_EscapePrompt},
        {"the help screen", [] { overlay_HelpShown = 1; }, &overlay_HelpShown},
        {"the briefing", [] { overlay_Briefing = kOverlayBriefingShown; }, &overlay_Briefing},
        {"the map", [] { overlay_MapMode = 1; }, &overlay_MapMode},
    };
    for (const auto& c : cases) {
        hud_ResetFake();
        c.set();
        run(21);
        EXPECT_EQ(*c.closed, 0) << c.what;
        EXPECT_EQ(overlay_EscapePrompt, c.closed == &overlay_EscapePrompt ? 0 : overlay_EscapePrompt)
            << c.what;
    }
    // The command map closes through its toggle, unless the start delay runs.
    hud_ResetFake();
    cmap_Open = 1;
    fake_ResetLog();
    run(21);
    EXPECT_EQ(calls("cmap_Toggle").size(), 1u);
    EXPECT_EQ(overlay_EscapePrompt, 0);
    // With start delay left the toggle is passed over, and Escape goes on to put up the escape
    // prompt.
    session_Fake.startDelayLeft = 4;
    fake_ResetLog();
    run(21);
    EXPECT_TRUE(calls("cmap_Toggle").empty());
    EXPECT_EQ(overlay_EscapePrompt, 1);
    // Nothing happens once the mission is over.
    hud_ResetFake();
    // The delay is taken away again, so that the finished mission is the only thing left to hold
    // Escape back.
    session_Fake.startDelayLeft = 0;
    mp_MissionOver = 1;
    run(21);
    EXPECT_EQ(overlay_EscapePrompt, 0);
}

// A file goes when its name ends in .bmx, in either case. The kept names show that the ending has
// to be the whole extension: neither a .txt after it nor a longer .bmxx counts.
TEST_F(SystemCommands, RestartDeletesOnlyTheSavedGamesAndAsksForItsSpawnPoint) {
    for (const char* name : {"0m011.bmx", "1M012.BMX", "notes.bmx.txt", "kuv.cfg", "x.bmxx"})
        write_File(name, "x");
    // A directory whose name matches is no saved game. The file inside would be lost if the
    // directory were emptied or removed along with the saves.
    std::filesystem::create_directory("folder.bmx");
    write_File("folder.bmx/inside.bmx", "x");
    world_Fake.spawnPointCount = 2;
    game_Held = 1;
    run(13, 2);
    for (const char* gone : {"0m011.bmx", "1M012.BMX"}) EXPECT_FALSE(std::filesystem::exists(gone)) << gone;
    for (const char* kept : {"notes.bmx.txt", "kuv.cfg", "x.bmxx", "folder.bmx/inside.bmx"})
        EXPECT_TRUE(std::filesystem::exists(kept)) << kept;
    EXPECT_EQ(client_RestartPending, 1);
    const SessionFakeMessage& m = session_FakeCalls.last;
    EXPECT_EQ(m.id, 12u);
    EXPECT_EQ(m.resend, -1);
    ASSERT_EQ(m.length, 2u);
    // Two bytes, the low one first. The index is sent plus one, so that 0 is free to mean that no
    // spawn point was chosen.
    EXPECT_EQ(m.bytes[0] | m.bytes[1] << 8, kWorldFakeSpawnIndex + 1);
    // The hold flag queued 83 first.
    ASSERT_EQ(input_Queue.count, 1);
    EXPECT_EQ(input_Queue.slot[0].command, 83u);
    // Spawn choices that name no spawn point send 0.
    for (int32_t arg1 : {0, -1, 3, INT_MIN, INT_MAX}) {
        // With two spawn points 3 is just past the end. INT_MIN is tried because taking one from
        // it before checking the range would overflow.
        run(13, arg1);
        EXPECT_EQ(session_FakeCalls.last.bytes[0] | session_FakeCalls.last.bytes[1] << 8, 0) << arg1;
    }
}

// The arguments are tried on both sides of their limits: client 16 is accepted and 17 is not, and
// a delay of 100 is accepted where 101 is not. A value out of range is dropped, not moved to the
// nearest limit.
TEST_F(SystemCommands, TheHostsAdministrationActsOnlyOnAHostWithinItsRanges) {
    const struct {
        int32_t command, arg1;
        const char* call;  // on a multiplayer host; none: nothing
    } cases[] = {
        {44, 3, "server_KickClient(3)"},
        {44, 16, "server_KickClient(16)"},
        {44, 17, nullptr},
        {44, -1, nullptr},
        {107, 0, "server_BanClientAddress(0)"},
        {107, 99, nullptr},
        {103, 100, "server_SetUpdateDelay(100)"},
        {103, 101, nullptr},
        {103, -1, nullptr},
        {57, 0, "server_ReportCheckWords"},
        {106, 0, "server_ResetGame"},
        {108, 0, "server_ToggleLastGame"},
        {119, 0, "server_ToggleLocked"},
    };
    for (const auto& c : cases) {
        // Being the host is not enough by itself. mp_IsHost is 1 in both rounds, and without a
        // multiplayer game no server call may be made.
        for (int32_t multiplayer : {0, 1}) {
            mp_IsMultiplayer = multiplayer;
            mp_IsHost = 1;
            fake_ResetLog();
            run(c.command, c.arg1);
            const std::vector<std::string> expected =
                multiplayer && c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{};
            EXPECT_EQ(calls("server_"), expected)
                << c.command << " " << c.arg1 << " multiplayer " << multiplayer;
        }
    }
    // Nor on a client.
    mp_IsMultiplayer = 1;
    mp_IsHost = 0;
    fake_ResetLog();
    run(44, 3);
    run(58);
    EXPECT_TRUE(calls("server_").empty());
    EXPECT_EQ(session_FakeCalls.writePuntLog, 0);
    // The toggles say how they stand.
    mp_IsHost = 1;
    // The table above has already run 119, so the lock is put in a known state before the two
    // messages are compared.
    session_Fake.locked = 0;
    run(119);
    EXPECT_EQ(lastMessage(), "Game locked: no new players can join");
    run(119);
    EXPECT_EQ(lastMessage(), "Game unlocked: new players can join");
}

// Only the toggle for 5 is passed on, while 64 and -2 are dropped. 55 adds its argument to the
// look offset and 56 subtracts it, held between the two limits. The extreme arguments matter
// because -INT_MIN does not fit an int: subtracting it has to end at the upper limit, not wrap to
// the lower.
TEST_F(SystemCommands, ReceiveTogglesAndTheLookOffsetAreRangeChecked) {
    run(45, 5, 1);
    run(45, 64, 1);
    run(45, -2, 0);
    EXPECT_EQ(calls("client_SendReceiveToggle"), (std::vector<std::string>{"client_SendReceiveToggle(5,1)"}));
    const struct {
        int32_t command, before, arg1, after;
    } cases[] = {
        {55, 0, 0x100, 0x100},
        {56, 0, 0x100, -0x100},
        {55, 0, INT_MAX, kWorldLookOffsetMax},
        {56, 0, INT_MIN, kWorldLookOffsetMax},
        {56, 0, INT_MAX, kWorldLookOffsetMin},
        {55, kWorldLookOffsetMin, INT_MIN, kWorldLookOffsetMin},
    };
    for (const auto& c : cases) {
        world_LookOffset = c.before;
        run(c.command, c.arg1);
        EXPECT_EQ(world_LookOffset, c.after) << c.command << " " << c.arg1;
    }
}

// The gap has to be more than eight frames. With the last message sent at 100, frame 108 is still
// refused and 109 is the first to open the prompt.
TEST_F(SystemCommands, ChatOpensOnlyEightFramesAfterTheLastMessageSent) {
    chat_LastSendTime = 100;
    for (uint32_t now : {100u, 104u, 108u}) {
        client_FrameCount = now;
        run(101);
        EXPECT_EQ(chat_GetMode(), 0) << now;
    }
    client_FrameCount = 109;
    run(101);
    EXPECT_EQ(chat_GetMode(), 1);
    EXPECT_STREQ(chat_GetPrompt(), "Say: ");
    EXPECT_EQ(chat_MaxLength, kChatPromptLength);
    EXPECT_EQ(chat_Callback, &chat_SendAll);
    // Team chat is for multiplayer games; red and blue chat for a host.
    chat_Reset();
    // Far beyond the wait after the last message, so a refusal from here on is due to the kind of
    // game or to not being the host.
    client_FrameCount = 200;
    run(100);
    EXPECT_EQ(chat_GetMode(), 0);
    mp_IsMultiplayer = 1;
    mp_IsHost = 0;
    run(104);
    EXPECT_EQ(chat_GetMode(), 0);
    run(100);
    EXPECT_EQ(chat_Callback, &chat_SendTeam);
    chat_Reset();
    mp_IsHost = 1;
    run(105);
    EXPECT_EQ(chat_Callback, &chat_SendBlue);
    EXPECT_STREQ(chat_GetPrompt(), "Say to Blue: ");
}

// Command 40 steps through 0, 1, 2 and back to 0, but only in a multiplayer game with local
// output. Elsewhere it changes nothing and says nothing. Command 63 sets the briefing to 2 in
// single play when it is 0, and a briefing of 2 or, in multiplayer, 6 goes back to 0.
TEST_F(SystemCommands, FlagsAndTheirMessages) {
    const struct {
        const char* what;
        int32_t command;
        void (*set)();
        // The word to check afterwards. A null pointer stands for game_DebugOptions, which is
        // compared through a cast.
        int32_t* flag;
        int32_t after;
        const char* message;  // none: no message
    } cases[] = {
        {"friendly tags outside multiplayer", 40, [] {}, &overlay_FriendlyTags, 0, nullptr},
        {"friendly tags", 40, [] { mp_IsMultiplayer = 1; }, &overlay_FriendlyTags, 1,
         "Friendly tags: names and health"},
        {"friendly tags brief", 40,
         [] {
             mp_IsMultiplayer = 1;
             overlay_FriendlyTags = 1;
         },
         &overlay_FriendlyTags, 2, "Friendly tags: names only"},
        {"friendly tags off", 40,
         [] {
             mp_IsMultiplayer = 1;
             overlay_FriendlyTags = 2;
         },
         &overlay_FriendlyTags, 0, "Friendly tags: off"},
        {"friendly tags on a dedicated host", 40,
         [] {
             mp_IsMultiplayer = 1;
             mp_LocalOutput = 0;
         },
         &overlay_FriendlyTags, 0, nullptr},
        {"verbose", 47, [] {}, &client_Verbose, 1, "Detailed messages on"},
        {"save scores", 48, [] {}, &score_SaveScores, 1, "Save Scores: On"},
        {"save scores off", 48, [] { score_SaveScores = 1; }, &score_SaveScores, 0, "Save Scores: Off"},
        {"objectives", 41, [] {}, &overlay_ObjectivesTimer, 255, nullptr},
        {"objectives in multiplayer", 41, [] { mp_IsMultiplayer = 1; }, &overlay_ObjectivesTimer, 0, nullptr},
        {"the score display", 422, [] {}, &overlay_ScoreShown, 1, nullptr},
        {"the emote menu", 43, [] {}, &overlay_EmoteMenu, 1, nullptr},
        {"the briefing in single play", 63, [] {}, &overlay_Briefing, 2, nullptr},
        {"the briefing closed", 63, [] { overlay_Briefing = 2; }, &overlay_Briefing, 0, nullptr},
        {"the briefing in multiplayer", 63,
         [] {
             mp_IsMultiplayer = 1;
             overlay_Briefing = 6;
         },
         &overlay_Briefing, 0, nullptr},
        {"the fixed step of playback", 127, [] {}, nullptr, 2, nullptr},
        {"the exit", 3, [] {}, &mission_EndStatus, 1, nullptr},
        {"the quit", 4, [] {}, &mission_EndStatus, 2, nullptr},
        {"command 46", 46, [] {}, &mission_EndStatus, 5, nullptr},
    };
    for (const auto& c : cases) {
        hud_ResetFake();
        session_ResetFake();
        msg_ClearAll();
        // Several cases write these two words, so they start from 0 each time and a value left
        // over cannot pass for a result. set() has to come after all the clearing.
        mission_EndStatus = 0;
        game_DebugOptions = 0;
        c.set();
        run(c.command);
        EXPECT_EQ(c.flag != nullptr ? *c.flag : static_cast<int32_t>(game_DebugOptions), c.after) << c.what;
        EXPECT_EQ(lastMessage(), c.message != nullptr ? c.message : "") << c.what;
    }
}

// The rule is found through the player's vehicle and its definition. The second run changes only
// the attribute, which shows that riding alone does not forbid the menu.
TEST_F(SystemCommands, NoEmotesWhileRidingAVehicleThatForbidsThem) {
    ItemDef vehicleDef{};
    vehicleDef.attributes = ITEMDEF_NO_EMOTES;
    DCB vehicle{};
    vehicle.def = &vehicleDef;
    player.vehicle = &vehicle;
    run(43);
    EXPECT_EQ(overlay_EmoteMenu, 0);
    vehicleDef.attributes = 0;
    run(43);
    EXPECT_EQ(overlay_EmoteMenu, 1);
}

// The index moves on before the colour is taken, so the first press gives entry 1. The sixth wraps
// to entry 0 and the seventh shows that the cycle goes on from there.
TEST_F(SystemCommands, TheHudColourCyclesThroughItsSixEntries) {
    std::vector<uint32_t> seen;
    for (int i = 0; i < 7; ++i) {
        run(11);
        seen.push_back(overlay_HudColour);
    }
    EXPECT_EQ(seen,
              (std::vector<uint32_t>{overlay_HudColours[1], overlay_HudColours[2], overlay_HudColours[3],
                                     overlay_HudColours[4], overlay_HudColours[5], overlay_HudColours[0],
                                     overlay_HudColours[1]}));
    overlay_HudColourIndex = 40;  // a word gone wrong starts again
    run(11);
    // Wrapping by remainder would give 41 mod 6 = 5. An index out of range goes back to entry 0
    // instead.
    EXPECT_EQ(overlay_HudColourIndex, 0);
}

// The request names the player by index in dcb_People, so the local player has to live in that
// table for this test. Slot 7 gives the first byte its value of 7.
TEST_F(SystemCommands, TheMedicRequestGoesOutOnlyForTheDeadEveryCoolDown) {
    mp_IsMultiplayer = 1;
    mp_SessionRate = 2;
    player = DCB{};
    player.def = &definition;
    player.flags = DCB_DEAD;
    player_LocalObject = &dcb_People[7];
    dcb_People[7] = player;
    run(216);
    const SessionFakeMessage& m = session_FakeCalls.last;
    EXPECT_EQ(m.id, 46u);
    EXPECT_EQ(m.resend, 155);  // 310000 / (1000 x 2)
    ASSERT_EQ(m.length, 4u);
    EXPECT_EQ(m.bytes[0], 7);
    EXPECT_EQ(client_MedicCooldown, 620);
    run(216);
    EXPECT_EQ(session_FakeCalls.messages, 1);
    // With the cool-down gone, only the cleared dead flag is left to stop the third request, and
    // the count stays at 1.
    client_MedicCooldown = 0;
    dcb_People[7].flags = 0;
    run(216);
    EXPECT_EQ(session_FakeCalls.messages, 1);
    // Empties the slot, so that the copied player is not left in the table.
    dcb_People[7] = DCB{};
}

// client_RestartPending is the word that command 13 sets as well. While the mission runs 163
// leaves it alone, and once the mission is over the same command asks for a restart.
TEST_F(SystemCommands, TheToggleItemCommandRestartsForTheDeadAndAtTheEnd) {
    run(163);
    EXPECT_EQ(client_RestartPending, 0);
    mp_MissionOver = 1;
    run(163);
    EXPECT_EQ(client_RestartPending, 1);
}

// Command 217 opens the loadout menu only with DCB_LOADOUT set or while start delay is left. 493
// closes the open menu, and 494 opens the colour editor.
TEST_F(SystemCommands, TheInGameMenusOpenAndClose) {
    run(217);  // the player may not take a loadout now
    EXPECT_EQ(fe_Fake.inGameMenuOpen, 0);
    player.flags = DCB_LOADOUT;
    fake_ResetLog();
    run(217);
    EXPECT_EQ(calls("fe_Open"), (std::vector<std::string>{"fe_OpenInGameMenu(kuvovrly.mnu,loadout)"}));
    run(493);
    EXPECT_EQ(fe_Fake.inGameMenuOpen, 0);
    fake_ResetLog();
    run(494);
    EXPECT_EQ(calls("fe_Open"), (std::vector<std::string>{"fe_OpenInGameMenu(kuvdbgov.mnu,colour editor)"}));
    // While the start delay runs anyone may.
    fe_Fake.inGameMenuOpen = 0;
    // Without the loadout flag the start delay alone has to let the menu open.
    player.flags = 0;
    session_Fake.startDelayLeft = 2;
    run(217);
    EXPECT_EQ(fe_Fake.inGameMenuOpen, 1);
}

// Each command is told by the calls it makes, with the reverse bit turning a step of 1 into -1. An
// empty list means that nothing is called: 1 shows in the chat state checked after the loop, and
// 381 needs the node editor on.
TEST_F(SystemCommands, TheRemainingCommandsReachTheirNeighbours) {
    const struct {
        int32_t command, arg1;
        uint32_t reverse;
        std::vector<std::string> calls;
    } cases[] = {
        {1, 0, 0, {}},
        {2, 0, 0, {"game_SaveScreenshot"}},
        {32, 0, 0, {"player_NextWaypoint(1)"}},
        {32, 0, 1, {"player_NextWaypoint(-1)"}},
        {33, 0, 0, {"dcb_DropCarried(0)"}},
        {42, 0, 1, {"player_NextWaypointByType(-1)"}},
        {50, 7, 0, {"client_RequestLoadAll(7,0,0)"}},
        {60, 0, 0, {"player_DropCurrentWeapon(0)"}},
        {102, 0, 0, {"client_CycleOverlayMode"}},
        {128, 0, 0, {"hud_ToggleVisibility"}},
        {300, 0, 0, {"wingman_OpenMenu"}},
        {381, 0, 0, {}},  // the node editor is off
        {420, 0, 0, {"save_SaveGame(-1,Quick Save)"}},
        {490, 0, 0, {"model_ToggleSkinnedDraw"}},
        {491, 0, 0, {"model_ToggleSegmentedDraw"}},
        {492, 0, 0, {"particle_ToggleDebug"}},
        {767, 0, 0, {}},
    };
    for (const auto& c : cases) {
        fake_ResetLog();
        run(c.command, c.arg1, 0, 0, c.reverse);
        std::vector<std::string> got;
        // The empty prefix returns the whole log, so a stray call would show. The offer to the
        // handlers is left out, because it comes from dispatching and not from the command.
        for (const std::string& s : calls("")) {
            if (s.rfind("cmd_OfferToHandlers", 0) != 0) got.push_back(s);
        }
        EXPECT_EQ(got, c.calls) << c.command;
    }
    EXPECT_EQ(chat_GetMode(), 1);  // command 1 opened the command prompt
    EXPECT_EQ(chat_Callback, &cmd_ExecuteLine);
    EXPECT_STREQ(chat_GetPrompt(), "Command: ");
    // The node editor's operations, with the editor on.
    run(380);
    // Command 380 is what switches the editor on, and the log is cleared after it. The eight
    // commands run in number order, so the list also fixes which number does what: 381 is
    // nodeed_MoveDown1 and 388 is nodeed_NextNode.
    fake_ResetLog();
    for (int32_t c = 381; c <= 388; ++c) run(c);
    EXPECT_EQ(calls("nodeed_"),
              (std::vector<std::string>{"nodeed_MoveDown1", "nodeed_MoveUp1", "nodeed_MoveDown15",
                                        "nodeed_MoveUp15", "nodeed_MoveDownUnit", "nodeed_MoveUpUnit",
                                        "nodeed_PreviousNode", "nodeed_NextNode"}));
}
