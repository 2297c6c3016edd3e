// The sound output's fill on the virtual clock: what it asks the mixer for,
// where its cursor and ring end stand, and what the device plays.
#include <gtest/gtest.h>

#include <vector>

#include "platform/audio/plat_audio.h"
#include "runtime/sys.h"
#include "sound/audio.h"
#include "sound/output.h"
#include "testkit/scratch.h"

namespace {

// Test lifetime: a mixer whose every frame holds its own number (1, 2, ...,
// 65535, 1, ...) in every word, so what the device plays shows each gap, repeat and loss.
struct ScriptMix {
    uint32_t frameBytes;
    uint32_t frames;  // mixed so far
    bool refuse;
    std::vector<uint32_t> asked;
};
ScriptMix s_mix;

uint32_t script_Mix(uint8_t* out, uint32_t bytes) {
    s_mix.asked.push_back(bytes);
    if (s_mix.refuse) return 0;
    const uint32_t frames = bytes / s_mix.frameBytes;
    for (uint32_t f = 0; f < frames; ++f) {
        const uint32_t number = s_mix.frames++ % 0xFFFF + 1;
        for (uint32_t b = 0; b < s_mix.frameBytes; b += 2) {
            out[f * s_mix.frameBytes + b] = static_cast<uint8_t>(number);
            out[f * s_mix.frameBytes + b + 1] = static_cast<uint8_t>(number >> 8);
        }
    }
    return frames * s_mix.frameBytes;
}

void collect_Played(const uint8_t* bytes, uint32_t count, void* context) {
    auto* heard = static_cast<std::vector<uint8_t>*>(context);
    heard->insert(heard->end(), bytes, bytes + count);
}

// Microseconds from the open to the moment frames have been played.
uint64_t us_ForFrames(uint64_t frames) { return (frames * 1000000 + 22049) / 22050; }

class SoundOutput : public ::testing::Test {
protected:
    void SetUp() override {
        Fresh();
        sys_AppActive = 1;
    }
    // The output as at program start, on the virtual clock and the script.
    void Fresh() {
        audio_ResetOutput();
        plat_AudioClockReset();
        audio_SetOutputBackend(plat_AudioClockBackend());
        audio_SetOutputMix(script_Mix);
        plat_AudioClockListen(collect_Played, &heard);
        heard.clear();
        s_mix = ScriptMix{};
    }
    void TearDown() override {
        audio_ResetOutput();
        plat_AudioClockReset();
        audio_OutputMode = 0;
        sys_AppActive = 1;
    }
    void Start(uint32_t channels) {
        audio_OutputMode = static_cast<int32_t>(channels);
        s_mix.frameBytes = 2 * channels;
        audio_SetOutputFormat();
    }
    void Tick(uint64_t us = 33000) {
        plat_AudioClockAdvance(us);
        audio_DSoundTimerFill();
    }
    uint32_t Play() {
        uint32_t play = 0;
        uint32_t write = 0;
        EXPECT_EQ(plat_AudioClockBackend()->positions(&play, &write), 0);
        return play;
    }
    // The frame numbers the device played, 0 for silence.
    std::vector<uint32_t> HeardFrames() const {
        std::vector<uint32_t> out;
        for (size_t i = 0; i + s_mix.frameBytes <= heard.size(); i += s_mix.frameBytes) {
            out.push_back(heard[i] | heard[i + 1] << 8);
        }
        return out;
    }
    // The device played frame first and every one after it, in order, none
    // lost, none twice, no silence between.
    void ExpectHeardInOrderFrom(uint32_t first) const {
        const std::vector<uint32_t> frames = HeardFrames();
        ASSERT_FALSE(frames.empty());
        for (size_t i = 0; i < frames.size(); ++i) {
            ASSERT_EQ(frames[i], (first - 1 + i) % 0xFFFF + 1) << "frame " << i << " of " << frames.size();
        }
    }
    std::vector<uint8_t> heard;
};

struct ChannelCase {
    uint32_t channels;
    uint32_t firstFill;    // 200 ms rounded down to 16 bytes
    uint32_t firstCursor;  // the whole frames of it
    uint32_t topUp;        // after 33 ms (727 frames), whole frames
    uint32_t ringAfterWrap;
};
const ChannelCase kChannelCases[] = {
    {2, 17632, 17632, 2912, 131072},
    {6, 52912, 52908, 8736, 131064},
};

}  // namespace

