// reverb.def read into presets (numbers, gains, delays, comments, line
// ends, the error texts), loaded from the game folder, and the reverb as
// the mix plays it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pffpack/pff_write.h"
#include "reverb_defs.h"
#include "runtime/file.h"
#include "runtime/mem.h"
#include "runtime/pff.h"
#include "sound/audio.h"
#include "sound/mixer.h"
#include "sound/reverb.h"
#include "test_samples.h"
#include "testkit/heaps.h"
#include "testkit/scratch.h"

namespace {

struct Parsed {
    bool ok;
    std::string error;
    ReverbPreset presets[kReverbPresets];
};

// The defaults go in before the read, so a preset the text never reaches can be compared with
// them. The error buffer becomes a string after a success as well, so reverb_ParseDef must leave
// it terminated either way.
Parsed parse(const std::string& text) {
    Parsed p{};
    reverb_SetDefaults(p.presets);
    char error[kReverbErrorSize];
    p.ok = reverb_ParseDef(text.data(), text.size(), p.presets, error);
    p.error = error;
    return p;
}

// A number of the file becomes a 16-bit gain by standing in both bytes: 0x7F gives 0x7F7F, 32639,
// and 0xFB, the low byte of -5, gives 0xFBFB, -1029. The argument must lie in 0 to 255, or its
// upper bits would mix into the high byte.
int16_t gain(uint32_t lowByte) { return static_cast<int16_t>(lowByte << 8 | lowByte); }

bool samePreset(const ReverbPreset& a, const ReverbPreset& b) {
    return a.firstGainLeft == b.firstGainLeft && a.firstGainRight == b.firstGainRight &&
           a.secondGainLeft == b.secondGainLeft && a.secondGainRight == b.secondGainRight &&
           a.firstOffset == b.firstOffset && a.secondOffset == b.secondOffset &&
           a.inputGainLeft == b.inputGainLeft && a.inputGainRight == b.inputGainRight;
}

TEST(ReverbDef, TheDefaultsAreTheWholeTable) {
    ReverbPreset p[kReverbPresets];
    reverb_SetDefaults(p);
    for (const ReverbPreset& r : p) {
        EXPECT_EQ(r.firstGainLeft, 8192);
        EXPECT_EQ(r.firstGainRight, 8192);
        // Offsets are negated frame counts held unsigned, so adding one to a frame number steps
        // back by wrapping. 3960 is a file delay of 180 and 2816 one of 128, at 22 frames a unit.
        EXPECT_EQ(r.firstOffset, 0u - 3960);
        EXPECT_EQ(r.secondGainLeft, 4096);
        EXPECT_EQ(r.secondGainRight, 6144);
        EXPECT_EQ(r.secondOffset, 0u - 2816);
        EXPECT_EQ(r.inputGainLeft, 0);
        EXPECT_EQ(r.inputGainRight, 0);
    }
}

TEST(ReverbDef, APresetIsItsFiveLinesInOrder) {
    // The gains after the first delay belong to the second tap, and the last pair to the first
    // tap. 1A has no trailing H, so it is read in base ten with A as 10: 1 x 10 + 10 = 20. 0ffh is
    // 255, fills both bytes and gives -1. The delay 186 gives 186 x 22 = 4092 frames.
    const Parsed p = parse("title\r\n7FH,-5\r\n50\r\n1A 3\r\n186\r\n0 0ffh\r\n<\r\n");
    ASSERT_TRUE(p.ok) << p.error;
    const ReverbPreset& r = p.presets[0];
    EXPECT_EQ(r.inputGainLeft, 32639);
    EXPECT_EQ(r.inputGainRight, gain(0xFB));
    EXPECT_EQ(r.firstOffset, 0u - 1100);
    EXPECT_EQ(r.secondGainLeft, gain(20));
    EXPECT_EQ(r.secondGainRight, gain(3));
    EXPECT_EQ(r.secondOffset, 0u - 4092);
    EXPECT_EQ(r.firstGainLeft, 0);
    EXPECT_EQ(r.firstGainRight, -1);
    ReverbPreset defaults[kReverbPresets];
    reverb_SetDefaults(defaults);
    EXPECT_TRUE(samePreset(p.presets[1], defaults[1]));
}

TEST(ReverbDef, NumbersAsWrittenAreRead) {
    struct Case {
        const char* number;
        int16_t gain;
    };
    const Case cases[] = {
        {"7FH", 32639},
        {"7fh", 32639},
        {"127", 32639},
        {"-5", gain(0xFB)},
        {"1A", gain(20)},
        {"0", 0},
        {"  ,, 9", gain(9)},
        {"\t4", gain(4)},
        {"4294967297", gain(1)},   // 2^32 + 1 in 32 bits
        {"00000000017", gain(1)},  // the eleventh digit is not used
        {"-", 0},
    };
    for (const Case& c : cases) {
        const Parsed p = parse(std::string("t\n") + c.number + " 0\n1\n0 0\n1\n0 0\n<\n");
        ASSERT_TRUE(p.ok) << c.number << ": " << p.error;
        EXPECT_EQ(p.presets[0].inputGainLeft, c.gain) << c.number;
    }
}

TEST(ReverbDef, CommentsBlanksAndEveryLineEndMayStandBetweenTheLines) {
    const std::string body = "9 8\n; a comment\n\n   > another\n 30\n\t1 2\n;\n40\n3 4\n<\n";
    const Parsed lf = parse("first line\n" + body);
    ASSERT_TRUE(lf.ok) << lf.error;
    EXPECT_EQ(lf.presets[0].inputGainLeft, gain(9));
    EXPECT_EQ(lf.presets[0].firstOffset, 0u - 660);
    EXPECT_EQ(lf.presets[0].secondOffset, 0u - 880);
    EXPECT_EQ(lf.presets[0].firstGainRight, gain(4));
    for (const char* end : {"\r", "\r\n"}) {
        std::string other = "first line\n" + body;
        // Stepping past the whole replacement matters for \r\n: a search from the same place would
        // find the \n just written and replace it without end.
        for (size_t at = 0; (at = other.find('\n', at)) != std::string::npos; at += std::strlen(end))
            other.replace(at, 1, end);
        const Parsed p = parse(other);
        ASSERT_TRUE(p.ok) << p.error;
        EXPECT_TRUE(samePreset(p.presets[0], lf.presets[0]));
    }
}

TEST(ReverbDef, ASecondLineOfLessThanLeavesTheDefaults) {
    const Parsed p = parse("reverb\r\n<\r\n1 2\r\n");
    ASSERT_TRUE(p.ok);
    ReverbPreset defaults[kReverbPresets];
    reverb_SetDefaults(defaults);
    for (uint32_t i = 0; i < kReverbPresets; ++i) EXPECT_TRUE(samePreset(p.presets[i], defaults[i])) << i;
}

TEST(ReverbDef, TwentyPresetsAreReadAndWhatFollowsIsIgnored) {
    std::string text = "head\n";
    for (uint32_t i = 0; i < kReverbPresets; ++i) text += std::to_string(i) + " 0\n1\n0 0\n1\n0 0\n";
    // There is no "<" line, so the twentieth preset itself must end the read. If parsing went on,
    // the j would be a Bad Number.
    text += "junk that is not a number\n";
    const Parsed p = parse(text);
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.presets[19].inputGainLeft, gain(19));
}

