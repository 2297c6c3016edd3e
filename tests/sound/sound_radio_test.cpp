// Radio calls spaced through their queue, voices at a point at the
// dialogue level, and the dialog lines' name and hooks.
#include <cstring>

#include "combat/combat.h"
#include "runtime/game/msgline.h"
#include "sound/sound_radio.h"
#include "sound_game_fixture.h"

namespace {

// Calls are spaced by gameloop_FrameCount, so the tests set that counter and step it themselves,
// and tell what played from the voices heard() returns.
class SoundRadioTest : public SoundGameTest {
protected:
    void SetUp() override {
        SoundGameTest::SetUp();
        // Radio calls are taken for the local player's object alone, so the fixture's own DCB
        // stands in as that object.
        player_LocalObject = &player;
        msg_ClearAll();
        // Layer range 0 keeps the caller's volume unfaded, while the entry range of 100 still
        // limits how far away a voice plays.
        load({game_Entry("call", {game_Layer({game_Member(0)}, 0x7, 0)}, 100),
              game_Entry("other", {game_Layer({game_Member(1)}, 0x7, 0)}, 100)});
    }
    void TearDown() override {
        // The pointer must not outlive the fixture's player member.
        player_LocalObject = nullptr;
        msg_ClearAll();
        SoundGameTest::TearDown();
    }
    // The frames, from..to, at which the per-step call played something.
    std::vector<int32_t> stepUntil(int32_t to) {
        std::vector<int32_t> played;
        while (gameloop_FrameCount < to) {
            ++gameloop_FrameCount;
            // Stopping the voices first means heard() holds only what this step starts.
            audio_StopAll();
            // A null entry adds no call; it only lets a waiting one play when due.
            sound_QueueRadio(&player, nullptr);
            if (!heard().empty()) played.push_back(gameloop_FrameCount);
        }
        return played;
    }
    // True if the call played at once, false if it was queued or dropped. The frame counter does
    // not move.
    bool callNow(const char* name) {
        audio_StopAll();
        sound_QueueRadio(&player, entry(name));
        return !heard().empty();
    }
    DCB player{};
};

TEST_F(SoundRadioTest, CallsInTheSameStepAreSpacedByTheQueue) {
    gameloop_FrameCount = 1000;
    EXPECT_TRUE(callNow("call"));
    EXPECT_FALSE(callNow("other"));
    // The first call played at 1000, so the waiting one follows at 1000 + 125.
    EXPECT_EQ(stepUntil(1200), (std::vector<int32_t>{1125}));
    // A call within 186 steps of the last play waits even with the queue
    // empty, and plays 125 steps after that play.
    EXPECT_FALSE(callNow("call"));
    // Step 1200 is 75 steps after the play at 1125, so the call waits until 1125 + 125.
    EXPECT_EQ(stepUntil(1400), (std::vector<int32_t>{1250}));
}

TEST_F(SoundRadioTest, ANinthWaitingCallIsDroppedAndOtherObjectsAreIgnored) {
    gameloop_FrameCount = 1000;
    EXPECT_TRUE(callNow("call"));
    for (int i = 0; i < 9; ++i) EXPECT_FALSE(callNow("other"));
    EXPECT_EQ(sound_Radio.count, kSoundRadioQueue);
    DCB stranger{};
    sound_QueueRadio(&stranger, entry("call"));
    // A restart for another object leaves the eight waiting calls alone.
    sound_RestartRadio(&stranger);
    EXPECT_EQ(sound_Radio.count, kSoundRadioQueue);
    // Eight calls play from 1125 to 2000; stepping on to 2125 would show a ninth if it had been
    // kept.
    EXPECT_EQ(stepUntil(1000 + 9 * 125).size(), 8u);
    // Without local output a due call is only taken off.
    for (int i = 0; i < 2; ++i) callNow("other");
    mp_LocalOutput = 0;
    EXPECT_TRUE(stepUntil(gameloop_FrameCount + 125).empty());
    EXPECT_EQ(sound_Radio.count, 1u);
    mp_LocalOutput = 1;
    // The player's start empties the queue and counts from step 0.
    sound_RestartRadio(&player);
    EXPECT_EQ(sound_Radio.count, 0u);
    EXPECT_EQ(sound_Radio.lastPlay, 0);
}

TEST_F(SoundRadioTest, VoicesPlayAtTheDialogueLevelWithinRangeAndUnoccluded) {
    struct Case {
        FixVec pos;
        uint32_t level;
        int voices, volume, azimuth;
    };
    const Case cases[] = {
        {game_Units(0, 50), 200, 1, 200, 64},
        {game_Units(100, 0), 255, 1, 255, 0},
        {game_Units(101, 0), 255, 0, 0, 0},
        {game_Units(0, -10), 0, 1, 0, 192},  // level 0: heard at volume 0
    };
    // With both sight lines blocked, an occluded play would sound farther off; the zero test count
    // below shows that voices never ask.
    los_Fake.levelClear = 0;
    los_Fake.raisedClear = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pos.x << "," << c.pos.y << " level " << c.level);
        audio_StopAll();
        sound_SetLevels(255, static_cast<int32_t>(c.level));
        EXPECT_EQ(sound_PlayVoiceAt(entry("call"), &c.pos), c.voices);
        // A voice out of range leaves nothing in heard() to look at.
        if (!c.voices) continue;
        ASSERT_EQ(heard().size(), 1u);
        EXPECT_EQ(heard()[0].volume, c.volume);
        EXPECT_EQ(heard()[0].azimuth, c.azimuth);
    }
    EXPECT_EQ(los_Fake.tests, 0);
    mp_LocalOutput = 0;
    const FixVec here = game_Units(1, 0);
    EXPECT_EQ(sound_PlayVoiceAt(entry("call"), &here), 0);
    mp_LocalOutput = 1;
    EXPECT_EQ(sound_PlayVoiceAt(nullptr, &here), 0);
}