TEST_F(SoundOutput, TheFirstFillEndsTwoHundredMillisecondsRoundedDownAheadAndATickTopsItUp) {
    for (const ChannelCase& c : kChannelCases) {
        SCOPED_TRACE(c.channels);
        Start(c.channels);
        ASSERT_EQ(plat_AudioClockChannels(), c.channels);
        audio_DSoundTimerFill();
        EXPECT_EQ(s_mix.asked, std::vector<uint32_t>{c.firstFill});
        EXPECT_EQ(audio_Output.writeCursor, c.firstCursor);
        Tick();
        EXPECT_EQ(Play(), 727 * 2 * c.channels);
        EXPECT_EQ(s_mix.asked, (std::vector<uint32_t>{c.firstFill, c.topUp}));
        EXPECT_EQ(audio_Output.writeCursor, c.firstCursor + c.topUp);
        Fresh();
    }
}

TEST_F(SoundOutput, ATopUpBelowAThirtySecondOfTheTargetWaitsForALaterTick) {
    struct Case {
        uint32_t channels, skippedAt, filledAt;  // frames played
        uint32_t asked, written;
    };
    // 551 bytes in stereo, 1653 in six channels.
    for (const Case& c : {Case{2, 134, 138, 560, 560}, Case{6, 137, 138, 1664, 1656}}) {
        SCOPED_TRACE(c.channels);
        Start(c.channels);
        audio_DSoundTimerFill();
        const uint32_t cursor = audio_Output.writeCursor;
        Tick(us_ForFrames(c.skippedAt));
        EXPECT_EQ(s_mix.asked.size(), 1u);
        EXPECT_EQ(audio_Output.writeCursor, cursor);
        Tick(us_ForFrames(c.filledAt) - us_ForFrames(c.skippedAt));
        ASSERT_EQ(s_mix.asked.size(), 2u);
        EXPECT_EQ(s_mix.asked[1], c.asked);
        EXPECT_EQ(audio_Output.writeCursor, cursor + c.written);
        Fresh();
    }
}

// Several laps of the ring in ticks of 30 to 36 ms: six channels end the
// ring at 131064 from the first wrap until the next open, and the device
// plays every mixed frame once, in order.
TEST_F(SoundOutput, TheRingEndsAtItsLastWholeFrameFromTheFirstWrapAndPlaysWithoutAGap) {
    for (const ChannelCase& c : kChannelCases) {
        SCOPED_TRACE(c.channels);
        Start(c.channels);
        audio_DSoundTimerFill();
        bool wrapped = false;
        for (int i = 0; i < 300; ++i) {
            const uint32_t before = audio_Output.writeCursor;
            Tick(30000 + (i * 7919) % 6001);
            wrapped = wrapped || audio_Output.writeCursor < before;
            ASSERT_EQ(audio_Output.ringSize, wrapped ? c.ringAfterWrap : kAudioRingBytes) << "tick " << i;
        }
        ExpectHeardInOrderFrom(1);
        audio_DSoundClose();
        audio_DSoundOpen();
        EXPECT_EQ(audio_Output.ringSize, kAudioRingBytes);
        EXPECT_EQ(audio_Output.writeCursor, 0u);
        Fresh();
    }
}

TEST_F(SoundOutput, ARefusedMixLeavesTheCursorAndTheNextTickGoesOn) {
    Start(2);
    audio_DSoundTimerFill();
    Tick();
    const uint32_t cursor = audio_Output.writeCursor;
    s_mix.refuse = true;
    Tick();
    EXPECT_EQ(s_mix.asked.size(), 3u);
    EXPECT_EQ(audio_Output.writeCursor, cursor);
    s_mix.refuse = false;
    Tick();
    EXPECT_EQ(s_mix.asked.back(), 2912u + 2912u);
    ExpectHeardInOrderFrom(1);
}

// A lock that passes the ring's end, refused: the ring keeps its end and the
// cursor its place, not the place the refusal stopped at.
TEST_F(SoundOutput, ARefusedMixAtTheRingsEndKeepsTheRing) {
    Start(2);
    audio_DSoundTimerFill();
    int refusedAtEnd = 0;
    for (int i = 0; i < 200; ++i) {
        const uint32_t cursor = audio_Output.writeCursor;
        s_mix.refuse = kAudioRingBytes - cursor < 2000 && refusedAtEnd < 3;
        Tick();
        if (!s_mix.refuse) continue;
        ++refusedAtEnd;
        EXPECT_EQ(audio_Output.writeCursor, cursor);
        EXPECT_EQ(audio_Output.ringSize, kAudioRingBytes);
    }
    EXPECT_EQ(refusedAtEnd, 3);
    ExpectHeardInOrderFrom(1);
}

