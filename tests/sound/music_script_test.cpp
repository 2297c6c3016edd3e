// The music script: a row per opcode, every fault of a script (each ends the
// run and stops the music), the run's opcode budget, events, the nine
// functions, variables and saved state, and the scripts that do not load.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "mksbf/sbf_write.h"
#include "mkscr/scr_asm.h"
#include "music_test_support.h"
#include "platform/audio/plat_audio.h"
#include "runtime/le32.h"
#include "sound/audio.h"
#include "sound/mixer.h"
#include "sound/music_local.h"
#include "sound/output.h"
#include "sound/music_script_local.h"
#include "testkit/fixtures.h"
#include "testkit/heaps.h"
#include "testkit/scratch.h"

namespace {

// Function indices in every test script: 0 GGRnd, 1 GSV, 2 GSDV, 3 GFB, 4
// FSet, 5 FClear, 6 FIsSet, 7 FIsClear, 8 GEcho, 9 a name no table holds.
const char* const kPrelude =
    "function GGRnd\nfunction GSV\nfunction GSDV\nfunction GFB\nfunction FSet\nfunction FClear\n"
    "function FIsSet\nfunction FIsClear\nfunction GEcho\nfunction Missing\n";

// Semicolons become newlines, so one string can hold a whole routine body. The newline added at
// the end keeps the text that follows, such as the setvar 0 of program(), on a line of its own.
std::string lines(std::string code) {
    for (char& c : code) {
        if (c == ';') c = '\n';
    }
    return code + "\n";
}

// Code that leaves its result in variable 0 and yields; variables 64 bytes,
// locals 16 with the parameters at 8, the constant 11 22.
std::string program(const std::string& code) {
    // The closing setvar 0 takes only the top value, so a row may leave others below it: "pushb
    // 4;fn 9" reports the 0 while its argument 4 stays. The parameters at 8 leave room for two
    // words in the 16 bytes of locals.
    return std::string(kPrelude) + "routine kuvmusic 64 16 8\ndata 11 22\nlabel main\n" + lines(code) +
           "setvar 0\nyield\n";
}

// Holds what a test needs to open a script over the tones bank and run it by hand. GoogleTest
// makes the members before SetUp and destroys them after TearDown, so the heaps and the folder
// outlast the audio.
class MusicScript : public ::testing::Test {
protected:
    void SetUp() override {
        music_StartTestAudio();
        std::vector<uint8_t> bank;
        ASSERT_EQ(sbfwrite_Form("tones", &bank, nullptr), "");
        music_WriteTestFile("bank.SBF", bank);
    }
    void TearDown() override { music_EndTestAudio(); }

    // The source assembled and opened (the first run not yet made).
    int32_t open(const std::string& source) {
        std::vector<uint8_t> image;
        const std::string error = scrasm_Assemble(source, &image);
        EXPECT_EQ(error, "");
        return openImage(image);
    }
    int32_t openImage(const std::vector<uint8_t>& image) {
        music_WriteTestFile("script.BIN", image);
        return music_Open("bank.SBF", "script.BIN", "kuvmusic");
    }
    // A stopped script has no variables to point at. INT32_MIN then stands in for the value, and
    // since no test expects that number the comparison fails instead of reading through null.
    static int32_t var(uint32_t i) {
        const int32_t* p = music_GetVariablePtr(i);
        return p != nullptr ? *p : INT32_MIN;
    }
    static bool stopped() { return music_Stream.playing == 0 && music_Context.script == nullptr; }

