// The menu screen's music: MainMenu opens the menu bank and script from the
// game folder at its entry and closes them at its exit.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "frontend/frontend.h"
#include "mksbf/sbf_write.h"
#include "mkscr/scr_asm.h"
#include "music_test_support.h"
#include "sound/music_local.h"
#include "testkit/heaps.h"
#include "testkit/scratch.h"

namespace {

// The menu screen's music: its bank and script found in the game folder, it
// plays from the screen's entry to its exit, and the runner is told so.
TEST(MenuMusic, MainMenuPlaysTheMenuMusicWhileItRuns) {
    GlobalHeaps heaps;
    music_StartTestAudio();
    const ScratchFolder folder("menumusic");
    std::vector<uint8_t> bank, script;
    ASSERT_EQ(sbfwrite_Form("menumus", &bank, nullptr), "");
    ASSERT_EQ(scrasm_Assemble("routine kuvmusic 4 0\nlabel main\nplay 1\njmp main\n", &script), "");
    music_WriteTestFile("menumus.SBF", bank);
    music_WriteTestFile("menumus.BIN", script);
    // A music volume of 0 plays nothing.
    gamecfg_Config.music_volume = 0;
    fe_MainMenuState.onEnter();
    EXPECT_EQ(fe_MenuMusicPlaying, 0);
    EXPECT_EQ(music_Stream.playing, 0);
    fe_MainMenuState.onExit();
    gamecfg_Config.music_volume = 255;
    fe_MainMenuState.onEnter();
    EXPECT_EQ(fe_MenuMusicPlaying, 1);
    EXPECT_EQ(music_Stream.playing, 1);
    music_Update();
    EXPECT_EQ(music_Stream.segment, 1u);
    EXPECT_NE(mixer.channels[1].sample, mixer_SilentSample);
    fe_MainMenuState.onExit();
    EXPECT_EQ(fe_MenuMusicPlaying, 0);
    EXPECT_EQ(music_Stream.bankOpen, 0);
    EXPECT_EQ(mixer.channels[1].sample, mixer_SilentSample);
    // Without its bank the screen runs silent.
    std::filesystem::remove("menumus.SBF");
    fe_MainMenuState.onEnter();
    EXPECT_EQ(fe_MenuMusicPlaying, 0);
    fe_MainMenuState.onExit();
    music_EndTestAudio();
}

}  // namespace