TEST_F(SoundOutput, ARestoreGivesASilentRingWhileTheMixPlaysOn) {
    Start(2);
    audio_DSoundTimerFill();
    for (int i = 0; i < 5; ++i) Tick();
    const uint32_t mixed = s_mix.frames;
    audio_RestoreOutput();
    EXPECT_EQ(audio_Output.open, 1);
    EXPECT_EQ(audio_Output.writeCursor, 0u);
    heard.clear();
    plat_AudioClockAdvance(50000);
    EXPECT_EQ(Play(), 0u);
    EXPECT_EQ(HeardFrames(), std::vector<uint32_t>(1102, 0));
    audio_DSoundTimerFill();
    EXPECT_EQ(s_mix.asked.back(), 17632u);
    heard.clear();
    Tick();
    ExpectHeardInOrderFrom(mixed % 0xFFFF + 1);
}

TEST_F(SoundOutput, UnreadablePositionsReopenASilentRing) {
    Start(2);
    audio_DSoundTimerFill();
    Tick();
    plat_AudioClockFailPositions(1);
    Tick();
    EXPECT_EQ(s_mix.asked.size(), 2u);
    EXPECT_EQ(audio_Output.open, 1);
    EXPECT_EQ(audio_Output.writeCursor, 0u);
    plat_AudioClockFailPositions(0);
    heard.clear();
    Tick();
    EXPECT_EQ(Play(), 0u);
    EXPECT_EQ(s_mix.asked.back(), 17632u);
}

TEST_F(SoundOutput, NoDeviceIsSilenceForTheRestOfTheRun) {
    plat_AudioClockSetOpenResult(PLATAUDIO_NO_DEVICE);
    Start(2);
    EXPECT_EQ(audio_Output.mode, kAudioModeSilent);
    EXPECT_EQ(audio_Output.open, 0);
    plat_AudioClockSetOpenResult(PLATAUDIO_OPENED);
    audio_DSoundOpen();
    audio_SetOutputFormat();
    audio_RestoreOutput();
    Tick();
    EXPECT_EQ(audio_Output.mode, kAudioModeSilent);
    EXPECT_EQ(audio_Output.open, 0);
    EXPECT_EQ(plat_AudioClockChannels(), 0u);
    EXPECT_TRUE(s_mix.asked.empty());
}

TEST_F(SoundOutput, SixConfiguredChannelsGiveSixAnyOtherCountTwo) {
    const struct {
        int32_t configured;
        uint32_t channels;
    } cases[] = {{6, 6}, {2, 2}, {0, 2}, {1, 2}, {4, 2}, {8, 2}, {-6, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.configured);
        audio_OutputMode = c.configured;
        audio_SetOutputFormat();
        EXPECT_EQ(plat_AudioClockChannels(), c.channels);
        EXPECT_EQ(audio_Output.bytesPerFrame, 2 * c.channels);
        EXPECT_EQ(audio_Output.bytesPerSecond, 2 * c.channels * 22050);
        audio_DSoundClose();
    }
}

TEST_F(SoundOutput, OpensOnlyForAnActiveApplicationAndOnlyOnce) {
    sys_AppActive = 0;
    Start(2);
    EXPECT_EQ(audio_Output.open, 0);
    EXPECT_EQ(audio_Output.mode, kAudioModeOutput);
    audio_RestoreOutput();  // a restore reopens only what is open
    EXPECT_EQ(audio_Output.open, 0);
    sys_AppActive = 1;
    audio_SetOutputFormat();
    EXPECT_EQ(audio_Output.open, 1);
    audio_DSoundTimerFill();
    audio_DSoundOpen();  // already open: the ring and its cursor stay
    EXPECT_EQ(audio_Output.writeCursor, 17632u);
    audio_DSoundClose();
    EXPECT_EQ(plat_AudioClockChannels(), 0u);
    Tick();
    EXPECT_EQ(s_mix.asked.size(), 1u);
}

TEST_F(SoundOutput, ADeviceWithoutARingShowsItsBoxAndEndsTheProgram) {
    const ScratchFolder folder("soundout");  // for the heap statistics the exit writes
    plat_AudioClockSetOpenResult(PLATAUDIO_NO_RING);
    EXPECT_EXIT(Start(2), ::testing::ExitedWithCode(255),
                "Software Error: DirectSound unable to Create Secondary buffer");
}