TEST_F(SoundRadioTest, DialogLinesGoByNameAndTheHooksScaleAndShowThem) {
    EXPECT_EQ(sound_PlayDialogLine(7), 1);
    dlg_Fake.queueResult = 0;
    EXPECT_EQ(sound_PlayDialogLine(1234), 0);
    EXPECT_EQ(sound_PlayDialogLine(0), 0);
    ASSERT_EQ(dlg_Fake.count, 2);
    // The number is padded to three digits, and longer numbers are kept whole.
    EXPECT_STREQ(dlg_Fake.call[0], "dlg_QueueDialog(dlg007)");
    EXPECT_STREQ(dlg_Fake.call[1], "dlg_QueueDialog(dlg1234)");

    struct Case {
        uint32_t volume, level;
        int32_t result;
        uint32_t wantVolume;
    };
    // The volume is scaled as volume * level >> 8: 200 * 255 >> 8 is 199. A line volume of 0
    // counts as 255, so level 128 gives 127. At level 0 the hook returns 0 and leaves the volume
    // at 200.
    const Case cases[] = {{200, 255, 1, 199}, {0, 128, 1, 127}, {255, 255, 1, 254}, {200, 0, 0, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.volume << " at level " << c.level);
        sound_SetLevels(255, static_cast<int32_t>(c.level));
        DlgLineParams line{0x8000, c.volume, 77, 0, {}};
        EXPECT_EQ(sound_DialogVolumeHook(&line), c.result);
        EXPECT_EQ(line.volume, c.wantVolume);
        if (c.result) {
            EXPECT_EQ(line.effect, 0u);
            EXPECT_EQ(line.rate, 0x10000u);
        }
    }
    EXPECT_EQ(sound_DialogVolumeHook(nullptr), 0);

    sound_DialogTextHook("");
    sound_DialogTextHook(nullptr);
    // Empty and null texts add no message, so the log is still as SetUp cleared it.
    EXPECT_EQ(msg_Channels[MSG_CHAT_LOG][0].text[0], 0);
    sound_DialogTextHook("Bravo, hold position.");
    EXPECT_STREQ(msg_Channels[MSG_CHAT_LOG][0].text, "Bravo, hold position.");
    EXPECT_EQ(msg_Channels[MSG_CHAT_LOG][0].colour, 0xFFFFFFFFu);
}

}  // namespace
