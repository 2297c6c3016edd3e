// The whole way from a sound file to the device: the program's entry and its
// timer play a WAV file of the sound-file writer through the loader, the
// mixer and the output onto SDL's disk driver, and the recording equals what
// the mix's formulas give for one voice straight ahead at full volume.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "mksound/sound_write.h"
#include "platform/window/plat_time.h"
#include "runtime/core_hooks.h"
#include "runtime/game/game.h"
#include "runtime/game/sys_main.h"
#include "runtime/sys.h"
#include "runtime/sys_clock.h"
#include "runtime/sys_timer.h"
#include "sound/audio.h"
#include "testkit/env.h"
#include "testkit/heaps.h"
#include "testkit/scratch.h"

namespace {

constexpr uint32_t kToneFrames = 2205;  // 100 ms at 22050 Hz

// Test lifetime: what the test game main is to play and what it saw.
struct DiskRun {
    uint32_t channels;
    bool loaded, played;
};
DiskRun s_run;

void disk_GameMain(int, char**) {
    GlobalHeaps heaps(0x400000, 0x10000, 0x40000);
    game_InstallCoreHooks();
    audio_OutputMode = static_cast<int32_t>(s_run.channels);
    audio_Init();
    Aud1Sample* sample = audio_LoadWav("tone.wav");
    s_run.loaded = sample != nullptr;
    if (sample != nullptr) s_run.played = audio_PlayOnChannel(10, sample, 0, 255, 0, 0x10000) != 0;
    // The tone, the mix's 64-frame delay and the ring's 200 ms, and a margin.
    const uint32_t start = sys_GetTickCount();
    while (sys_GetTickCount() - start < 900) {
        sys_PumpMessages();
        plat_Sleep(5);
    }
    audio_StopAll();
    sys_TimerStop();
    audio_Shutdown();
    core_ResetHooks();
}

// The frames the device should play, counted from the frame that mixes the
// tone's first sample; x is 0 outside the tone.
std::vector<int16_t> golden_Frame(uint32_t channels, const std::vector<int16_t>& x, int64_t k) {
    const auto at = [&x](int64_t i) -> int32_t {
        return i >= 0 && i < static_cast<int64_t>(x.size()) ? x[static_cast<size_t>(i)] : 0;
    };
    if (channels == 2) {
        const auto side = static_cast<int16_t>(2 * ((at(k - 64) * 23128) >> 16));
        return {side, side};
    }
    int32_t low = 0;
    for (int64_t j = k - 127; j <= k; ++j) low += (2 * ((at(j) * 23128) >> 16) + 64) >> 7;
    return {0, 0, static_cast<int16_t>(2 * ((at(k - 64) * 32636) >> 16)), static_cast<int16_t>(low), 0, 0};
}

std::vector<int16_t> read_Words(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<int16_t> words(bytes.size() / 2);
    for (size_t i = 0; i < words.size(); ++i) {
        words[i] = static_cast<int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    }
    return words;
}

}  // namespace

TEST(SoundOnDisk, TheEntryAndTimerPlayAWavFileAsTheMixFormulasGive) {
    SoundSource tone;
    ASSERT_EQ(soundwrite_MakeSignal("cosine", kToneFrames, 1, 22050, 440.0, 15000, &tone), "");
    ASSERT_GT(tone.samples[0], 14000);
    std::vector<uint8_t> wav;
    ASSERT_EQ(soundwrite_Write(tone, SoundWriteOptions{}, &wav), "");

    for (uint32_t channels : {2u, 6u}) {
        SCOPED_TRACE(channels);
        const ScratchFolder folder("sounddisk");
        std::ofstream("earlyerr.txt") << "early error 0\n";
        std::ofstream("tone.wav", std::ios::binary)
            .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
        const std::filesystem::path recording = folder.folder / "played.raw";
        const EnvVar driver("SDL_AUDIODRIVER", "disk");
        const EnvVar file("SDL_DISKAUDIOFILE", recording.string());
        sound_Reset();  // every sound word as at program start, the mixer's too
        s_run = DiskRun{channels, false, false};
        char name[] = "kestrel";
        char* argv[] = {name, nullptr};
        EXPECT_EQ(sys_Main(1, argv, disk_GameMain), 0);
        ASSERT_TRUE(s_run.loaded);
        ASSERT_TRUE(s_run.played);

        const std::vector<int16_t> words = read_Words(recording);
        const size_t frames = words.size() / channels;
        ASSERT_GT(frames, kToneFrames + 64u);
        // The first sound the device plays: the tone's first sample, 64
        // frames late in stereo, at once in the low-frequency channel.
        size_t first = 0;
        while (first < words.size() && words[first] == 0) ++first;
        first /= channels;
        const size_t late = channels == 2 ? 64 : 0;
        ASSERT_GE(first, late);
        const size_t start = first - late;
        size_t differing = 0;
        for (size_t f = start; f < frames; ++f) {
            const std::vector<int16_t> want =
                golden_Frame(channels, tone.samples, static_cast<int64_t>(f - start));
            const std::vector<int16_t> got(words.begin() + static_cast<long>(f * channels),
                                           words.begin() + static_cast<long>((f + 1) * channels));
            if (got != want && differing++ < 4) {
                ADD_FAILURE() << "frame " << f - start << " of the tone differs";
            }
        }
        EXPECT_EQ(differing, 0u);
        EXPECT_GE(frames - start,
                  kToneFrames + 192u);  // the whole tone and its low-frequency tail were played
    }
}
