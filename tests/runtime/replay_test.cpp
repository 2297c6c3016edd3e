// The demo command journal: record files, their names and header, playback
// at the recorded frames after the live commands, its end, and the codes a
// played record may not run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "input_support.h"
#include "render/render.h"

namespace {

using Seen = std::vector<Dispatched>;

// Starts from a zeroed header, so the words are 0 and the names are padded with zeros; a name too
// long for its field is cut and still terminated.
DemoHeader header_Named(const char* player, const char* mission) {
    DemoHeader h{};
    std::snprintf(h.playerName, sizeof h.playerName, "%s", player);
    std::snprintf(h.missionName, sizeof h.missionName, "%s", mission);
    return h;
}

}  // namespace

class Journal : public InputTest {
protected:
    // Opens the file for playback as the mission start does.
    static void play(const std::string& bytes) {
        write_File("played.rcf", bytes);
        // A failed ASSERT returns from play() only: the calling test carries on, with
        // demo_PlaybackActive not set here.
        ASSERT_EQ(replay_OpenPlayback("played.rcf"), 1);
        demo_PlaybackActive = 1;
    }
};

TEST_F(Journal, ARecordingHoldsItsHeaderAndTheQueuedCommandsButNotThePromptOrTheFixedStep) {
    std::snprintf(mission_Name, sizeof mission_Name, "m01.bms");
    // The mission name is left empty here, yet the journal must hold "m01.bms", so that field
    // comes from mission_Name and not from this header.
    mission_Fake.header = header_Named("Kite", "");
    mission_Fake.header.playerWords[1] = 0x01020304;
    mission_Fake.header.missionWords[0] = 0xA1B2C3D4;
    replay_OpenRecord();
    gameloop_FrameCount = 4;
    input_QueueCommand(1, 0, 0, 0, 0);
    input_QueueCommand(127, 0, 0, 0, 0);
    // The frame given, 9, is kept although the current frame is 4. Codes 1 and 127 queued before
    // it must be absent from the records.
    input_QueueCommand(0x800000D3u, 9, -1, 2, 3);
    // The prompt's typed lines are journaled as the commands they queue.
    cmd_ExecuteLine("mousescale 40");
    replay_CloseRecord();
    const JournalFile j = journal_Read("kuvrc000.rcf");
    ASSERT_TRUE(j.complete);
    EXPECT_STREQ(j.header.playerName, "Kite");
    EXPECT_STREQ(j.header.missionName, "m01.bms");
    EXPECT_EQ(j.header.playerWords[1], 0x01020304u);
    EXPECT_EQ(j.header.missionWords[0], 0xA1B2C3D4u);
    // The typed line becomes code 20 with argument 40, stamped with the current frame 4. Bit 31 of
    // the other record is stored unchanged.
    EXPECT_EQ(j.records, (std::vector<PlayerCommand>{{0x800000D3u, 9, -1, 2, 3}, {20, 4, 40, 0, 0}}));
    EXPECT_EQ(j.trailing, 0u);
    // The header as stored: the names zero-padded, the words little-endian.
    const std::string bytes = readWholeFile("kuvrc000.rcf");
    // The explicit length matters: built from the literal alone, the string would stop at the
    // first zero and the padding would go unchecked.
    EXPECT_EQ(bytes.substr(0, 16), std::string("Kite\0\0\0\0\0\0\0\0\0\0\0\0", 16));
    EXPECT_EQ(bytes.substr(20, 4), "\x04\x03\x02\x01");
    EXPECT_EQ(bytes.substr(24, 8), std::string("m01.bms\0", 8));
    EXPECT_EQ(bytes.substr(60, 4), "\xD4\xC3\xB2\xA1");
}

TEST_F(Journal, ANewRecordingTakesTheFirstFreeName) {
    write_File("kuvrc000.rcf", "taken");
    write_File("KUVRC001.RCF", "taken, in capitals");  // names match ignoring case
    replay_OpenRecord();
    input_QueueCommand(300, 1, 0, 0, 0);
    replay_CloseRecord();
    EXPECT_EQ(readWholeFile("kuvrc000.rcf"), "taken");
    EXPECT_EQ(readWholeFile("KUVRC001.RCF"), "taken, in capitals");
    // 000 and 001 are taken, so the recording lands in 002, and the contents checked above show
    // that neither older file was touched.
    EXPECT_EQ(journal_Read("kuvrc002.rcf").records, (std::vector<PlayerCommand>{{300, 1, 0, 0, 0}}));
}

