// The mission dialogs on a dialog file mkdbf's writer makes (dlg001: VO_A,
// VO_B after a pause of 1.5 s, VO_C that the bank lacks; dlg002 and dlg003:
// one line each; dlg004: VO_SLOW after a pause of 5 s, VO_FAST) and a voice
// bank mklwf's writer makes (VO_A 44,100 frames at 44,100 Hz, VO_B 33,075
// frames at 11,025 Hz, 2VO_A a client's own VO_A, VO_SLOW and VO_FAST at the
// smallest and largest rate factors), on the real sound code and mixer. The
// mixer mixes nothing here: a voice plays until the test stops it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fakes/events_neighbours_fake.h"
#include "mission/dlg.h"
#include "mkdbf/dbf_write.h"
#include "mklwf/lwf_write.h"
#include "mkstrtab/strtab_write.h"
#include "runtime/game/msgline.h"
#include "runtime/game/process_reset.h"
#include "runtime/game/state_runner.h"
#include "runtime/mem.h"
#include "runtime/text.h"
#include "session/session.h"
#include "testkit/heaps.h"
#include "testkit/scratch.h"

namespace {

const char* const kDialogs =
    "ids 2\n"
    "dialog dlg001\n"
    "line VO_A TXT_0 0 play=7 words=1,2,3\n"
    "line VO_B TXT_1 15\n"
    "line VO_C TXT_2 0\n"
    "dialog dlg002\n"
    "line VO_A - 0\n"
    "dialog dlg003\n"
    "line VO_B - 0\n"
    "dialog dlg004\n"
    "line VO_SLOW - 50\n"
    "line VO_FAST - 0\n";

void WriteFile(const char* name, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(name, "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
}

std::vector<uint8_t> Voice(uint32_t frames, uint32_t rateFactor) {
    std::vector<uint8_t> image = lwfwrite_Tone(440.0, frames);
    for (int i = 0; i < 4; ++i) image[8 + i] = static_cast<uint8_t>(rateFactor >> (8 * i));
    return image;
}

struct Hooks {
    int32_t answer = 1;
    std::vector<DlgLineParams> lines;
    std::vector<std::string> texts;
};
Hooks s_hooks;

int32_t PlayHook(DlgLineParams* line) {
    s_hooks.lines.push_back(*line);
    line->volume = 200;
    return s_hooks.answer;
}
void TextHook(const char* text) { s_hooks.texts.emplace_back(text); }

class Dialogs : public ::testing::Test {
protected:
    void SetUp() override {
        process_Reset();
        events_ResetFake();
        s_hooks = Hooks{};
        heaps = std::make_unique<GlobalHeaps>(0x800000);
        ASSERT_TRUE(heaps->ok);
        DbfFile file;
        ASSERT_EQ(dbfwrite_Parse(kDialogs, &file), "");
        WriteFile("m.dbf", dbfwrite_Write(file));
        LwfBank bank;
        bank.data.push_back(LwfData{"VO_A", 255, Voice(44100, 0x20000000), ""});
        bank.data.push_back(LwfData{"VO_B", 100, Voice(33075, 0x08000000), ""});
        bank.data.push_back(LwfData{"2VO_A", 255, Voice(10, 0x20000000), ""});
        bank.data.push_back(LwfData{"VO_SLOW", 255, Voice(10, 0x3FFF), ""});
        bank.data.push_back(LwfData{"VO_FAST", 255, Voice(100000, 0xFFFFFFFF), ""});
        WriteFile("m.lwf", lwfwrite_Write(bank));
        std::vector<StrtabSection> sections;
        ASSERT_EQ(strtab_ParseSource("[Mission Dialog]\nVO_A = Move out.\n[Lines]\nL1 = Cover me.\nL2 = Where is it?\n",
                                     "m.txt", &sections),
                  "");
        WriteFile("m.bin", strtab_Write(sections));
        text_MissionTable = text_LoadTable("m.bin", 0x3000);
        ASSERT_NE(text_MissionTable, nullptr);
        ASSERT_EQ(dlg_LoadDefs("m.dbf"), 1);
        dlg_SetFrameRate(62);
        dlg_SetVolumeHook(PlayHook);
        dlg_SetTextHook(TextHook);
    }
    void TearDown() override {
        dlg_Unload();
        text_ReleaseTables();
        heaps.reset();
        process_Reset();
    }
    static void Steps(int n, int32_t drawn = 1) {
        for (int i = 0; i < n; ++i) dlg_Update(drawn);
    }
    static const char* LastStarted() {
        const DlgManager& m = dlg_Manager;
        return m.startedCount > 0 ? m.started[m.startedCount - 1].sound : "";
    }
    static void EndVoice() { audio_StopChannel(dlg_Manager.voice); }
    ScratchFolder folder{"dialogs"};
    std::unique_ptr<GlobalHeaps> heaps;
};

// VO_A lasts 64 ticks; once it has ended the pause of 15 tenths (93 ticks)
// runs, and VO_B starts 94 steps after. VO_C, missing from the bank, shows
// an error line and lasts 12 ticks, its text shown all the same; with its
// pause of 0 it starts in the step VO_B ends. The host tells the clients
// every line.
TEST_F(Dialogs, ADialogPlaysItsLinesInTurn) {
    ASSERT_EQ(dlg_QueueDialog("dlg001"), 1);
    Steps(1);
    EXPECT_STREQ(LastStarted(), "VO_A");
    EXPECT_EQ(dlg_Manager.queue[0].timer, 64u);
    ASSERT_EQ(s_hooks.lines.size(), 1u);
    EXPECT_EQ(s_hooks.lines[0].volume, 255u);
    EXPECT_EQ(s_hooks.lines[0].rate, 0x10000u);
    EXPECT_EQ(s_hooks.lines[0].play[0], 7u);
    EXPECT_EQ(s_hooks.lines[0].play[3], 3u);
    EXPECT_EQ(s_hooks.texts, (std::vector<std::string>{"Move out."}));
    EXPECT_NE(audio_CheckHandle(dlg_Manager.voice), 0u);
    // The line's time runs out, but VO_A still plays: VO_B waits for it.
    Steps(200);
    EXPECT_STREQ(LastStarted(), "VO_A");
    EndVoice();
    Steps(94);
    EXPECT_EQ(dlg_Manager.queue[0].nextLine, 1u);
    Steps(1);
    EXPECT_EQ(dlg_Manager.queue[0].nextLine, 2u);
    EXPECT_STREQ(LastStarted(), "VO_B");
    EXPECT_EQ(dlg_Manager.queue[0].timer, 188u);
    EXPECT_EQ(s_hooks.lines.back().volume, 100u);
    EXPECT_EQ(s_hooks.texts.back(), "Cover me.");
    Steps(190);
    EXPECT_EQ(std::string(msg_Channels[MSG_MESSAGE_LOG][0].text), "");
    EndVoice();
    Steps(1);
    EXPECT_STREQ(msg_Channels[MSG_MESSAGE_LOG][0].text, "EX Cannot load audio: VO_C");
    EXPECT_EQ(msg_Channels[MSG_MESSAGE_LOG][0].colour, 0xFFFF2222u);
    EXPECT_EQ(s_hooks.texts.back(), "Where is it?");
    EXPECT_EQ(dlg_Manager.queue[0].timer, 12u);
    EXPECT_EQ(dlg_IsLineQueued(1), 1);
    Steps(13);
    EXPECT_EQ(dlg_IsLineQueued(1), 1);
    Steps(1);
    EXPECT_EQ(dlg_IsLineQueued(1), 0);
    EXPECT_EQ(dlg_IsLineFinished(1), 1);
    EXPECT_EQ(dlg_Manager.queueCount, 0u);
    EXPECT_EQ(events_Fake.calls,
              (std::vector<std::string>{"server_SendDialogLine(dlg001,0)", "server_SendDialogLine(dlg001,1)",
                                        "server_SendDialogLine(dlg001,2)"}));
    // The voices that ended gave their samples back.
    EXPECT_EQ(dlg_Manager.startedCount, 0u);
    for (uint32_t i = 0; i < dlg_Manager.bank.dataCount; ++i) EXPECT_EQ(dlg_Manager.bank.data[i].sample, nullptr);
}

// A first line's pause is not waited for. A rate factor under 2^14 reads as
// a rate of 0, and the line lasts 12 ticks; the rate as 44100ths is worked
// out in 32 bits, so the largest factor wraps to k = 181,309 and 100,000
// frames last ((6,200,000 + k) / k) x 2 = 70 ticks.
TEST_F(Dialogs, DurationsAndTheFirstLinesPause) {
    ASSERT_EQ(dlg_QueueDialog("dlg004"), 1);
    Steps(1);
    EXPECT_STREQ(LastStarted(), "VO_SLOW");
    EXPECT_EQ(dlg_Manager.queue[0].timer, 12u);
    Steps(14);
    EndVoice();
    Steps(1);
    EXPECT_STREQ(LastStarted(), "VO_FAST");
    EXPECT_EQ(dlg_Manager.queue[0].timer, 70u);
}

// A line's time counts only once a frame has been drawn since it began.
TEST_F(Dialogs, NoCountdownBeforeADrawnFrame) {
    ASSERT_EQ(dlg_QueueDialog("dlg002"), 1);
    Steps(50, 0);
    EXPECT_EQ(dlg_Manager.queue[0].timer, 64u);
    EXPECT_EQ(dlg_Manager.queue[0].started, 0u);
    Steps(1, 1);
    Steps(10, 0);
    EXPECT_EQ(dlg_Manager.queue[0].timer, 54u);
}

// Two dialogs side by side, each waiting only for the voice started last,
// whichever dialog started it.
TEST_F(Dialogs, QueuedDialogsAdvanceSideBySide) {
    ASSERT_EQ(dlg_QueueDialog("dlg002"), 1);
    ASSERT_EQ(dlg_QueueDialog("dlg003"), 1);
    Steps(1);
    EXPECT_STREQ(LastStarted(), "VO_A");
    EXPECT_EQ(dlg_Manager.queue[1].nextLine, 0u);
    EndVoice();
    Steps(1);
    EXPECT_STREQ(LastStarted(), "VO_B");
    EXPECT_EQ(dlg_Manager.queue[0].timer, 64u);
    EXPECT_EQ(dlg_Manager.queue[1].timer, 188u);
    Steps(70);
    EXPECT_EQ(dlg_Manager.queueCount, 2u);  // VO_B, started last, still plays
    EndVoice();
    Steps(1);
    EXPECT_EQ(dlg_Manager.queueCount, 1u);
    EXPECT_STREQ(dlg_Manager.queue[0].dialog->name, "dlg003");
}

// 16 dialogs fill the queue: a 17th is refused but counts as requested, so
// it reads as finished at once; a dialog never asked for is not finished.
TEST_F(Dialogs, AFullQueueRefusesButRemembersTheRequest) {
    for (int i = 0; i < 16; ++i) ASSERT_EQ(dlg_QueueDialog(i % 2 ? "dlg001" : "dlg002"), 1) << i;
    EXPECT_EQ(dlg_QueueDialog("dlg003"), 0);
    EXPECT_EQ(dlg_IsLineQueued(3), 0);
    EXPECT_EQ(dlg_IsLineFinished(3), 1);
    EXPECT_EQ(dlg_IsLineFinished(9), 0);
    EXPECT_EQ(dlg_QueueDialog("dlg009"), 0);
    EXPECT_EQ(dlg_IsLineFinished(9), 0);
    dlg_ClearQueue();
    EXPECT_EQ(dlg_Manager.queueCount, 0u);
    EXPECT_EQ(dlg_IsLineFinished(3), 0);
}

// A dialog asked for again and again is requested once, so others still
// find room in the list and read as finished.
TEST_F(Dialogs, TheRequestedListKeepsEachNameOnce) {
    for (int i = 0; i < 300; ++i) dlg_QueueDialog("dlg002");
    EXPECT_EQ(dlg_Manager.requestedCount, 1u);
    EXPECT_EQ(dlg_QueueDialog("dlg003"), 0);
    EXPECT_EQ(dlg_IsLineFinished(3), 1);
}

// The play hook's 0 mutes the line's voice and text; the queue goes on.
TEST_F(Dialogs, AMutedLineStillAdvances) {
    s_hooks.answer = 0;
    ASSERT_EQ(dlg_QueueDialog("dlg002"), 1);
    Steps(1);
    EXPECT_EQ(dlg_Manager.startedCount, 0u);
    EXPECT_EQ(dlg_Manager.voice, 0u);
    EXPECT_TRUE(s_hooks.texts.empty());
    Steps(66);
    EXPECT_EQ(dlg_Manager.queueCount, 0u);
}

// While a cinematic is skipped the voice playing fades a step at a time
// and stops at 0; new lines start without a voice.
TEST_F(Dialogs, FastForwardFadesTheVoice) {
    ASSERT_EQ(dlg_QueueDialog("dlg002"), 1);
    Steps(1);
    const VoiceHandle voice = dlg_Manager.voice;
    ASSERT_EQ(dlg_Manager.params.volume, 200u);
    state_FastForward = 1;
    Steps(3);
    EXPECT_EQ(dlg_Manager.params.volume, 197u);
    EXPECT_NE(audio_CheckHandle(voice), 0u);
    Steps(197);
    EXPECT_EQ(dlg_Manager.params.volume, 0u);
    Steps(1);
    EXPECT_EQ(audio_CheckHandle(voice), 0u);
    ASSERT_EQ(dlg_QueueDialog("dlg003"), 1);
    Steps(2);
    EXPECT_EQ(dlg_Manager.voice, 0u);
    state_FastForward = 0;
}

// The host's line played on a client: its own recording of the sound
// first; a name that is no dialog's or an index past its lines plays
// nothing.
TEST_F(Dialogs, ALineTheHostToldOf) {
    dlg_PlayLineByName(2, "dlg001", 0);
    EXPECT_STREQ(LastStarted(), "2VO_A");
    dlg_PlayLineByName(3, "dlg001", 1);
    EXPECT_STREQ(LastStarted(), "VO_B");
    const uint32_t started = dlg_Manager.startedCount;
    const char name[] = "dlg001dlg001dlg001dlg001dlg001";
    for (const auto& [dialog, line] : std::vector<std::pair<const char*, int32_t>>{
             {"dlg002", 1}, {"dlg002", -1}, {"dlg009", 0}, {name, 0}, {nullptr, 0}})
        dlg_PlayLineByName(0, dialog, line);
    EXPECT_EQ(dlg_Manager.startedCount, started);
    EXPECT_EQ(s_hooks.lines.size(), 2u);
}

// At most 256 voices are recorded; more still play. A sample goes once no
// voice recorded with its sound plays.
TEST_F(Dialogs, StartedVoicesAreRecordedUpTo256) {
    for (int i = 0; i < 300; ++i) dlg_PlayLineByName(0, "dlg002", 0);
    EXPECT_EQ(dlg_Manager.startedCount, kDlgStartedMax);
    EXPECT_NE(audio_CheckHandle(dlg_Manager.voice), 0u);
    dlg_ReleaseFinishedSounds();
    EXPECT_NE(dlg_Manager.bank.data[0].sample, nullptr);
    EndVoice();
    dlg_ReleaseFinishedSounds();
    EXPECT_EQ(dlg_Manager.startedCount, 0u);
    EXPECT_EQ(dlg_Manager.bank.data[0].sample, nullptr);
}

// Hostile files load nothing, and keep no block: the manager stays idle.
TEST_F(Dialogs, HostileFilesLoadNothing) {
    dlg_Unload();
    uint32_t blocks, bytes, gaps;
    mem_GetStats(&blocks, &bytes, &gaps);
    DbfFile file;
    ASSERT_EQ(dbfwrite_Parse(kDialogs, &file), "");
    for (DbfHostile hostile : kDbfHostileAll) {
        WriteFile("bad.dbf", dbfwrite_Write(file, hostile));
        const int32_t loaded = dlg_LoadDefs("bad.dbf");
        EXPECT_EQ(dlg_QueueDialog("dlg001"), 0) << dbfwrite_HostileName(hostile);
        dlg_Unload();
        uint32_t after;
        mem_GetStats(&after, &bytes, &gaps);
        EXPECT_EQ(after, blocks) << dbfwrite_HostileName(hostile);
        if (hostile == DbfHostile::Magic || hostile == DbfHostile::IdCount || hostile == DbfHostile::IdOffset) {
            EXPECT_EQ(loaded, 0) << dbfwrite_HostileName(hostile);
        }
    }
    // A 24-character name fills its field; a file shorter than its header
    // or missing loads nothing.
    ASSERT_EQ(dbfwrite_Parse("dialog abcdefghijklmnopqrstuvwx\nline VO_ABCDEFGHIJKLMNOPQRSTU - 0\n", &file), "");
    WriteFile("long.dbf", dbfwrite_Write(file));
    ASSERT_EQ(dlg_LoadDefs("long.dbf"), 1);
    EXPECT_EQ(dlg_QueueDialog("abcdefghijklmnopqrstuvwx"), 1);
    EXPECT_EQ(dlg_QueueDialog("abcdefghijklmnopqrstuvwxy"), 0);
    EXPECT_STREQ(dlg_Manager.dialogs->dialog->lines[0].sound, "VO_ABCDEFGHIJKLMNOPQRSTU");
    dlg_Unload();
    WriteFile("short.dbf", {'D', 'L', 'G', '0', 0, 0});
    EXPECT_EQ(dlg_LoadDefs("short.dbf"), 0);
    EXPECT_EQ(dlg_LoadDefs("missing.dbf"), 0);
    dlg_Update(1);
    EXPECT_EQ(dlg_Manager.queueCount, 0u);
}

// A dialog whose lines pass the file's end ends the list there; the
// dialogs before it stay.
TEST_F(Dialogs, ADialogPastTheEndEndsTheList) {
    DbfFile file;
    ASSERT_EQ(dbfwrite_Parse(kDialogs, &file), "");
    std::vector<uint8_t> bytes = dbfwrite_Write(file);
    bytes.resize(bytes.size() - 1);
    WriteFile("cut.dbf", bytes);
    ASSERT_EQ(dlg_LoadDefs("cut.dbf"), 1);
    EXPECT_EQ(dlg_QueueDialog("dlg003"), 1);
    EXPECT_EQ(dlg_QueueDialog("dlg004"), 0);
}

}  // namespace