TEST(ReverbDef, ErrorsSayWhatAndWhichLine) {
    const std::string longLine = "5" + std::string(200, ' ') + "x";
    struct Case {
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {"t\r\n1 2\r\nx\r\n", "REVERB: \"x\" Bad Number - Line #0003\r\n"},
        {"t\n1 2\n\n\n5\nq 1\n", "REVERB: \"q\" Bad Number - Line #0006\r\n"},
        {"t\r\n1\r\n",
         "REVERB: \"!\" Bad Number - Line #0002\r\n"},  // the second number missing: the line end
        {"t\r\n1 \x01\r\n", "REVERB: \"!\" Bad Number - Line #0002\r\n"},
        {"t\r\n1 2\r\n" + longLine + "\r\n", "REVERB: Error L - Line #0003 in 12345678.123\r\n"},
        {"t\r\n1 2\r\n3\r\n", "REVERB: Error L - Line #0004 in 12345678.123\r\n"},  // ends without "<"
        {"no line end at all", "REVERB: Error L - Line #0001 in 12345678.123\r\n"},
        {"", "REVERB: Error L - Line #0001 in 12345678.123\r\n"},
        {"t\r\nffh 1\r\n", "REVERB: \"f\" Bad Number - Line #0002\r\n"},  // hex begins with a digit
        {"t\r\n1 2\r\n3\r\n4 5\r\n6\r\n7 8", "REVERB: Error L - Line #0006 in 12345678.123\r\n"},
        {"t\r\n1", "REVERB: \"!\" Bad Number - Line #0002\r\n"},
    };
    for (const Case& c : cases) {
        const Parsed p = parse(c.text);
        EXPECT_FALSE(p.ok) << c.text;
        EXPECT_EQ(p.error, c.error) << c.text;
    }
}

