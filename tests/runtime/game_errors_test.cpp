// The shell's small services: early errors, critical errors, message
// templates, message boxes and the fatal-error path.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "runtime/core_hooks.h"
#include "runtime/game/game.h"
#include "runtime/game/text_expand.h"
#include "runtime/sys.h"
#include "runtime/sys_mouse.h"
#include "runtime_support.h"
#include "startup_support.h"

namespace {

// Returns a copy as a string, so the buffer can be local. The buffer has the size that
// game_ReadEarlyError expects from its callers.
std::string earlyError(const char* path, int32_t line) {
    char buffer[kEarlyErrLineSize];
    game_ReadEarlyError(path, line, buffer);
    return buffer;
}

// The shell's state is global, the list of critical errors included. Resetting it on both sides
// keeps the counts in one test independent of the tests before it.
class ShellServices : public ::testing::Test {
protected:
    void SetUp() override { game_ResetShell(); }
    void TearDown() override { game_ResetShell(); }
};

}  // namespace

TEST_F(ShellServices, EarlyErrorsAreLinesOfTheFileCountedFromZero) {
    ScratchGameFolder game(GamePack::None);
    std::ofstream("crlf.txt", std::ios::binary) << "zero\r\none\r\n\r\nthree";
    EXPECT_EQ(earlyError("earlyerr.txt", 0), earlyLine(0));
    EXPECT_EQ(earlyError("earlyerr.txt", 4), earlyLine(4));
    EXPECT_EQ(earlyError("earlyerr.txt", 5), "");  // past the end
    EXPECT_EQ(earlyError("crlf.txt", 1), "one");
    EXPECT_EQ(earlyError("crlf.txt", 2), "");
    EXPECT_EQ(earlyError("crlf.txt", 3), "three");
    // The message names EARLYERR.TXT whatever path was asked for.
    EXPECT_EQ(earlyError("missing.txt", 0), "Error: Unable to open EARLYERR.TXT");
    // A line is read 1023 characters at a time.
    std::ofstream("long.txt") << std::string(1500, 'x') << "\nnext\n";
    EXPECT_EQ(earlyError("long.txt", 0), std::string(1023, 'x'));
    EXPECT_EQ(earlyError("long.txt", 1), std::string(477, 'x'));
    BoxRecorder boxes;
    // The box has an empty caption, so its record begins with the bar.
    game_ShowEarlyError(nullptr, 3);
    EXPECT_EQ(BoxRecorder::boxes(), (std::vector<std::string>{"|" + earlyLine(3)}));
}

TEST_F(ShellServices, CriticalErrorsFormatWithAndWithoutTheirDetail) {
    // The number selects the sentence: 1 is a failed allocation, 2 a missing file, 3 too much
    // memory. The detail follows in quotes, and an empty one leaves out the dash and the quotes
    // too.
    game_AddCriticalError(2, "Polytrn", "colormap");
    game_AddCriticalError(3, "Mission is too large", "Remove some object types and re-export");
    game_AddCriticalError(1, "Models", "");
    game_AddCriticalError(1, "Sounds", std::string(100, 'd').c_str());
    ASSERT_EQ(game_CountCriticalErrors(), 4);
    EXPECT_STREQ(game_FormatCriticalError(0), "Polytrn: Critical file not found - 'colormap'");
    EXPECT_STREQ(
        game_FormatCriticalError(1),
        "Mission is too large: Too much memory allocated - 'Remove some object types and re-export'");
    EXPECT_STREQ(game_FormatCriticalError(2), "Models: Memory allocation failed");
    // A detail is cut to its 63 characters.
    EXPECT_EQ(std::string(game_FormatCriticalError(3)),
              "Sounds: Memory allocation failed - '" + std::string(63, 'd') + "'");
    // Valid indexes run from 0 to the count less one; anything else gives null, so a caller has to
    // check before printing.
    EXPECT_EQ(game_FormatCriticalError(4), nullptr);
    EXPECT_EQ(game_FormatCriticalError(-1), nullptr);
}

TEST_F(ShellServices, TheSixtyFifthCriticalErrorIsDropped) {
    // The list holds 64 entries. The one beyond them is dropped without replacing an earlier one,
    // so the highest index stays 63.
    for (int i = 0; i < 65; ++i) game_AddCriticalError(2, "Loader", "f");
    EXPECT_EQ(game_CountCriticalErrors(), 64);
    EXPECT_NE(game_FormatCriticalError(63), nullptr);
    EXPECT_EQ(game_FormatCriticalError(64), nullptr);
}

