// The mixer through its own operations and the audio service: the output
// of known samples, the tables, steps and taps, channels, queues, handles,
// the channel choice, the lock, and the fatal errors.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "ref_mixer.h"
#include "runtime/core_hooks.h"
#include "runtime/sys.h"
#include "sound/audio.h"
#include "sound/mixer.h"
#include "sound/mixer_local.h"
#include "sound/pan_tables.h"
#include "test_samples.h"
#include "testkit/scratch.h"

namespace {

// Plays samples of known values and checks the mixed words against hand-worked numbers, the pan
// formulas or RefMixer, and checks handles, queues and channel choice through what the audio calls
// return. The Mixer fixture resets and starts the audio before each test; mix then pulls a block
// of frames and through repeats the arithmetic for one sample and gain. Tests that must begin at
// frame 0 for each case reset and start the audio again inside their loop. handleOf builds the
// handle a sample has on a channel, for places where no call's result was kept. MixerFatal runs
// the calls that end the program in child processes.
VoiceHandle handleOf(const Aud1Sample* s, uint32_t channel) {
    return (static_cast<uint32_t>(reinterpret_cast<uintptr_t>(s)) & ~63u) | channel;
}

class Mixer : public ::testing::Test {
protected:
    void SetUp() override {
        // The order matters: a reset leaves the mixer off, and audio_MixBlock gives 0 bytes until
        // audio_Init.
        sound_ResetAll();
        audio_Init();
    }
    void TearDown() override { sound_ResetAll(); }