TEST_F(Journal, ANameThatOnlyLooksFreeIsNeverWrittenThrough) {
    // A link to nowhere: the existence test cannot open it, and a plain
    // create would make the file it points at, outside the game folder.
    const std::filesystem::path outside =
        folder->home / "scratch" / ("outside." + std::to_string(getpid()) + ".rcf");
    // A leftover target would turn the dangling link into a working one, and the name would then
    // simply look taken.
    std::filesystem::remove(outside);
    std::filesystem::create_symlink(outside, "kuvrc000.rcf");
    replay_OpenRecord();
    // The linked name is passed over rather than ending the attempt: recording goes on under the
    // next name, 001.
    ASSERT_NE(replay_RecordFile, nullptr);
    replay_CloseRecord();
    EXPECT_FALSE(std::filesystem::exists(outside));
    EXPECT_TRUE(journal_Read("kuvrc001.rcf").complete);
    std::filesystem::remove(outside);
}

TEST_F(Journal, WithEveryNameTakenNothingIsRecorded) {
    for (int n = 0; n < kReplayRecordNames; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "kuvrc%03d.rcf", n);
        // An empty file is enough to make a name count as taken.
        write_File(name, "");
    }
    replay_OpenRecord();
    EXPECT_EQ(replay_RecordFile, nullptr);
    input_QueueCommand(300, 0, 0, 0, 0);  // and queuing goes on
    EXPECT_EQ(input_Queue.count, 1);
}

TEST_F(Journal, PlayedRecordsComeAtTheirFramesAfterTheLiveCommands) {
    // 0x80000137 is bit 31 plus 0x137, which is 311, so it must arrive as command 311 with reverse
    // set to 1.
    play(journal_Bytes({{310, 5, 1, 0, 0}, {0x80000137u, 5, 2, 0, 0}, {312, 9, 3, 0, 0}}));
    std::vector<Seen> frames;
    for (int f = 1; f <= 10; ++f) {
        // Queued before frame 5 runs, so it shares that frame with records 310 and 311 and has to
        // come out ahead of them.
        if (f == 5) input_QueueCommand(302, 0, 0, 0, 0);
        frames.push_back(frame());
    }
    // Frame f is stored at index f - 1; only frames 5 and 9 may dispatch something.
    for (int f : {1, 2, 3, 4, 6, 7, 8, 10}) EXPECT_TRUE(frames[f - 1].empty()) << f;
    // Bit 31 of a record is the reverse flag.
    EXPECT_EQ(frames[4], (Seen{{302, 0, 0, 0, 0}, {310, 1, 0, 0, 0}, {311, 2, 0, 0, 1}}));
    EXPECT_EQ(frames[8], (Seen{{312, 3, 0, 0, 0}}));
    EXPECT_EQ(replay_PlaybackEnded, 1);
    // The end of the records is not the end of the mission.
    EXPECT_EQ(mission_EndStatus, 0);
    // Running out of records leaves the file open; replay_ClosePlayback is the call that clears
    // it.
    EXPECT_NE(replay_PlaybackFile, nullptr);
}

TEST_F(Journal, RecordsAlreadyDueAllPlayInTheFirstFrame) {
    // Frames compare as signed words: one past 2^31 is long due.
    play(journal_Bytes(
        {{301, 0, 0, 0, 0}, {302, 0xFFFFFF00u, 0, 0, 0}, {303, 1, 0, 0, 0}, {304, 2, 0, 0, 0}}));
    // As a signed word 0xFFFFFF00 is -256, so frames 0, -256 and 1 are all due in frame 1 while 2
    // waits. The records keep their file order and are not sorted by frame.
    EXPECT_EQ(frame(), (Seen{{301, 0, 0, 0, 0}, {302, 0, 0, 0, 0}, {303, 0, 0, 0, 0}}));
    EXPECT_EQ(frame(), (Seen{{304, 0, 0, 0, 0}}));
}

TEST_F(Journal, ATruncatedFileEndsThePlaybackQuietly) {
    const std::string whole = journal_Bytes({{301, 1, 0, 0, 0}, {302, 2, 0, 0, 0}});
    // A record is five 32-bit words, 20 bytes, so cutting 7 leaves 13 bytes of the second one.
    play(whole.substr(0, whole.size() - 7));
    EXPECT_EQ(frame(), (Seen{{301, 0, 0, 0, 0}}));
    // Already set after the first frame, though the broken record was due in the second: the next
    // record is read ahead as soon as one has played.
    EXPECT_EQ(replay_PlaybackEnded, 1);
    EXPECT_EQ(frame(), Seen{});
    // Live commands go on.
    input_QueueCommand(303, 0, 0, 0, 0);
    EXPECT_EQ(frame(), (Seen{{303, 0, 0, 0, 0}}));
    EXPECT_EQ(mission_EndStatus, 0);
}