TEST(TextExpand, ReplacesTheThreeArgumentsAndNothingElse) {
    struct Case {
        const char* text;
        const char* a;
        const char* b;
        const char* c;
        const char* expected;
    };
    // A dollar sign is special only before A, B or C in upper case; otherwise it is copied as it
    // is. So "$$A" with "x" gives "$x". A null argument expands to nothing, and a null text gives
    // an empty result.
    const Case cases[] = {
        {"$A and $D", "x", nullptr, nullptr, "x and $D"},
        {"Press $A to take the $B", "Enter", "rifle", nullptr, "Press Enter to take the rifle"},
        {"$C$B$A", "1", "2", "3", "321"},
        {"[$A][$B]", nullptr, "", nullptr, "[][]"},
        {"cost $", "x", "y", "z", "cost $"},
        {"$$A", "x", nullptr, nullptr, "$x"},
        {"$a", "x", nullptr, nullptr, "$a"},
        {"", "x", "y", "z", ""},
        {nullptr, "x", "y", "z", ""},
    };
    for (const Case& c : cases) EXPECT_STREQ(text_ExpandArgs(c.text, c.a, c.b, c.c), c.expected) << c.text;
}

TEST(TextExpand, ALongResultIsCutTo255Characters) {
    const std::string a(300, 'a');
    const std::string out = text_ExpandArgs("<$A>", a.c_str(), nullptr, nullptr);
    // The limit covers the whole result: "<" and 254 letters make 255, and the closing ">" is
    // lost.
    EXPECT_EQ(out, "<" + std::string(254, 'a'));
}

TEST_F(ShellServices, MessageBoxesShowNullForWhatIsMissing) {
    BoxRecorder boxes;
    game_MessageBox(nullptr, "text");
    game_MessageBox("caption", nullptr);
    EXPECT_EQ(BoxRecorder::boxes(), (std::vector<std::string>{"NULL|text", "caption|NULL"}));
}

TEST_F(ShellServices, MessageBoxesShowTheCursorWhileTheyAreUp) {
    struct Seen {
        static int32_t box(void*, const char*, const char*, uint32_t) {
            // plat_ShowCursor returns the counter after changing it, so reading it means changing
            // it: down to read, then up to restore. A reading of -1 here means that the counter
            // was 0.
            counter() = plat_ShowCursor(0);
            plat_ShowCursor(1);
            return kSysIdOk;
        }
        static int& counter() {
            // The value -99 would remain if the box function had never been called.
            static int c = -99;
            return c;
        }
    };
    const SysMessageBoxHook previous = sys_SetMessageBoxHook(Seen::box);
    sys_ShowCursorAlways();
    sys_HideCursor();  // hidden: -1
    sys_MessageBox(nullptr, "t", "c", kSysMbOk);
    // The former hook is put back before the checks, so later tests do not run into this one.
    sys_SetMessageBoxHook(previous);
    EXPECT_EQ(Seen::counter(), -1);    // it was 0 (shown) while the box was up
    EXPECT_EQ(plat_ShowCursor(1), 0);  // and hidden again afterwards
}

TEST_F(ShellServices, AFatalErrorShowsItsBoxAndEndsTheProgram) {
    ScratchGameFolder game(GamePack::None);  // for the heap statistics it writes
    // EXPECT_EXIT runs the call in a child process, so the exit does not end the test program. The
    // text is matched against what the child writes to standard error.
    EXPECT_EXIT(game_FatalError("the mixer broke"), ::testing::ExitedWithCode(255),
                "Program Error: the mixer broke");
    EXPECT_EXIT(game_ProgramErrorMixer("no voices"), ::testing::ExitedWithCode(255),
                "Program Error: no voices");
}

TEST_F(ShellServices, ASubsystemsFatalErrorTakesTheProgramsBoxOnceItsHooksAreIn) {
    ScratchGameFolder game(GamePack::None);
    // Starts from the default hooks, where the same call reports "Software Error". Installing the
    // shell's hooks turns the title into "Program Error", and the reset at the end keeps them from
    // reaching other tests.
    core_ResetHooks();
    EXPECT_EXIT(core_ProgramError("AUDIOMGR: no file"), ::testing::ExitedWithCode(255),
                "Software Error: AUDIOMGR: no file");
    game_InstallCoreHooks();
    EXPECT_EXIT(core_ProgramError("AUDIOMGR: no file"), ::testing::ExitedWithCode(255),
                "Program Error: AUDIOMGR: no file");
    core_ResetHooks();
}
