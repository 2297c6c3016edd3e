// The game thread changing channels while the timer thread mixes; also run
// under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "sound/audio.h"
#include "sound/mixer.h"
#include "test_samples.h"

namespace {

TEST(MixerThreads, TheGameThreadChangesChannelsWhileTheTimerMixes) {
    sound_ResetAll();
    audio_Init();
    const TestSample a(sample_Constant(3000, 12000), 22050);
    const TestSample b(sample_Constant(40, -90), 11025, 8);
    std::atomic<bool> stop{false};
    std::atomic<uint32_t> mixed{0};
    std::thread timer([&] {
        std::vector<uint8_t> out(2912 * 3);
        while (!stop.load()) {
            mixed.fetch_add(audio_MixBlock(out.data(), 2912));
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });
    for (uint32_t i = 0; i < 4000; ++i) {
        const VoiceHandle one =
            audio_Play(i % 2 ? a.get() : b.get(), static_cast<uint8_t>(i), 200, 40, 0x10000);
        const VoiceHandle loop =
            audio_PlayLoop(b.get(), static_cast<uint8_t>(i * 3), 255, 0, 0x8000 + i, 4 + i % 6);
        audio_QueueOnChannel(1, a.get(), 64, 255, 0, 0x10000);
        audio_QueueOnChannel(2, b.get(), 192, 255, 0, 0x10000);
        audio_UpdateChannel(loop, static_cast<uint8_t>(i), 100, 10, 0x10000);
        audio_CheckHandle(one);
        audio_StreamQueueDepth();
        audio_VoiceLevel();
        audio_SetReverbPreset(i % 20);
        audio_SetMusicVolume(i);
        if (i % 50 == 0) audio_PlayOnChannel(0, a.get(), 0, 255, 0, 0x10000);
        if (i % 100 == 0) audio_StopMusicChannels();
        if (i % 150 == 0) audio_SetMixFormat(i % 300 ? 12 : 4);
        if (i % 70 == 0) audio_StopChannel(one);
        if (i % 400 == 0) audio_StopAll();
        if (i % 500 == 0) audio_MixerReset();
        if (i % 10 == 0) std::this_thread::yield();
    }
    // On a loaded machine the game thread may have held the channels at
    // every try of the mix; once it is quiet the mix must get through.
    for (int waited = 0; mixed.load() == 0 && waited < 5000; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    stop.store(true);
    timer.join();
    EXPECT_GT(mixed.load(), 0u);
    sound_ResetAll();
}

}  // namespace