    GlobalHeaps heaps;
    ScratchFolder folder{"musicscript"};
};

TEST_F(MusicScript, EachOpcodeDoesWhatItsRowSays) {
    struct Row {
        const char* code;
        int32_t result;  // variable 0 after one run
    };
    // Operands of var and local are byte offsets, so var 4 reads variable 1. A true comparison
    // gives -1. inclocal and declocal work on single bytes: two increments of byte 0 and one
    // decrement of byte 1 leave 02 FF, which local 0 reads as 0xFF02. copyvar 8 8 brings 11 and 22
    // to bytes 8 to 15, so var 12 is 22. In a select the chosen entry runs and control goes on
    // after the last one: entry 0 pushes 7, and add makes 8 with the 1 below.
    const Row rows[] = {
        {"pushb 200", 200},
        {"pushw -5", -5},
        {"var 4", 99},  // variable 1 is set to 99 first
        {"pushb 5;setlocal 0;local 0", 5},
        {"varaddr 4", static_cast<int32_t>(kScriptDataBase + 4)},
        {"localaddr 2", static_cast<int32_t>(kScriptDataBase + 64 + 2)},
        {"const 0;copyvar 8 8;var 12", 22},
        {"varaddr 4;copylocal 0 4;local 0", 99},
        {"context", static_cast<int32_t>(kScriptContextAddress)},
        {"pushb 1;pushb 2;clear;pushb 3", 3},
        {"pushb 5;pushb 3;add", 8},
        {"pushb 5;pushb 3;sub", 2},
        {"pushw -4;pushb 3;mul", -12},
        {"pushw -7;pushb 2;div", -3},
        {"pushw -7;pushb 2;mod", -1},
        {"pushb 1;pushb 2;land", -1},
        {"pushb 0;pushb 2;land", 0},
        {"pushb 0;pushb 0;lor", 0},
        {"pushb 0;pushb 2;lor", -1},
        {"pushb 1;pushb 2;and", 0},
        {"pushb 1;pushb 2;or", 3},
        {"pushb 3;pushb 1;xor", 2},
        {"pushb 5;neg", -5},
        {"pushb 0;not", -1},
        {"pushb 1;pushb 33;shl", 2},  // counts mod 32
        {"pushw -8;pushb 1;shr", -4},
        {"pushw -8;pushb 32;shr", -8},
        {"pushb 0;lnot", -1},
        {"pushb 7;lnot", 0},
        {"pushb 2;pushb 2;eq", -1},
        {"pushb 2;pushb 3;ne", -1},
        {"pushw -1;pushb 1;ge", 0},
        {"pushw -1;pushb 1;le", -1},
        {"pushb 2;pushb 1;gt", -1},
        {"pushw -1;pushb 1;lt", -1},
        {"incvar 4;var 4", 100},
        {"decvar 4;var 4", 98},
        {"inclocal 0;inclocal 0;declocal 1;local 0", 0xFF02},
        {"pushb 1;jmp over;pushb 2;label over", 1},
        {"pushb 1;pushb 0;jz over;pushb 2;label over", 1},
        {"pushb 1;pushb 1;jz over;pushb 2;label over;add", 3},
        {"pushb 1;pushb 5;jnz over;pushb 2;label over", 1},
        {"push0 9", 0},
        {"call sub;pushb 4;jmp done;label sub;pushb 6;ret;label done;add", 10},
        {"pushb 1;pushb 0;select 3 2;entry pushb 7;entry none;entry pushb 9;add", 8},
        {"pushb 0;pushb 2;select 3 2;entry pushb 7;entry none;entry pushb 9;add", 9},
        {"pushb 6;pushb 1;select 3 2;entry pushb 7;entry none;entry pushb 9", 6},   // entry 1 is empty
        {"pushb 6;pushb 5;select 3 2;entry pushb 7;entry none;entry pushb 9", 6},   // 5 >= 3
        {"pushw -1;select 3 2;entry pushb 7;entry none;entry pushb 9;pushb 4", 4},  // unsigned
        {"pushb 6;pushb 0;select 1 5;entry jmp far;pushb 9;label far", 6},
        {"pushb 3;pushb 4;params 2;local 8;local 12;sub", -1},
        {"pushb 0;pushb 1;fn 8", 0},     // GEcho
        {"pushb 4;fn 9", 0},             // not found: 0
        {"pushb 4;pushb 9;fn 9;add", 9},  // its arguments stay
        {"op 0;op 13;op 14;op 31;op 38;op 39;op 44;op 45;op 46;op 47;op 54;op 55;op 60;pushb 1", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        ASSERT_EQ(open(program(row.code)), 1);
        music_SetVariable(1, 99);
        music_RunScript();
        EXPECT_FALSE(stopped());
        EXPECT_EQ(var(0), row.result);
    }
}

TEST_F(MusicScript, TheYieldingOpcodesEndTheRunWhereTheyLeaveOff) {
    // Runs of "play 0; jmp main" play segment 0 again and again.
    ASSERT_EQ(open(std::string(kPrelude) + "routine kuvmusic 16 0\nlabel main\nplay 1\nplayw 0x101\njmp main\n"), 1);
    const uint32_t segments[4] = {1, 0x101, 1, 0x101};
    for (uint32_t expected : segments) {
        music_RunScript();
        EXPECT_EQ(music_Stream.segment, expected);
    }
    // 59 and 63 set the label and go to it; 58 stays.
    ASSERT_EQ(open(std::string(kPrelude) +
                   "routine kuvmusic 16 0\nstart first\nlabel first\nincvar 0\ngolabel second\n"
                   "label second\nincvar 1\nyield\nrestart\n"),
              1);
    struct Step {
        int32_t var0;
        uint32_t label;
    };
    // Run 1 raises byte 0 and golabel moves to label 1. Run 2 goes on there, raises byte 1
    // (0x0101) and yields with the label unchanged. Run 3 is the restart alone, which returns to
    // the start label 0. Run 4 raises byte 0 again, giving 0x0102, and is back at label 1.
    const Step steps[] = {{0x0001, 1}, {0x0101, 1}, {0x0101, 0}, {0x0102, 1}};
    for (const Step& s : steps) {
        music_RunScript();
        EXPECT_EQ(var(0), s.var0);
        EXPECT_EQ(music_Context.label, s.label);
    }
}

// Past 32 opcodes a run ends as soon as the stack is empty; with a value left on it the run lasts
// until opcode 4,096. Neither end is a fault, so the music plays on.
TEST_F(MusicScript, ARunEndsAfter32OpcodesOnAnEmptyStackAndAfter4096Always) {
    struct Case {
        const char* code;
        int32_t count;  // loop rounds in one run
    };
    // Five opcodes a round: an empty stack after 34 opcodes, and 4,095 / 5
    // rounds with a value held below.
    for (const Case c : {Case{"label l;var 4;pushb 1;add;setvar 4;jmp l", 7},
                         Case{"pushb 1;label l;var 4;pushb 1;add;setvar 4;jmp l", 819},
                         Case{"label l;jmp l", 0}}) {
        SCOPED_TRACE(c.code);
        ASSERT_EQ(open(std::string(kPrelude) + "routine kuvmusic 64 16\nlabel main\n" + lines(c.code)), 1);
        music_RunScript();
        EXPECT_FALSE(stopped());
        // In the first case round 7 starts at opcode 31, and its setvar, opcode 34, is the first
        // after 32 to leave the stack empty, so the count is 7. In the second, pushb is opcode 1
        // and 819 rounds of five end exactly at 4,096. The third touches no variable; its 0 also
        // needs the open to have cleared the 819 of the case before.
        EXPECT_EQ(var(1), c.count);
    }
}

TEST_F(MusicScript, EveryScriptFaultEndsTheRunAndStopsTheMusic) {
    // The routine has 64 bytes of variables and 16 of locals. A word at var 61 would reach byte 64
    // and one at local 13 byte 16, each one too far; 0x10000050 is the first address past both, as
    // 64 + 16 = 0x50. 0x80000000 / -1 does not fit 32 bits. The endless call keeps a 1 on the
    // stack, because on an empty one the run would end after 32 opcodes, before the 33rd call. The
    // 257th value comes at opcode 513, well inside the 4,096.
    const char* const faults[] = {
        "pushb 1;pushb 0;div",
        "pushb 1;pushb 0;mod",
        "pushw 0x80000000;pushw -1;div",
        "pushw 0x80000000;pushw -1;mod",
        "op 65",
        "op 255",
        "ret",
        "add",
        "neg",
        "setvar 0",
        "label l;pushb 1;jmp l",  // the 257th value
        "pushb 1;label l;call l",  // the 33rd call
        "fn 10",                  // F is 10
        "pushb 1;pushw 0x30000000;fn 4",           // the context
        "pushb 1;pushw 0x10000050;fn 4",           // past the data block
        "pushb 1;const 0;fn 5",                    // constants are read only
        "pushb 1;pushw 0x2FFFFFFF;fn 6",           // past the image
        "pushw 0x10000000;copyvar 60 8",           // into past the variables
        "pushw 0x20100000;copyvar 0 4",            // from nowhere
        "context;copyvar 0 4",
        "jmp 100000",
        "call 100000",
        "golabel 9",
        "pushb 100;op 53 200 0 4 0",               // an entry past the script
        "pushb 0;select 1 5;entry select 1 1",     // a select in a select
        "var 61",
        "local 13",
        "incvar 64",
        "pushb 1;pushb 2;params 3",
        "pushb 1;pushb 2;pushb 3;params 3",        // 12 bytes at 8 pass 16
        "pushb 1;fn 0",                            // GGRnd takes two
    };
    for (const char* code : faults) {
        SCOPED_TRACE(code);
        ASSERT_EQ(open(std::string(kPrelude) + "routine kuvmusic 64 16 8\ndata 11 22\nlabel main\n" + lines(code)),
                  1);
        music_RunScript();
        EXPECT_TRUE(stopped());
        EXPECT_EQ(music_GetVariablePtr(0), nullptr);
        EXPECT_EQ(music_Stop(), 0);
    }
}

TEST_F(MusicScript, AnEventRunsTheHandlerAtOnceAndItsReturnResumesTheMainCode) {
    ASSERT_EQ(open(std::string(kPrelude) +
                   "routine kuvmusic 64 16\nlabel main\nplay 1\nincvar 8\nplay 0\njmp main\n"
                   "handler\nsetvar 4\nsetvar 0\nret\n"),
              1);
    music_RunScript();
    EXPECT_EQ(music_Stream.segment, 1u);
    // The handler gets the event byte below a 0; its return goes on after
    // the main code's play of segment 1, up to the next play.
    music_SendEvent(3);
    // The handler's first setvar takes the 0 into variable 1 and its second the event byte 3 into
    // variable 0. After ret the main code raises byte 8, which is variable 2, and ends the run at
    // play 0.
    EXPECT_EQ(var(0), 3);
    EXPECT_EQ(var(1), 0);
    EXPECT_EQ(var(2), 1);
    EXPECT_EQ(music_Stream.segment, 0u);
    music_RunScript();
    EXPECT_EQ(music_Stream.segment, 1u);
    EXPECT_EQ(var(2), 1);
    // A routine without a handler drops the event.
    ASSERT_EQ(open(std::string(kPrelude) + "routine kuvmusic 64 16\nlabel main\nincvar 0\nyield\njmp main\n"), 1);
    // No run has been made yet, so the 1 in variable 0 comes from the run that the send itself
    // makes. The cleared flag shows that the event is not kept for a later run.
    music_SendEvent(5);
    EXPECT_EQ(var(0), 1);
    EXPECT_EQ(music_Context.eventPending, 0);
}

TEST_F(MusicScript, TheFunctionsSetLevelsDrawNumbersAndTestFlags) {
    // fn leaves its arguments on the stack and each setvar takes just the result, so the same 1
    // and 6 serve all five draws. The expected numbers hold only while the generator starts from
    // the same state and nothing else draws from it first.
    ASSERT_EQ(open(program("pushb 1;pushb 6;fn 0;setvar 4;fn 0;setvar 8;fn 0;setvar 12;fn 0;setvar 16;fn 0")), 1);
    music_RunScript();
    EXPECT_EQ((std::vector<int32_t>{var(1), var(2), var(3), var(4), var(0)}), (std::vector<int32_t>{1, 6, 1, 4, 3}));
    struct Row {
        const char* code;
        int32_t result;
        int32_t level, target;  // >> 16
    };
    // Flag functions take the mask below the address. 0x0F set and 6 cleared leaves 0x09; 5 lies
    // wholly within 0x0F, so it tests as -1. GSV clamps 300 to 255 and -1 to 0 and moves level and
    // target together, GSDV the target alone. The GSDV row follows one that left the level at 0
    // and still expects 255, so opening a script must restore the full level.
    const Row rows[] = {
        {"pushb 3;pushb 3;fn 0;fn 0;fn 0", 3, 255, 255},
        {"pushb 1;pushb 0;fn 0", 1, 255, 255},
        {"pushw 300;fn 1", 255 << 16, 255, 255},
        {"pushw -1;fn 1", 0, 0, 0},
        {"pushb 100;fn 2", 100 << 16, 255, 100},
        {"pushw 0x0F;varaddr 4;fn 4;clear;pushb 6;varaddr 4;fn 5", 0x09, 255, 255},
        {"pushw 0x0F;varaddr 4;fn 4;clear;pushb 5;varaddr 4;fn 6", -1, 255, 255},
        {"pushb 0x10;varaddr 4;fn 6", 0, 255, 255},
        {"pushb 0x10;varaddr 4;fn 7", -1, 255, 255},
        {"pushb 0x0B;const 0;fn 6", -1, 255, 255},  // the constant 11 read in place
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        ASSERT_EQ(open(program(row.code)), 1);
        music_RunScript();
        EXPECT_EQ(var(0), row.result);
        EXPECT_EQ(music_Stream.level >> 16, row.level);
        EXPECT_EQ(music_Stream.target >> 16, row.target);
    }
    ASSERT_EQ(open(program("fn 3")), 1);
    // GFB's effect is that no bytes are left, so a segment with bytes must be playing first, or
    // the 0 at the end would prove nothing.
    music_PlaySegment(1);
    ASSERT_GT(music_Stream.bytesLeft, 0);
    music_RunScript();
    EXPECT_EQ(music_Stream.bytesLeft, 0);
}

TEST_F(MusicScript, VariablesAndSavedStateStayInsideTheRoutine) {
    ASSERT_EQ(open(std::string(kPrelude) + "routine kuvmusic 200 0\nlabel main\nyield\nlabel two\nyield\n"), 1);
    int32_t* p = music_GetVariablePtr(49);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(music_GetVariablePtr(50), nullptr);
    for (uint32_t i = 0; i < 50; ++i) music_SetVariable(i, static_cast<int32_t>(i + 1));
    music_SetVariable(50, 7);  // ignored
    music_RunScript();
    // The record has room for 32 variables, which take 128 of its 144 bytes. The other 18 set here
    // are left out, and since variable i holds i + 1 the last one saved is 32.
    MusicStateRecord saved;
    music_SaveState(&saved);
    EXPECT_EQ(saved.size, 144u);
    EXPECT_EQ(saved.count, 32u);
    EXPECT_EQ(saved.vars[31], 32);
    EXPECT_EQ(saved.position, 73u);
    // Into a routine of 3 variables: 3 copied, the position kept.
    ASSERT_EQ(open(std::string(kPrelude) + "routine kuvmusic 12 0\nlabel main\nyield\nlabel two\nyield\n"), 1);
    EXPECT_EQ(music_GetVariablePtr(0), p - 49);  // one buffer: the pointer never dangles
    MusicStateRecord r = saved;
    r.label = 1;
    music_LoadState(&r);
    EXPECT_EQ((std::vector<int32_t>{var(0), var(1), var(2)}), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(music_Context.pc, 73u);
    EXPECT_EQ(music_Context.label, 1u);
    // A wrong size, a position past the script or a missing label loads nothing.
    for (const auto& change : {+[](MusicStateRecord* m) { m->size = 140; },
                               +[](MusicStateRecord* m) { m->position = 100000; },
                               +[](MusicStateRecord* m) { m->label = 2; },
                               +[](MusicStateRecord* m) { m->count = 0xFFFFFFFF, m->label = 0; }}) {
        // Variable 0 is 1 in the saved record, so after this reset a 0 means that nothing was
        // loaded and a 1 that the record was taken.
        music_SetVariable(0, 0);
        MusicStateRecord bad = saved;
        change(&bad);
        music_LoadState(&bad);
        EXPECT_EQ(var(0), bad.count == 0xFFFFFFFF ? 1 : 0);  // n capped at 32, then at 3
    }
    music_Stop();
    EXPECT_EQ(music_GetVariablePtr(0), nullptr);
    music_SetVariable(0, 5);  // nothing plays: nothing happens
    // r still counts 32 variables from the earlier save; the 0 shows that the record is written
    // even with nothing playing.
    music_SaveState(&r);
    EXPECT_EQ(r.count, 0u);
}

TEST_F(MusicScript, TheEntryIsFoundByNameElseTheFirstRoutine) {
    const std::string two = std::string(kPrelude) +
                            "routine other 4 0\nlabel a\npushb 1\nsetvar 0\nyield\n"
                            "routine kuvmusic 4 0\nlabel b\npushb 2\nsetvar 0\nyield\n";
    ASSERT_EQ(open(two), 1);
    music_RunScript();
    EXPECT_EQ(var(0), 2);
    // open() always asks for kuvmusic, so a name that matches no routine has to go to music_Open
    // directly.
    std::vector<uint8_t> image;
    ASSERT_EQ(scrasm_Assemble(two, &image), "");
    music_WriteTestFile("script.BIN", image);
    ASSERT_EQ(music_Open("bank.SBF", "script.BIN", "Kuvmusic"), 1);  // case counts
    music_RunScript();
    EXPECT_EQ(var(0), 1);
}

TEST_F(MusicScript, ScriptsWhoseOffsetsLeaveTheFileDoNotLoad) {
    std::vector<uint8_t> good;
    ASSERT_EQ(scrasm_Assemble(program("pushb 1"), &good), "");
    // The routine table begins at 28, and its first word is the routine's own offset in the file.
    // The routine's fields patched below are reached from there.
    const uint32_t routine = le32_Read(good.data() + 28);
    const auto size = static_cast<uint32_t>(good.size());
    struct Patch {
        const char* what;
        uint32_t at, value;
    };
    // 0x10000 - 15 bytes of variables and 16 of locals make 0x10001, one over 64 KiB. Parameters
    // at 17 pass the 16 bytes of locals, and start label 5 does not exist, as the routine has main
    // alone.
    const Patch patches[] = {
        {"magic", 0, 0x31524353},
        {"routine count", 8, 1000},
        {"routine table", 12, size},
        {"routine record", 28, size - 8},
        {"function count", 16, 300},
        {"function names", 20, size},
        {"function table", 24, size},
        {"code", routine + 32, size},
        {"labels", routine + 36, size - 2},
        {"label count", routine + 40, 1000},
        {"start label", routine + 44, 5},
        {"constants", routine + 48, size},
        {"constant count", routine + 52, 1000},
        {"handler", routine + 64, size},
        {"an optional offset", routine + 56, size},
        {"variables over 64 KiB", routine + 24, 0x10000 - 15},
        {"parameters past the locals", routine + 60, 17},
    };
    ASSERT_EQ(openImage(good), 1);
    for (const Patch& p : patches) {
        SCOPED_TRACE(p.what);
        std::vector<uint8_t> bad = good;
        le32_Write(bad.data() + p.at, p.value);
        EXPECT_EQ(openImage(bad), 0);
    }
    std::vector<uint8_t> label = good;
    // Here the label table stays in place and its first entry points past the end. The table's
    // offset counts from the routine record, so the record's own offset is added.
    le32_Write(label.data() + routine + le32_Read(good.data() + routine + 36), size + 1);
    EXPECT_EQ(openImage(label), 0);
    EXPECT_EQ(openImage(std::vector<uint8_t>(good.begin(), good.begin() + 27)), 0);
}

}  // namespace

namespace {

// The scripts mkscr assembled for the build (the game's two and the
// hostile ones), played over a bank of two segments.
TEST(MusicScriptFiles, TheWrittenScriptsPlayOnOrStopAsTheirSourcesSay) {
    const std::string dir = fixture_Folder("KESTREL_SCR_FIXTURES", KESTREL_SCR_FIXTURES);
    GlobalHeaps heaps;
    music_StartTestAudio();
    const ScratchFolder folder("musicscriptfiles");
    std::vector<uint8_t> bank;
    ASSERT_EQ(sbfwrite_Form("tones", &bank, nullptr), "");
    music_WriteTestFile("bank.SBF", bank);
    struct Case {
        const char* name;
        bool playsOn;
    };
    for (const Case c : {Case{"menumus", true}, Case{"gamemus", true}, Case{"spin", true}, Case{"forged", false},
                         Case{"ret-empty", false}}) {
        SCOPED_TRACE(c.name);
        const std::string file = std::string(c.name) + ".BIN";
        std::filesystem::copy_file(std::filesystem::path(dir) / file, file);
        ASSERT_EQ(music_Open("bank.SBF", file.c_str(), "kuvmusic"), 1);
        uint32_t blocks = 0;
        for (int i = 0; i < 40; ++i) {
            const uint32_t pair = mixer.streamPair;
            music_Update();
            // The mask counts pairs mod 8, so a wrap from 7 to 0 still adds (0 - 7) & 7 = 1 block.
            blocks += (mixer.streamPair - pair) & 7;
            audio_StopMusicChannels();
            if (std::string(c.name) == "gamemus" && i == 20) music_SendEvent(1);
        }
        EXPECT_EQ(music_Stream.playing == 1, c.playsOn);
        // The two scripts that get stopped must still have queued a block before that, while spin
        // plays on without queuing one.
        EXPECT_EQ(blocks > 0, c.name != std::string("spin"));
    }
    music_EndTestAudio();
}

}  // namespace