// The mixer with reverb.def in its game folder.
class ReverbMix : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(heaps.ok); }
    void TearDown() override { sound_ResetAll(); }
    // Writes def and restarts the sound, so that audio_Init reads it. An empty def writes nothing
    // and leaves a reverb.def already in the folder as it is, which the test of a faulty file
    // relies on.
    void start(const std::string& def) {
        if (!def.empty()) std::ofstream("reverb.def", std::ios::binary) << def;
        sound_ResetAll();
        audio_Init();
    }
    // One sample of 16000 sent at full effect, nothing direct: the left
    // and right outputs of frames.
    static std::vector<int16_t> impulse(uint32_t frames) {
        // Static, so the sample outlives the call: the channel may still point to it when the
        // mixer runs next.
        static const TestSample click(std::vector<int32_t>{16000}, 22050);
        audio_PlayOnChannel(12, click.get(), 0, 0, 255, 0x10000);
        std::vector<uint8_t> bytes(frames * 4);
        EXPECT_EQ(audio_MixBlock(bytes.data(), frames * 4), frames * 4);
        std::vector<int16_t> w(frames * 2);
        // A frame is four bytes, left then right, low byte first, so w[2 * k] is the left output
        // of frame k and w[2 * k + 1] the right.
        for (size_t i = 0; i < w.size(); ++i)
            w[i] = static_cast<int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
        return w;
    }
    GlobalHeaps heaps;
    ScratchFolder folder{"reverb_mix"};
};

// Input 127 left only, no first tap, the second tap 127 both sides.
std::string echoDef(uint32_t delay) {
    return "echo\r\n127 0\r\n1\r\n127 127\r\n" + std::to_string(delay) + "\r\n0 0\r\n<\r\n";
}

// The send: 2 x ((16000 x 32636) >> 16) enters the left at 127 and comes
// back on the right through the crossed tap.
constexpr int16_t kEchoIn = (15934 * 32639) >> 16;
// kEchoIn is 7935. The tap gives 7935 x 32639 >> 16 = 3951, and twice that is 7902. The shift
// comes before the doubling; the other order would round differently.
constexpr int16_t kEchoBack = 2 * ((kEchoIn * 32639) >> 16);

TEST_F(ReverbMix, OnlyTheCrossedFeedbackReachesTheRightAfterItsDelay) {
    struct Case {
        uint32_t delay, frames;
    };
    // Delay 50 is 1100 frames. Delay 200 is 4400, more than the 4096 of the ring, so its echo
    // comes after 304. The send itself comes out at frame 64, which is added to both, and the one
    // extra frame mixed is the echo.
    for (const Case c : {Case{50, 1100}, Case{200, 4400 - 4096}}) {  // a delay past the ring wraps
        SCOPED_TRACE(c.delay);
        start(echoDef(c.delay));
        const std::vector<int16_t> w = impulse(64 + c.frames + 1);
        EXPECT_EQ(w[2 * 64], kEchoIn);
        for (uint32_t k = 0; k < 64 + c.frames; ++k) ASSERT_EQ(w[2 * k + 1], 0) << k;
        EXPECT_EQ(w[2 * (64 + c.frames) + 1], kEchoBack);
    }
}

// The frame counter restarts and the ring keeps its tail: a tap 4070
// frames back reads, 38 frames after the reset, what went in at frame 64.
TEST_F(ReverbMix, AResetOfTheMixerKeepsTheReverbsTail) {
    start(echoDef(185));
    impulse(100);
    audio_MixerReset();
    std::vector<uint8_t> bytes(100 * 4);
    ASSERT_EQ(audio_MixBlock(bytes.data(), 400), 400u);
    for (uint32_t k = 0; k < 100; ++k) {
        const int16_t right = static_cast<int16_t>(bytes[4 * k + 2] | bytes[4 * k + 3] << 8);
        EXPECT_EQ(right, k == 38 ? kEchoBack : 0) << k;
    }
}

TEST_F(ReverbMix, NoFileOrZeroInputKeepsTheReverbSilent) {
    for (const std::string& def : {std::string(), std::string("x\n0,0\n1\n127 127\n1\n127 127\n<\n")}) {
        // start writes no file for an empty def, so an old one has to go first. The defaults have
        // input gains of 0, which is why a missing file is silent as well.
        std::filesystem::remove("reverb.def");
        start(def);
        for (const int16_t v : impulse(300)) ASSERT_EQ(v, 0);
    }
}