    // frames mixed in one call, as 16-bit words.
    static std::vector<int16_t> mix(uint32_t frames, uint32_t bytesPerFrame = 4) {
        std::vector<uint8_t> bytes(frames * bytesPerFrame);
        // Also a check in its own right: a test that calls mix and drops the words still fails if
        // the mixer is off or stops short.
        EXPECT_EQ(audio_MixBlock(bytes.data(), static_cast<uint32_t>(bytes.size())), bytes.size());
        std::vector<int16_t> words(bytes.size() / 2);
        // The low byte comes first: 0x2C, 0x2D make 0x2D2C = 11564.
        for (size_t i = 0; i < words.size(); ++i)
            words[i] = static_cast<int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
        return words;
    }
    // 2 x ((x x g) >> 16): one sample through a doubled gain and the final doubling.
    static int16_t through(int32_t x, int32_t gain) { return static_cast<int16_t>(2 * ((x * gain) >> 16)); }
};

TEST_F(Mixer, ADcSampleAheadComesOutBothSidesAfterSixtyFourSilentFrames) {
    // At 22050 Hz and rate 0x10000 one sample is used per frame, so 1000 samples outlast the 900
    // frames mixed.
    const TestSample dc(sample_Constant(1000, 16384), 22050);
    ASSERT_NE(audio_PlayOnChannel(10, dc.get(), 0, 255, 0, 0x10000), 0u);
    const std::vector<int16_t> w = mix(900);
    for (uint32_t k = 0; k < 64; ++k) {
        ASSERT_EQ(w[2 * k], 0) << k;
        ASSERT_EQ(w[2 * k + 1], 0) << k;
    }
    for (uint32_t k = 64; k < 900; ++k) {
        // Straight ahead the pan value is 90 on both sides, and 90 x 257 = 23130. Volume 255
        // brings that to a gain of 23128, so 16384 x 23128 >> 16 = 5782, doubled to 11564.
        ASSERT_EQ(w[2 * k], 11564) << k;
        ASSERT_EQ(w[2 * k + 1], 11564) << k;
    }
}

TEST_F(Mixer, TheProcessResetLeavesEveryChannelIdle) {
    const TestSample dc(sample_Constant(1000, 16384), 22050);
    // A loop does not run out by itself, so a handle that reads 0 afterwards can only come from
    // the reset.
    const VoiceHandle v = audio_PlayLoop(dc.get(), 0, 255, 0, 0x10000, 5);
    ASSERT_NE(v, 0u);
    sound_Reset();
    EXPECT_EQ(audio_CheckHandle(v), 0u);
    EXPECT_EQ(audio_MixBlock(nullptr, 64), 0u);  // not enabled until the next init
}

TEST_F(Mixer, SixChannelsPutADcSampleAheadInTheCentreAndItsSumInTheLowFrequencies) {
    audio_SetMixFormat(12);
    const TestSample dc(sample_Constant(1000, 16384), 22050);
    audio_PlayOnChannel(12, dc.get(), 0, 255, 0, 0x10000);
    const std::vector<int16_t> w = mix(400, 12);
    // The low-frequency word is a running mean over 128 frames. 16384 through 23128 is 11564, and
    // (11564 + 64) >> 7 = 90 is what each frame adds: 90 in frame 0, 11520 from frame 127 on. It
    // starts in frame 0, without the 64 silent frames the centre has.
    const int32_t lfeStep = (through(16384, 23128) + 64) >> 7;
    for (uint32_t k = 0; k < 400; ++k) {
        const int16_t* f = &w[6 * k];
        EXPECT_EQ(f[0], 0);
        EXPECT_EQ(f[1], 0);
        EXPECT_EQ(f[2], k < 64 ? 0 : through(16384, 32636)) << k;
        EXPECT_EQ(f[3], lfeStep * static_cast<int32_t>(k + 1 < 128 ? k + 1 : 128)) << k;
        EXPECT_EQ(f[4], 0);
        EXPECT_EQ(f[5], 0);
    }
}

TEST(PanTables, StereoSidesAndRearAreAsTheirFormulasGive) {
    struct Row {
        uint32_t azimuth;
        int8_t left, right;
    };
    // The circle has 256 steps: 0 ahead, 64 left, 128 behind, 192 right. Ahead, each side gets 127
    // x cos 45 degrees, rounded to 90. Behind, the sides have opposite signs.
    for (const Row& r : {Row{0, 90, 90}, Row{64, 127, 0}, Row{128, 67, -67}, Row{192, 0, 127}}) {
        EXPECT_EQ(pan_TableS[r.azimuth][0], r.left) << r.azimuth;
        EXPECT_EQ(pan_TableS[r.azimuth][1], r.right) << r.azimuth;
    }
}

TEST(PanTables, BothEqualTheirFormulasInEveryColumn) {
    for (uint32_t a = 0; a < 256; ++a) {
        for (uint32_t c = 0; c < 8; ++c) {
            // The first argument of panGain picks the formula: true for pan_TableS, false for
            // pan_TableM.
            ASSERT_EQ(pan_TableS[a][c], RefMixer::panGain(true, a, c)) << "S " << a << " " << c;
            ASSERT_EQ(pan_TableM[a][c], RefMixer::panGain(false, a, c)) << "M " << a << " " << c;
        }
    }
    // The rows near the front left keep centre, not rear left; their mirror likewise.
    EXPECT_EQ(pan_TableM[33][0], 125);
    EXPECT_EQ(pan_TableM[33][2], 22);
    EXPECT_EQ(pan_TableM[33][4], 0);
    EXPECT_EQ(pan_TableM[208][1], 110);
    EXPECT_EQ(pan_TableM[208][2], 64);
    EXPECT_EQ(pan_TableM[208][5], 0);
}

TEST_F(Mixer, AStepOf512ReadsEachSampleOnceAndOf2048AveragesFour) {
    std::vector<int32_t> ramp(400);
    // The subtraction is done in size_t and wraps for i below 200; the cast brings back the
    // negative value, -8000 for i = 0.
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int32_t>(i * 40 - 8000);
    struct Case {
        uint32_t rateHz, rate, stride;
    };
    // 44100 Hz is twice 22050 and 0x20000 doubles it again, so a frame moves on by four samples.
    // The 90 audible frames then use 360 of the ramp's 400.
    for (const Case c : {Case{22050, 0x10000, 1}, Case{44100, 0x20000, 4}}) {
        SCOPED_TRACE(c.stride);
        sound_ResetAll();
        audio_Init();
        const TestSample s(ramp, c.rateHz);
        audio_PlayOnChannel(10, s.get(), 0, 255, 0, c.rate);
        const std::vector<int16_t> w = mix(64 + 90);
        for (uint32_t k = 0; k < 90; ++k) {
            int32_t sum = 0;
            // The four taps lie a quarter step apart. With stride 1 the division gives 0 for every
            // j, so one sample is read four times and the mean is that sample. With stride 4 and k
            // = 1 they are ramp[4] to ramp[7], -7840 to -7720, and the mean is -7780.
            for (uint32_t j = 0; j < 4; ++j) sum += ramp[k * c.stride + j * c.stride / 4];
            ASSERT_EQ(w[2 * (64 + k)], through(sum >> 2, 23128)) << k;
        }
    }
}

// The frame in which a sample ends follows from its step.
TEST_F(Mixer, TheRateFactorsAndRatesGiveTheirSteps) {
    // A step is 512 x (rateHz / 22050) x (rate / 0x10000), and lastFrame is length x 512 / step:
    // for 44100 Hz at 0x20000 the step is 2048 and 100 x 512 / 2048 = 25.
    struct Case {
        uint32_t rateHz, rate, length, lastFrame;
    };
    const Case cases[] = {
        {22050, 0x10000, 100, 100},  // step 512
        {11025, 0x10000, 100, 200},  // 256
        {44100, 0x10000, 100, 50},   // 1024
        {44100, 0x20000, 100, 25},   // 2048
        {22050, 0x8000, 100, 200},   // half the rate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rateHz);
        sound_ResetAll();
        audio_Init();
        const TestSample s(sample_Constant(c.length, 1000), c.rateHz);
        const VoiceHandle h = audio_PlayOnChannel(11, s.get(), 0, 255, 0, c.rate);
        // After lastFrame frames the sample is used up but its handle still holds; the channel is
        // given up in the frame after that.
        mix(c.lastFrame);
        EXPECT_EQ(audio_CheckHandle(h), h);
        mix(1);
        EXPECT_EQ(audio_CheckHandle(h), 0u);
    }
}

TEST_F(Mixer, EightBitSamplesWeighSixtyFourTimesTheirValue) {
    const TestSample s(sample_Constant(300, -100), 22050, 8);
    audio_PlayOnChannel(10, s.get(), 0, 255, 0, 0x10000);
    const std::vector<int16_t> w = mix(200);
    // Four taps of -100 at weight 64 make -25600, the 8-bit value times 256. Frame 100 lies beyond
    // the 64 silent frames and well inside the 300 samples.
    EXPECT_EQ(w[2 * 100], through(-100 * 4 * 64, 23128));
}

TEST_F(Mixer, AGainShiftHalvesEachGain) {
    const TestSample s(sample_Constant(300, 16384), 22050, 16, 1);
    audio_PlayOnChannel(10, s.get(), 0, 255, 0, 0x10000);
    // The gain is halved before it is applied: 23128 >> 1 = 11564, which gives 5782 instead of
    // 11564.
    EXPECT_EQ(mix(200)[2 * 100], through(16384, 23128 >> 1));
}

// Samples made exactly to size: a tap past the guard is a read past the image.
TEST_F(Mixer, LargeStepsClampTheirTapsToTheLastGuardSample) {
    for (const uint32_t rate : {0x55580u, 0x55600u, 0x100000u, 0xFFFFFFFFu}) {  // 2731, 2732, ...
        SCOPED_TRACE(rate);
        sound_ResetAll();
        audio_Init();
        RefMixer ref(4);
        std::vector<int32_t> values(50);
        for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<int32_t>(i * 300) - 7000;
        const TestSample s(values, 22050);
        audio_PlayOnChannel(10, s.get(), 30, 255, 0, rate);
        // The reference gets the same start, since where each tap is clamped is awkward to work
        // out by hand. At 22050 Hz the step is rate / 128, so 0x55580 gives 2731.
        ref.playOnChannel(10, s.get(), 30, 255, 0, rate);
        std::vector<uint8_t> got(200 * 4), want(200 * 4);
        ASSERT_EQ(audio_MixBlock(got.data(), static_cast<uint32_t>(got.size())), got.size());
        for (uint32_t f = 0; f < 200; ++f) ref.mixFrame(&want[4 * f]);
        EXPECT_EQ(got, want);
    }
}

TEST_F(Mixer, SamplesPastFourMillionSamplesStartAtTheirFirstAndEndOnTime) {
    // This is 2^22 + 1 samples. At 512 units a sample the end lies at 2^31 + 512, beyond a signed
    // 32-bit number.
    constexpr uint32_t kLength = 4194305;
    std::vector<int32_t> values(kLength, 0);
    values[0] = values[2] = 100;  // the first frame's taps read 0, 2, 4 and 6
    const TestSample s(values, 44100, 8);
    // Step 4096: eight samples a frame.
    const VoiceHandle h = audio_PlayOnChannel(10, s.get(), 0, 255, 0, 0x40000);
    const std::vector<int16_t> w = mix(65);
    EXPECT_EQ(w[2 * 64], through((100 + 100 + 0 + 0) * 64, 23128));
    std::vector<uint8_t> block(4096 * 4);
    uint32_t frames = 65;
    // Rounded up, because the one sample left over takes a frame of its own: 4194312 / 8 = 524289.
    const uint32_t last = (kLength + 7) / 8;
    while (frames + 4096 <= last) frames += audio_MixBlock(block.data(), 4096 * 4) / 4;
    // The whole blocks end at 65 + 127 x 4096 = 520257; this call mixes the remaining 4032 frames,
    // to stop exactly at last.
    frames += audio_MixBlock(block.data(), (last - frames) * 4) / 4;
    EXPECT_EQ(audio_CheckHandle(h), h);
    mix(1);
    EXPECT_EQ(audio_CheckHandle(h), 0u);
}

TEST_F(Mixer, ALengthZeroSampleStartedStopsTheChannelAndTheMixGoesOn) {
    const TestSample empty(std::vector<int32_t>{}, 22050);
    const TestSample tone(sample_Constant(5000, 9000), 22050);
    audio_PlayLoop(tone.get(), 0, 255, 0, 0x10000, 5);
    // The empty sample takes channel 5 from the looping tone. Had the tone gone on, the 300 frames
    // below would not be silent.
    EXPECT_EQ(audio_PlayLoop(empty.get(), 0, 255, 0, 0x10000, 5), 0u);
    EXPECT_EQ(audio_PlayOnChannel(6, empty.get(), 0, 255, 0, 0x10000), 0u);
    const std::vector<int16_t> w = mix(300);
    for (const int16_t v : w) ASSERT_EQ(v, 0);
    // Unlike a start, which gives 0, queueing an empty sample counts as taken. The mix after it
    // shows that the channel gets past it.
    EXPECT_EQ(audio_QueueOnChannel(7, empty.get(), 0, 255, 0, 0x10000), 1);
    mix(10);
}

TEST_F(Mixer, AHandleIsTheChannelAndBitsSixToThirtyOneOfTheSample) {
    const TestSample s(sample_Constant(100, 1), 22050);
    const VoiceHandle h = audio_PlayOnChannel(17, s.get(), 0, 255, 0, 0x10000);
    EXPECT_EQ(h, handleOf(s.get(), 17));
}

TEST_F(Mixer, HandlesStayValidOnlyWhileTheirChannelPlaysTheirSample) {
    const TestSample a(sample_Constant(100, 1), 22050);
    const TestSample b(sample_Constant(100, 1), 22050);
    const VoiceHandle ha = audio_PlayOnChannel(12, a.get(), 0, 255, 0, 0x10000);
    EXPECT_EQ(audio_CheckHandle(ha), ha);
    EXPECT_EQ(audio_CheckHandle(0), 0u);
    // Channels are 0 to 23, so 24 still fits the six channel bits but names none.
    EXPECT_EQ(audio_CheckHandle((ha & ~63u) | 24u), 0u);  // no such channel
    EXPECT_EQ(audio_CheckHandle((ha & ~63u) | 13u), 0u);  // another channel
    // Replaced: the old handle does nothing, not even a stop.
    const VoiceHandle hb = audio_PlayOnChannel(12, b.get(), 0, 255, 0, 0x10000);
    EXPECT_EQ(audio_CheckHandle(ha), 0u);
    EXPECT_EQ(audio_StopChannel(ha), 0u);
    EXPECT_EQ(audio_UpdateChannel(ha, 0, 1, 0, 0x10000), 0u);
    EXPECT_EQ(audio_CheckHandle(hb), hb);
    // The same sample again on the same channel: the old handle is valid again.
    audio_PlayOnChannel(12, a.get(), 0, 255, 0, 0x10000);
    EXPECT_EQ(audio_CheckHandle(ha), ha);
    EXPECT_EQ(audio_StopChannel(ha), ha);
    EXPECT_EQ(audio_CheckHandle(ha), 0u);
    // A finished one-shot.
    const VoiceHandle again = audio_PlayOnChannel(12, b.get(), 0, 255, 0, 0x10000);
    mix(101);
    EXPECT_EQ(audio_CheckHandle(again), 0u);
}

TEST_F(Mixer, OneShotsGoToTheQuietestChannelAboveNine) {
    const TestSample s(sample_Constant(100000, 1), 22050);
    const TestSample other(sample_Constant(100000, 1), 22050);
    struct Case {
        const char* name;
        uint32_t sameSampleOn;  // 0: none
        uint32_t quietOn;       // 0: none
        uint32_t expected;
    };
    // The cases rank the rules. Among equally loud channels the highest number wins, a channel
    // already playing the same sample goes before it, and a quieter channel goes before both: 11
    // is chosen although 15 has the sample.
    const Case cases[] = {
        {"all equal", 0, 0, 23},
        {"one plays the same sample", 15, 0, 15},
        {"one is quieter", 15, 11, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        audio_StopAll();
        // Channels 4 and 5 are quieter than the 200 used below and would win if channels under ten
        // could be chosen; the handle checks at the end show that they were left alone.
        audio_PlayLoop(other.get(), 0, 100, 0, 0x10000, 4);
        audio_PlayLoop(other.get(), 0, 100, 0, 0x10000, 5);
        for (uint32_t ch = 10; ch < 24; ++ch) {
            const Aud1Sample* playing = ch == c.sameSampleOn ? s.get() : other.get();
            audio_PlayOnChannel(ch, playing, 0, ch == c.quietOn ? 0 : 200, 0, 0x10000);
        }
        EXPECT_EQ(audio_Play(s.get(), 0, 255, 0, 0x10000) & 63u, c.expected);
        EXPECT_NE(audio_CheckHandle(handleOf(other.get(), 4)), 0u);
        EXPECT_NE(audio_CheckHandle(handleOf(other.get(), 5)), 0u);
    }
    EXPECT_EQ(audio_Play(nullptr, 0, 255, 0, 0x10000), 0u);
}

TEST_F(Mixer, QueuesHoldFifteenAndAOneShotEmptiesThem) {
    const TestSample s(sample_Constant(1000, 1), 22050);
    EXPECT_EQ(audio_QueueOnChannel(1, s.get(), 64, 200, 0, 0x10000), 1);  // idle: starts at once
    EXPECT_EQ(audio_StreamQueueDepth(), 0u);
    for (uint32_t i = 0; i < 15; ++i)
        EXPECT_EQ(audio_QueueOnChannel(1, s.get(), 64, 200, 0, 0x10000), 1) << i;
    // The depth counts waiting samples and not the one playing, so 16 calls have been accepted by
    // now and the next one is refused.
    EXPECT_EQ(audio_StreamQueueDepth(), 15u);
    EXPECT_EQ(audio_QueueOnChannel(1, s.get(), 64, 200, 0, 0x10000), 0);
    EXPECT_EQ(audio_QueueOnChannel(1, nullptr, 64, 200, 0, 0x10000), 0);
    audio_PlayOnChannel(1, s.get(), 64, 200, 0, 0x10000);
    EXPECT_EQ(audio_StreamQueueDepth(), 0u);
    audio_QueueOnChannel(1, s.get(), 64, 200, 0, 0x10000);
    audio_StopMusicChannels();
    EXPECT_EQ(audio_StreamQueueDepth(), 0u);
    EXPECT_EQ(audio_CheckHandle(handleOf(s.get(), 1)), 0u);
}

TEST_F(Mixer, AQueuedSampleStartsInTheFrameThePreviousOneEnds) {
    const TestSample a(sample_Constant(100, 16384), 22050);
    const TestSample b(sample_Constant(100, 16384), 22050);
    audio_QueueOnChannel(10, a.get(), 0, 255, 0, 0x10000);
    audio_QueueOnChannel(10, b.get(), 0, 255, 0, 0x10000);
    const std::vector<int16_t> w = mix(64 + 200 + 1);
    // Both samples have the same level, so a gap between them would show as a drop and an overlap
    // as a rise. They fill frames 64 to 263, and frame 264 is silent again.
    for (uint32_t k = 64; k < 264; ++k) ASSERT_EQ(w[2 * k], 11564) << k;
    EXPECT_EQ(w[2 * 264], 0);
}

TEST_F(Mixer, AnUpdatedLoopKeepsItsNewVolumeOnItsNextRounds) {
    const TestSample s(sample_Constant(50, 16384), 22050);
    const VoiceHandle h = audio_PlayLoop(s.get(), 0, 255, 0, 0x10000, 6);
    mix(10);
    EXPECT_EQ(audio_UpdateChannel(h, 0, 128, 0, 0x10000), h);
    const std::vector<int16_t> w = mix(300);
    // v = 16448, v2 = 2 x (v x v >> 16); the gain from column 0's 90.
    const int32_t v2 = 2 * ((16448 * 16448) >> 16);
    // Here v2 = 2 x 4128 = 8256 and the gain is 2 x 2913 = 5826, so the output is 2 x 1456 = 2912.
    // The check begins at frame 100, when the old volume has left the 64-frame delay and the
    // 50-sample loop has come round more than once.
    const int32_t gain = 2 * ((v2 * 23130) >> 16);
    for (uint32_t k = 100; k < 300; ++k) ASSERT_EQ(w[2 * k], through(16384, gain)) << k;
    EXPECT_EQ(audio_CheckHandle(h), h);
}

TEST_F(Mixer, VolumeZeroIsSilentButMixed) {
    const TestSample s(sample_Constant(100000, 16384), 22050);
    audio_PlayOnChannel(10, s.get(), 0, 0, 0, 0x10000);
    for (const int16_t v : mix(200)) ASSERT_EQ(v, 0);
}

TEST_F(Mixer, OnlyWholeFramesAreWritten) {
    struct Case {
        uint32_t bytesPerFrame, bytes, written;
    };
    for (const Case c : {Case{4, 0, 0}, Case{4, 3, 0}, Case{4, 7, 4}, Case{4, 401, 400}, Case{12, 11, 0},
                         Case{12, 23, 12}, Case{12, 1201, 1200}}) {
        audio_SetMixFormat(c.bytesPerFrame);
        // The extra byte lets out[written] be read even when every byte was written. It must still
        // hold 0xEE, which shows that nothing was written after the last whole frame.
        std::vector<uint8_t> out(c.bytes + 1, 0xEE);
        EXPECT_EQ(audio_MixBlock(out.data(), c.bytes), c.written) << c.bytes;
        EXPECT_EQ(out[c.written], 0xEE) << c.bytes;
    }
}

TEST_F(Mixer, ChannelCountsOtherThanSixMixStereo) {
    audio_SetMixFormat(8);
    uint8_t out[16];
    EXPECT_EQ(audio_MixBlock(out, 16), 16u);
}

TEST_F(Mixer, NothingIsMixedBeforeInitOrWhileTheGameThreadHoldsTheChannels) {
    uint8_t out[400];
    uint32_t written = 1;
    {
        std::lock_guard<std::mutex> hold(mixer.lock);
        // The mix needs a thread of its own, as a std::mutex may not be tried again by the thread
        // that holds it. The join happens with the lock still held, so it returns only because
        // audio_MixBlock gives up instead of waiting. written starts at 1 so that the 0 has to
        // come from the call.
        std::thread timer([&] { written = audio_MixBlock(out, sizeof out); });
        timer.join();
    }
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(audio_MixBlock(out, sizeof out), sizeof out);
    sound_ResetAll();
    EXPECT_EQ(audio_MixBlock(out, sizeof out), 0u);
}

TEST_F(Mixer, TheVoiceLevelFollowsChannelZeroEvery1024Frames) {
    const TestSample s(sample_Constant(100000, 16384), 22050);
    audio_PlayOnChannel(0, s.get(), 0, 255, 0, 0x10000);
    // The level is refreshed once in 1024 frames, so a test has to mix at least that many before
    // it can see a change.
    mix(1025);
    EXPECT_EQ(audio_VoiceLevel(), 1024);
    audio_StopAll();
    mix(1024);
    EXPECT_EQ(audio_VoiceLevel(), 0);
}

TEST_F(Mixer, TheServiceIsOnFromInitToShutdownAndTheChannelsWorkEitherWay) {
    EXPECT_EQ(audio_On.load(), 1);
    audio_Shutdown();
    EXPECT_EQ(audio_On.load(), 0);
    const TestSample s(sample_Constant(100, 1), 22050);
    const VoiceHandle h = audio_PlayOnChannel(10, s.get(), 0, 255, 0, 0x10000);
    EXPECT_EQ(audio_CheckHandle(h), h);
    audio_Init();
    EXPECT_EQ(audio_On.load(), 1);
    EXPECT_EQ(audio_CheckHandle(h), 0u);  // the start stops every channel
}

TEST_F(Mixer, TheMusicVolumeIsClampedUnsigned) {
    struct Case {
        uint32_t given;
        uint8_t kept;
    };
    // The last case tells the two readings apart: as a signed number 0xFFFFFFFF would be -1 and
    // clamp to 0, as an unsigned one it clamps to 255.
    for (const Case c :
         {Case{0, 0}, Case{100, 100}, Case{255, 255}, Case{300, 255}, Case{0xFFFFFFFFu, 255}}) {
        audio_SetMusicVolume(c.given);
        EXPECT_EQ(audio_StreamVolume(), c.kept) << c.given;
    }
}

class MixerFatal : public Mixer {
protected:
    // The child starts afresh rather than as a fork of a process whose other
    // threads may hold locks the fatal exit then waits for. It works in its
    // parent's folder, which the parent removes: the child's exit never does.
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // This flag is empty in the parent and set in the child, which runs the program again from
        // its start. The environment is how the child learns the folder's name.
        if (GTEST_FLAG_GET(internal_run_death_test).empty()) {
            scratch.emplace("mixer_fatal");
            setenv(kFolderVariable, scratch->folder.c_str(), 1);
        } else if (const char* folder = std::getenv(kFolderVariable)) {
            std::filesystem::current_path(folder);
        }
        // Comes last, so that the audio starts with the scratch folder as the current one in
        // parent and child alike.
        Mixer::SetUp();
    }
    static constexpr const char* kFolderVariable = "KESTREL_MIXER_FATAL_FOLDER";
    std::optional<ScratchFolder> scratch;  // sys_FatalExit leaves its statistics file here
};

TEST_F(MixerFatal, ABadChannelOrANonSampleEndsTheProgramWithItsText) {
    const TestSample s(sample_Constant(10, 1), 22050);
    TestSample notOne(sample_Constant(10, 1), 22050);
    // Everything but the magic stays valid, so the calls can only fail on the magic itself.
    std::memcpy(notOne.header()->magic, "SAMP", 4);
    // 24 is the first number past the last channel. The pattern is matched against what the child
    // writes to stderr.
    EXPECT_EXIT(audio_PlayOnChannel(24, s.get(), 0, 255, 0, 0x10000), ::testing::ExitedWithCode(255),
                "Error: AUDIOMGR: Bad Channel Register");
    EXPECT_EXIT(audio_PlayLoop(s.get(), 0, 255, 0, 0x10000, 99), ::testing::ExitedWithCode(255),
                "AUDIOMGR: Bad Channel Register");
    EXPECT_EXIT(audio_QueueOnChannel(30, s.get(), 0, 255, 0, 0x10000), ::testing::ExitedWithCode(255),
                "AUDIOMGR: Bad Channel Register");
    EXPECT_EXIT(audio_Play(notOne.get(), 0, 255, 0, 0x10000), ::testing::ExitedWithCode(255),
                "Error: AUDIOMGR: Invalid Sound Pointer");
    EXPECT_EXIT(audio_PlayOnChannel(3, notOne.get(), 0, 255, 0, 0x10000), ::testing::ExitedWithCode(255),
                "AUDIOMGR: Invalid Sound Pointer");
}

// Exit code 3 tells this box from the built-in exit with 255. std::_Exit ends the process without
// running destructors or exit handlers.
[[noreturn]] void programBox(const char* text) {
    std::fprintf(stderr, "the program's box: %s\n", text);
    std::_Exit(3);
}

TEST_F(MixerFatal, TheProgramsErrorBoxIsUsedWhenInstalled) {
    const TestSample s(sample_Constant(10, 1), 22050);
    // The hook is set inside the statement, so it changes only in the child and the parent's
    // core_Hooks stay as they were. The box gets the text without the "Error: " in front.
    EXPECT_EXIT(
        {
            core_Hooks.programError = programBox;
            audio_PlayOnChannel(24, s.get(), 0, 255, 0, 0x10000);
        },
        ::testing::ExitedWithCode(3), "the program's box: AUDIOMGR: Bad Channel Register");
}

}  // namespace