TEST_F(Journal, AHeaderWithoutAWholeRecordPlaysNothing) {
    for (size_t extra : {0u, 19u}) {
        // Drops the playback opened in the previous round, so each size starts from a closed
        // state.
        replay_Reset();
        play(journal_Bytes({}) + std::string(extra, '\x01'));
        // Checked before a frame has run, so opening the file already tries to read the first
        // record. 19 bytes is one short of a whole one.
        EXPECT_EQ(replay_PlaybackEnded, 1) << extra;
        EXPECT_EQ(frame(), Seen{}) << extra;
    }
}

TEST_F(Journal, APlaybackNeedsAWholeHeaderWithTerminatedBareNames) {
    const auto header = [](const char* player, const char* mission) {
        return journal_Bytes({{301, 1, 0, 0, 0}}, header_Named(player, mission));
    };
    std::string unterminated = header("p", "m01.bms");
    // Bytes 24 to 59 are the whole mission name field, so no terminator is left inside it.
    for (int i = 24; i < 60; ++i) unterminated[i] = 'x';
    std::string unterminatedPlayer = header("p", "m01.bms");
    // The player name field is the first 16 bytes, filled to the last one.
    for (int i = 0; i < 16; ++i) unterminatedPlayer[i] = 'y';
    const struct {
        const char* what;
        std::string bytes;
        bool plays;
    } cases[] = {
        {"a good header", header("Kite", "m01.bms"), true},
        {"empty names", header("", ""), true},
        {"a mission in a folder", header("Kite", "missions/m01.bms"), false},
        {"a mission with backslashes", header("Kite", "..\\m01.bms"), false},
        {"a mission up a level", header("Kite", ".."), false},
        {"a player name with a slash", header("a/b", "m01.bms"), false},
        {"an unterminated mission name", unterminated, false},
        {"an unterminated player name", unterminatedPlayer, false},
        {"a short header", header("Kite", "m01.bms").substr(0, 67), false},
        {"no file at all", "", false},
    };
    for (const auto& c : cases) {
        replay_Reset();
        // Emptied in each round so that a name left by an earlier case cannot satisfy the
        // comparison below.
        mission_Name[0] = '\0';
        if (!c.bytes.empty()) write_File("case.rcf", c.bytes);
        EXPECT_EQ(replay_OpenPlayback(c.bytes.empty() ? "missing.rcf" : "case.rcf"), c.plays ? 1 : 0)
            << c.what;
        // A refused header must not leave the file open behind the returned 0.
        EXPECT_EQ(replay_PlaybackFile != nullptr, c.plays) << c.what;
        if (c.plays) {
            EXPECT_STREQ(mission_Name, mission_Fake.readHeader.missionName) << c.what;
        }
        std::filesystem::remove("case.rcf");
    }
}

TEST_F(Journal, APlaybackFileIsABareNameOfTheGameFolder) {
    std::filesystem::create_directory("demos");
    write_File("demos/inside.rcf", journal_Bytes({{301, 1, 0, 0, 0}}));
    write_File("Inside.RCF", journal_Bytes({{301, 1, 0, 0, 0}}));
    // This file exists and holds a good journal, so the refusal comes from the separator in the
    // name and not from a missing file.
    EXPECT_EQ(replay_OpenPlayback("demos/inside.rcf"), 0);
    EXPECT_EQ(replay_OpenPlayback("demos\\inside.rcf"), 0);
    EXPECT_EQ(replay_OpenPlayback("../inside.rcf"), 0);
    EXPECT_EQ(replay_OpenPlayback(".."), 0);
    EXPECT_EQ(replay_OpenPlayback(""), 0);
    EXPECT_EQ(replay_OpenPlayback("inside.rcf"), 1);  // matched ignoring case
}

TEST_F(Journal, ClosingThePlaybackAsksToLeaveTheGameOnlyWhenOneWasOpen) {
    demo_PlaybackActive = 1;
    // The active flag is set but no file is open: closing clears the flag and leaves the end
    // status alone.
    replay_ClosePlayback();
    EXPECT_EQ(mission_EndStatus, 0);
    EXPECT_EQ(demo_PlaybackActive, 0);
    play(journal_Bytes({{301, 1, 0, 0, 0}}));
    replay_ClosePlayback();
    EXPECT_EQ(mission_EndStatus, kEndStatusLeaveGame);
    EXPECT_EQ(demo_PlaybackActive, 0);
    EXPECT_EQ(replay_PlaybackFile, nullptr);
}

