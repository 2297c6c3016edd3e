// The record file mkdemo wrote at build time played back as the mission
// start plays one: its header through the missions' header reader, its
// commands through the journal at their frames.
#include <filesystem>

#include "input_support.h"

namespace {

using Seen = std::vector<Dispatched>;

class MkdemoPlayback : public InputTest {};

TEST_F(MkdemoPlayback, TheWrittenFilePlaysBackItsHeaderAndCommands) {
    std::filesystem::copy_file(KESTREL_MKDEMO_FILE, "played.rcf");
    ASSERT_EQ(replay_OpenPlayback("played.rcf"), 1);
    demo_PlaybackActive = 1;
    const DemoHeader& h = mission_Fake.readHeader;
    EXPECT_STREQ(h.playerName, "Kite");
    EXPECT_EQ(h.playerWords[0], 5305u);
    EXPECT_EQ(h.playerWords[1], 0x20u);
    EXPECT_STREQ(h.missionName, "m01.bms");
    EXPECT_STREQ(mission_Name, "m01.bms");
    EXPECT_EQ(h.missionWords[0], 0xA1B2C3D4u);
    EXPECT_EQ(h.missionWords[1], 7u);
    // The first record was read with the header.
    EXPECT_EQ(replay_NextRecord.command, 310u);
    EXPECT_EQ(replay_NextRecord.frame, 2u);

    std::vector<Seen> frames;
    for (int i = 0; i < 6; ++i) frames.push_back(frame());
    EXPECT_EQ(frames[0], Seen{});  // frame 1
    EXPECT_EQ(frames[1], (Seen{{310, 7, 0, 0, 0}, {0xD3, -1, 2, -3, 1}}));
    EXPECT_EQ(frames[2], Seen{});
    EXPECT_EQ(frames[3], Seen{});
    EXPECT_EQ(frames[4], (Seen{{302, 0, 0, 0, 0}}));
    EXPECT_EQ(replay_PlaybackEnded, 1);
}

}  // namespace
