// A demo playback asked for on the command line: the menu screen starts the
// "Game Loop" at its first step while one is pending, and entering the
// Game Loop takes it, opening the record file through the header reader.
#include <gtest/gtest.h>

#include <fstream>

#include "frontend/frontend.h"
#include "mission/demo.h"
#include "mission/mission.h"
#include "mkdemo/demo_write.h"
#include "runtime/file.h"
#include "runtime/game/gameloop.h"
#include "runtime/game/replay.h"
#include "runtime/game/state_runner.h"
#include "testkit/heaps.h"
#include "testkit/scratch.h"

namespace {

class DemoStart : public ::testing::Test {
protected:
    void SetUp() override {
        file_ResetHandles();
        state_ResetRunner();
        mission_Reset();
        replay_Reset();
        mission_EndStatus = kEndStatusRuns;
    }
    void TearDown() override {
        replay_Reset();
        mission_Reset();
        state_ResetRunner();
        mission_EndStatus = kEndStatusRuns;
        file_ResetHandles();
    }
    GlobalHeaps heaps;
    ScratchFolder folder{"demostart"};
};

TEST_F(DemoStart, TheMenuStartsTheGameLoopOnlyWhileAPlaybackIsPending) {
    EXPECT_EQ(fe_MainMenuState.onFrame(), 0);
    EXPECT_EQ(state_Pending(), nullptr);
    ASSERT_TRUE(demo_SetPendingPlayback("kuvrc000.rcf"));
    EXPECT_EQ(fe_MainMenuState.onFrame(), 1);
    EXPECT_EQ(state_Pending(), &gameloop_State);
}

TEST_F(DemoStart, EnteringTheGameLoopOpensThePendingPlayback) {
    DemoSource source;
    source.player = "Kite";
    source.mission = "sample01.bms";
    source.commands.push_back({300, 3, 0, 0, 0});
    const std::vector<uint8_t> bytes = demo_Write(source);
    std::ofstream("play.rcf", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(demo_SetPendingPlayback("play.rcf"));
    gameloop_OnEnter();
    EXPECT_EQ(demo_PendingPlayback[0], '\0');
    EXPECT_EQ(demo_PlaybackActive, 1);
    EXPECT_STREQ(mission_Name, "sample01.bms");
    EXPECT_EQ(replay_NextRecord.command, 300u);
    // The header's mission is not in the game folder: the load leaves.
    EXPECT_EQ(mission_EndStatus, kEndStatusLeaveMission);
}

TEST_F(DemoStart, AFileThatDoesNotOpenLeavesTheMission) {
    ASSERT_TRUE(demo_SetPendingPlayback("missing.rcf"));
    gameloop_OnEnter();
    EXPECT_EQ(demo_PendingPlayback[0], '\0');
    EXPECT_EQ(demo_PlaybackActive, 0);
    EXPECT_EQ(mission_EndStatus, kEndStatusLeaveMission);
    // Taken once: the next entry finds nothing pending (and, naming no
    // mission, leaves too).
    mission_EndStatus = kEndStatusRuns;
    gameloop_OnEnter();
    EXPECT_EQ(demo_PlaybackActive, 0);
    EXPECT_EQ(demo_PendingPlayback[0], '\0');
}

// A header cut short plays nothing and leaves the start record and the
// mission as they were, whatever the fields it holds.
TEST_F(DemoStart, AHeaderUnder68BytesPlaysNothing) {
    DemoSource source;
    source.player = "Kite";
    source.mission = "sample01.bms";
    source.missionWords[0] = 0x55;
    std::vector<uint8_t> bytes = demo_Write(source);
    bytes.resize(67);
    std::ofstream("short.rcf", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    mission_StartRecord.keptConditionBits = 7;
    EXPECT_EQ(replay_ReadHeader("short.rcf"), 0);
    EXPECT_EQ(mission_StartRecord.keptConditionBits, 7u);
    EXPECT_EQ(mission_StartRecord.playerName[0], '\0');
    EXPECT_STREQ(mission_Name, "");
    EXPECT_EQ(replay_PlaybackFile, nullptr);
}

TEST(DemoPending, OnlyBareNamesThatFit) {
    struct Case {
        std::string name;
        bool taken;
    } cases[] = {{"kuvrc000.rcf", true}, {"", false}, {".", false}, {"..", false}, {"a/b.rcf", false},
                 {"a\\b.rcf", false}, {std::string(31, 'x'), true}, {std::string(32, 'x'), false}};
    for (const Case& c : cases) {
        std::snprintf(demo_PendingPlayback, sizeof demo_PendingPlayback, "old");
        EXPECT_EQ(demo_SetPendingPlayback(c.name.c_str()), c.taken) << c.name;
        EXPECT_EQ(std::string(demo_PendingPlayback), c.taken ? c.name : "") << c.name;
    }
    demo_PendingPlayback[0] = '\0';
}

}  // namespace