TEST_F(Journal, WhilePlayingBackARecordingJournalsThePlayedRecordsAgain) {
    play(journal_Bytes({{310, 2, 7, 0, 0}}));
    replay_OpenRecord();
    frame();
    // Queued with frame 0 after one frame has run, and journaled with frame 1: a zero frame is
    // replaced by the current one.
    input_QueueCommand(302, 0, 0, 0, 0);
    frame();
    replay_CloseRecord();
    EXPECT_EQ(journal_Read("kuvrc000.rcf").records,
              (std::vector<PlayerCommand>{{302, 1, 0, 0, 0}, {310, 2, 7, 0, 0}}));
}

TEST_F(Journal, APlayedRecordCannotRunARefusedCommand) {
    const uint32_t refused[] = {2,   4,   8,   13,  29,  44,  45,  48,  57,  58,  103,
                                104, 105, 106, 107, 108, 119, 126, 127, 380, 381, 382, 383,
                                384, 385, 386, 387, 388, 420, 490, 491, 492, 493, 494};
    // Goes through each code below kKeyBindingSlots, so a code refused without being listed fails
    // as surely as a listed one that is let through.
    for (uint32_t code = 0; code < kKeyBindingSlots; ++code) {
        const bool listed = std::find(std::begin(refused), std::end(refused), code) != std::end(refused);
        EXPECT_EQ(replay_IsRefused(code), listed) << code;
        EXPECT_EQ(replay_IsRefused(code | 0x80000000u), false) << code;  // the caller masks the reverse bit
    }
    // Through the system commands: nothing of them happens, and they never
    // reach a handler.
    mp_IsMultiplayer = 1;
    mp_IsHost = 1;
    nodeed_Mode = 1;
    // The saved game, the last chat line and the debug options give the commands something to
    // change; the checks after the frame look for such traces.
    write_File("0m011.bmx", "a saved game");
    std::snprintf(chat_LastLine, sizeof chat_LastLine, "quit");
    game_DebugOptions = kDebugFixedStep;  // "/VT": a played 127 must not turn the captures off
    dispatch_Tail().takes = 0;
    std::vector<PlayerCommand> records;
    for (uint32_t code : refused) records.push_back({code, 1, 3, 1, 0});
    // Code 13 once more with the reverse bit, which must be masked off before the refusal check or
    // the record would slip past it.
    records.push_back({0x80000000u | 13, 1, 0, 0, 0});
    play(journal_Bytes(records));
    // Cleared after the file is opened, so the final check on the log covers only what the frame
    // itself called.
    fake_ResetLog();
    EXPECT_EQ(frame(), Seen{});
    EXPECT_EQ(mission_EndStatus, 0);
    EXPECT_TRUE(std::filesystem::exists("0m011.bmx"));
    EXPECT_EQ(input_Queue.count, 0);  // the repeated line queued nothing either
    EXPECT_EQ(session_FakeCalls.writePuntLog, 0);
    EXPECT_EQ(world_NodeDisplay, 0);
    EXPECT_EQ(optics_AnyView, 0);
    EXPECT_EQ(game_DebugOptions, kDebugFixedStep);
    game_DebugOptions = 0;
    EXPECT_TRUE(calls("").empty());
}

TEST_F(Journal, APlayedRecordCannotReachARefusedCommandThroughAnother) {
    // 163 restarts for a dead player: the restart stays refused.
    write_File("0m011.bmx", "a saved game");
    // Makes 163 take its restart path, the indirect way to the refused command.
    player.flags = DCB_DEAD;
    dispatch_Tail().takes = 0;
    play(journal_Bytes({{163, 1, 0, 0, 0}, {9, 1, 0, 0, 0}}));
    fake_ResetLog();
    frame();
    EXPECT_TRUE(std::filesystem::exists("0m011.bmx"));
    EXPECT_EQ(client_RestartPending, 0);
    EXPECT_TRUE(calls("save_").empty());
    // Other codes play back, including the system commands that write nothing.
    EXPECT_EQ(overlay_HelpShown, 1);
    // Both codes still reach the handler, so 163 itself is allowed and only the restart inside it
    // is held back.
    EXPECT_EQ(dispatch_Tail().seen, (Seen{{163, 0, 0, 0, 0}, {9, 0, 0, 0, 0}}));
    // Live, the same restart does delete the saved games.
    cmd_Dispatch(163, 0, 0, 0, 0);
    // The counterpart to the check above: with the same dead player the file does go, so its
    // survival was due to the playback and not to the setup.
    EXPECT_FALSE(std::filesystem::exists("0m011.bmx"));
}