TEST_F(ReverbMix, APresetOutsideTheTableKeepsTheOneChosen) {
    // substr(6) cuts the title "echo" and its line end, so the echo becomes preset 1 behind a
    // silent preset 0. The other presets keep the defaults, whose input is 0.
    start("t\n0 0\n1\n0 0\n1\n0 0\n" + echoDef(10).substr(6));
    struct Case {
        std::vector<uint32_t> chosen;
        bool echo;
    };
    const Case cases[] = {
        {{0}, false}, {{1}, true}, {{1, 20}, true}, {{0, 0xFFFFFFFFu}, false}, {{19}, false}};
    for (const Case& c : cases) {
        for (const uint32_t p : c.chosen) audio_SetReverbPreset(p);
        EXPECT_EQ(impulse(100)[2 * 64] != 0, c.echo) << c.chosen.back();
        audio_StopAll();
        // 8192 frames are two rounds of the ring, so the frames the next case can reach back to
        // were all written after audio_StopAll.
        std::vector<uint8_t> drain(8192 * 4);
        audio_MixBlock(drain.data(), static_cast<uint32_t>(drain.size()));
    }
}

TEST_F(ReverbMix, TheFileIsLoadedIntoABlockOfItsOwn) {
    std::ofstream("reverb.def", std::ios::binary) << kTestReverbDef;
    uint32_t size = 0;
    void* text = audio_LoadReverbFile("reverb.def", &size);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(size, kTestReverbDef.size());
    EXPECT_EQ(std::string(static_cast<const char*>(text), size), kTestReverbDef);
    const auto* header =
        reinterpret_cast<const MemBlockHeader*>(static_cast<const uint8_t*>(text) - kMemHeaderSize);
    EXPECT_STREQ(header->name, "Reverb");
    EXPECT_EQ(reinterpret_cast<uintptr_t>(text) % 16, 0u);
    mem_FreeMem(text);
    EXPECT_EQ(audio_LoadReverbFile("none.def", &size), nullptr);
    EXPECT_EQ(size, 0u);
}

TEST_F(ReverbMix, TheLooseFileIsReadAlsoWhileAPackIsMounted) {
    const std::string packed = "packed\r\n<\r\n";
    for (const bool packHoldsOne : {false, true}) {
        std::vector<PffWriteEntry> entries{{"other.txt", {'x'}}};
        if (packHoldsOne)
            entries.push_back({"reverb.def", std::vector<uint8_t>(packed.begin(), packed.end())});
        ASSERT_EQ(pffwrite_Pack("sounds.pff", entries), "");
        PffArchive* pack = pff_Open("sounds.pff");
        ASSERT_NE(pack, nullptr);
        file_SetPackSlot(0, pack);
        std::ofstream("reverb.def", std::ios::binary) << kTestReverbDef;
        uint32_t size = 0;
        void* text = audio_LoadReverbFile("reverb.def", &size);
        ASSERT_NE(text, nullptr) << packHoldsOne;
        EXPECT_EQ(std::string(static_cast<const char*>(text), size), kTestReverbDef) << packHoldsOne;
        EXPECT_EQ(file_LooseFirst, 0);
        mem_FreeMem(text);
        pff_Close(pack);
    }
}

TEST_F(ReverbMix, AnErrorInTheFileEndsTheProgramWithItsText) {
    std::ofstream("reverb.def", std::ios::binary) << "t\r\n1 2\r\nx\r\n";
    // EXPECT_EXIT runs start in a child process, so the exit does not end the test run, and
    // matches the text against the child's stderr. The empty def keeps the file written above.
    EXPECT_EXIT(start(""), ::testing::ExitedWithCode(255), "REVERB: \"x\" Bad Number - Line #0003");
}

}  // namespace

namespace {

TEST(ReverbDef, TheGamesPresetsAreTwentyAndStayWithinTheRing) {
    std::ifstream in(KESTREL_REVERB_DEF, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty());
    ReverbPreset presets[kReverbPresets];
    // Zeros in place of the defaults, so a preset the file does not fill still has a first offset
    // of 0 and is caught below.
    std::memset(presets, 0, sizeof presets);
    char error[kReverbErrorSize];
    ASSERT_TRUE(reverb_ParseDef(text.data(), text.size(), presets, error)) << error;
    for (const ReverbPreset& p : presets) {
        EXPECT_NE(p.firstOffset, 0u);  // every one read from the file
        // Negating gives back the delay in frames. At 22 frames a unit, 186 (4092 frames) is the
        // longest delay that stays below a ring of 4096.
        EXPECT_LT(0u - p.firstOffset, kReverbRingFrames);
        EXPECT_LT(0u - p.secondOffset, kReverbRingFrames);
    }
}

}  // namespace
