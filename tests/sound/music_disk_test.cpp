// The menu music's whole way to the device: the program's entry and timer
// stream a bank of ADPCM segments under a script through the mixer onto
// SDL's disk driver in six channels, and the recording holds, without a
// gap, the encoder's reconstruction of each file channel on its side.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "mksbf/sbf_write.h"
#include "mkscr/scr_asm.h"
#include "music_test_support.h"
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

// Test lifetime: whether the game main opened the music.
bool s_opened;

void musicdisk_GameMain(int, char**) {
    GlobalHeaps heaps(0x400000, 0x10000, 0x40000);
    game_InstallCoreHooks();
    audio_OutputMode = 6;
    audio_Init();
    s_opened = music_Open("tones.SBF", "tones.BIN", "kuvmusic") != 0;
    // 19,000 frames (0.86 s), the ring's 200 ms and the mix's 64 frames, and a margin.
    const uint32_t start = sys_GetTickCount();
    while (sys_GetTickCount() - start < 2200) {
        sys_PumpMessages();
        music_Update();
        plat_Sleep(5);
    }
    music_Close();
    audio_StopAll();
    sys_TimerStop();
    audio_Shutdown();
    core_ResetHooks();
}

std::vector<int16_t> read_Words(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<int16_t> words(bytes.size() / 2);
    for (size_t i = 0; i < words.size(); ++i) words[i] = static_cast<int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return words;
}

int16_t side(int32_t x) { return static_cast<int16_t>(2 * ((x * 22946) >> 16)); }

TEST(MusicOnDisk, SegmentsPlayedZeroOneZeroComeOutOnTheirSidesWithoutAGap) {
    std::vector<uint8_t> bank, script;
    std::vector<SbfDecoded> decoded;
    ASSERT_EQ(sbfwrite_Form("tones", &bank, &decoded), "");
    ASSERT_EQ(scrasm_Assemble("routine kuvmusic 4 0\nlabel main\nplay 0\nplay 1\nplay 0\nlabel rest\nyield\njmp rest\n",
                              &script),
              "");
    // The file's channels in play order.
    std::vector<int16_t> x, y;
    for (uint32_t s : {0u, 1u, 0u}) {
        x.insert(x.end(), decoded[s].first.begin(), decoded[s].first.end());
        y.insert(y.end(), decoded[s].second.begin(), decoded[s].second.end());
    }
    ASSERT_EQ(x.size(), 19000u);
    ASSERT_NE(side(x[0]), 0);

    const ScratchFolder folder("musicdisk");
    std::ofstream("earlyerr.txt") << "early error 0\n";
    music_WriteTestFile("tones.SBF", bank);
    music_WriteTestFile("tones.BIN", script);
    const std::filesystem::path recording = folder.folder / "played.raw";
    const EnvVar driver("SDL_AUDIODRIVER", "disk");
    const EnvVar file("SDL_DISKAUDIOFILE", recording.string());
    sound_Reset();
    s_opened = false;
    char name[] = "kestrel";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(sys_Main(1, argv, musicdisk_GameMain), 0);
    ASSERT_TRUE(s_opened);

    const std::vector<int16_t> words = read_Words(recording);
    const size_t frames = words.size() / 6;
    // The first frame heard in front or behind (the low-frequency channel
    // hears the music at once, without the mix's 64 frames).
    size_t first = 0;
    while (first < words.size() && (words[first] == 0 || first % 6 == 3)) ++first;
    first /= 6;
    ASSERT_GE(first, 64u);
    const size_t k0 = first - 64;  // the frame that mixes x[0]
    ASSERT_GE(frames, k0 + 64 + x.size());
    size_t differing = 0;
    for (size_t k = 0; k < x.size(); ++k) {
        const int16_t* f = &words[(k0 + 64 + k) * 6];
        const std::vector<int16_t> got = {f[0], f[1], f[2], f[4], f[5]};
        const std::vector<int16_t> want = {side(y[k]), side(x[k]), 0, side(y[k]), side(x[k])};
        if (got != want && differing++ < 4) {
            ADD_FAILURE() << "frame " << k << " differs: " << got[0] << " " << got[1] << " " << got[2] << " "
                          << got[3] << " " << got[4] << " want " << want[0] << " " << want[1] << " " << want[3]
                          << " " << want[4];
        }
    }
    EXPECT_EQ(differing, 0u);
}

}  // namespace
