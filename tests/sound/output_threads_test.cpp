// The timer thread filling SDL's device while the game thread opens, closes,
// restores and reformats the output; also run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "platform/window/plat_time.h"
#include "runtime/core_hooks.h"
#include "runtime/sys.h"
#include "runtime/sys_timer.h"
#include "sound/audio.h"
#include "sound/output.h"
#include "test_samples.h"
#include "testkit/env.h"
#include "testkit/heaps.h"
#include "testkit/scratch.h"

namespace {

// Written by the timer thread, read by the test.
std::atomic<uint32_t> s_mixes{0};

// Hands back silence cut to whole frames: at 4 bytes a frame, a request for 1002 bytes writes and
// returns 1000. The test reads nothing but the counter from here, so relaxed order is enough.
uint32_t silent_Mix(uint8_t* out, uint32_t bytes) {
    const uint32_t written = bytes / audio_Output.bytesPerFrame * audio_Output.bytesPerFrame;
    std::memset(out, 0, written);
    s_mixes.fetch_add(1, std::memory_order_relaxed);
    return written;
}

// Polls up to 2000 times with a 1 ms sleep after each miss, then asks once more, so a change
// during the last sleep still counts. pred runs again after it has held, so it must stay true once
// it is, as a comparison with a growing count does.
template <typename Pred>
bool wait_For(Pred pred) {
    for (int i = 0; i < 2000 && !pred(); ++i) plat_Sleep(1);
    return pred();
}

class SoundOutputThreads : public ::testing::Test {
protected:
    void SetUp() override {
        sys_ResetManager();
        sys_ResetTimer();
        audio_ResetOutput();
        audio_SetOutputMix(silent_Mix);
        core_Hooks.timerFill.store(audio_DSoundTimerFill);
        SysMgr.timerPeriodMs = 1;
        sys_Timer.increment = 1;
        SysMgr.active.store(1);
        sys_AppActive = 1;
    }
    void TearDown() override {
        sys_ResetTimer();
        core_Hooks.timerFill.store(nullptr);
        audio_ResetOutput();
        audio_OutputMode = 0;
    }
    // Run from ctest or on its own: never a real sound card.
    const EnvVar driver{"SDL_AUDIODRIVER", "dummy"};
};

}  // namespace

TEST_F(SoundOutputThreads, TheGameThreadOpensClosesAndRestoresWhileTheTimerFills) {
    audio_OutputMode = 2;
    audio_SetOutputFormat();
    ASSERT_EQ(audio_Output.open, 1);
    ASSERT_EQ(sys_TimerStart(), 0);
    // Three mixes show that the timer thread is already filling before the first change is made.
    ASSERT_TRUE(wait_For([] { return s_mixes.load() >= 3; }));
    for (int i = 0; i < 60; ++i) {
        // A round is restore, close, reformat, open. The 60 steps make 15 rounds, so the mode
        // flips 15 times and the loop ends open on six channels.
        switch (i % 4) {
            case 0:
                audio_DSoundRestore();
                break;
            case 1:
                audio_DSoundClose();
                break;
            case 2:
                audio_OutputMode = audio_OutputMode == 6 ? 2 : 6;  // reformatted while closed
                audio_SetOutputFormat();
                break;
            default:
                audio_DSoundOpen();
                break;
        }
        // Pauses of 0, 1 and 2 ms against four actions: over 12 steps each action is followed once
        // by each pause.
        plat_Sleep(static_cast<uint32_t>(i % 3));
    }
    audio_DSoundOpen();
    // Counted from here, because the mixes made during the loop would satisfy a fixed total even
    // if the fill had since stopped.
    const uint32_t mixes = s_mixes.load();
    EXPECT_TRUE(wait_For([mixes] { return s_mixes.load() >= mixes + 3; }));
    sys_TimerStop();
    audio_DSoundClose();
    // An open that found no device would have turned the mode silent.
    EXPECT_EQ(audio_Output.mode, kAudioModeOutput);
    EXPECT_EQ(audio_Output.busy.load(), 0);
}

// The whole way at once: the timer mixes the real mixer into the device
// while the game thread starts, updates and stops voices and opens, closes
// and restores the output.
TEST_F(SoundOutputThreads, TheGameThreadChangesVoicesAndTheOutputWhileTheTimerMixes) {
    GlobalHeaps heaps;
    ASSERT_TRUE(heaps.ok);
    ScratchFolder folder("sound_threads");  // no reverb.def: the default presets
    // Takes out the silent_Mix that SetUp put in.
    audio_SetOutputMix(nullptr);
    sound_Reset();
    // Set after the reset and before audio_Init, which opens the output.
    audio_OutputMode = 2;
    audio_Init();
    ASSERT_EQ(audio_Output.open, 1);
    // Both samples are made before the timer starts and go away after audio_Shutdown, so they
    // exist for as long as a voice may play them.
    const TestSample tone(sample_Constant(700, 9000), 22050);
    const TestSample blip(sample_Constant(90, -4000), 11025, 8);
    ASSERT_EQ(sys_TimerStart(), 0);
    // Step 0 of a round sets the handle before steps 2 and 5 use it.
    VoiceHandle loop = 0;
    for (int i = 0; i < 200; ++i) {
        switch (i % 8) {
            case 0:
                loop = audio_PlayLoop(tone.get(), static_cast<uint8_t>(i), 200, 40, 0x10000, 5);
                break;
            case 1:
                audio_Play(blip.get(), 64, 255, 0, 0x18000);
                break;
            case 2:
                // The azimuth wraps in its byte: at i = 90, 270 becomes 14.
                audio_UpdateChannel(loop, static_cast<uint8_t>(i * 3), 120, 0, 0x8000);
                break;
            case 3:
                audio_QueueOnChannel(3, blip.get(), 0, 90, 0, 0x10000);
                break;
            case 4:
                audio_DSoundRestore();
                break;
            case 5:
                audio_StopChannel(loop);
                break;
            case 6:
                audio_DSoundClose();
                break;
            default:
                audio_DSoundOpen();
                break;
        }
        plat_Sleep(static_cast<uint32_t>(i % 2));
    }
    audio_DSoundOpen();
    // The timer stops first, so that the voices and the output are taken down with no more fills
    // due.
    sys_TimerStop();
    audio_StopAll();
    audio_Shutdown();
    EXPECT_EQ(audio_Output.busy.load(), 0);
    EXPECT_EQ(audio_On.load(), 0);
}
