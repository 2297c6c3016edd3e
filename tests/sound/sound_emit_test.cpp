// Looping emitters: their levels by distance and fade-in, the six loudest
// on channels 4..9, lifetimes, owners and keys, the Doppler-shifted rate,
// and what removes records.
#include "combat/combat.h"
#include "sound/sound_emit.h"
#include "sound_game_fixture.h"
#include "world/world.h"

namespace {

// Adds the object table to the sound game fixture: each test starts emitters for owners out of
// dcb_People, calls sound_UpdateEmitters with a frame number, and reads the result from the
// mixer's channels, sound_Emitters and sound_EmitterVoices. Starting fills records; a voice comes
// with the next update, so checks on loops() follow one.
class SoundEmitters : public SoundGameTest {
protected:
    void SetUp() override {
        SoundGameTest::SetUp();
        dcb_AllocArrays();
        // Owners need a definition before anything starts: an update drops the records of an owner
        // whose def is null, as a later test shows. Tests therefore keep to owner indices 0 to 15.
        for (int i = 0; i < 16; ++i) owner(i)->def = &itemdef_Table[0];
    }
    void TearDown() override {
        // Records refer to their owners, so they go before the object arrays are freed; the base
        // class tears down the mixer last.
        sound_ClearEmitters();
        dcb_FreeArrays();
        SoundGameTest::TearDown();
    }
    static DCB* owner(int i) { return &dcb_People[i]; }
    // The owner's entry in slot at units ahead, volume 0xFFFF, lifetime 10.
    int32_t start(int i, const char* name, int32_t units, uint32_t slot = 0, const FixVec* velocity = nullptr) {
        const FixVec pos = game_Units(units, 0);
        // 0x10000 is rate 1.0 in 16.16 fixed point, and the -1 stands for full volume. A volume or
        // rate of 0 in these places would remove the records instead.
        return sound_StartEmitter(owner(i), entry(name), &pos, slot, 10, 0x10000, -1, velocity);
    }
    // Keeps the emitters' own channels out of all that sound, so a voice on another channel can't
    // upset a count.
    static std::vector<HeardVoice> loops() {
        std::vector<HeardVoice> out;
        for (const HeardVoice& v : heard())
            if (v.channel >= kSoundEmitterFirstChannel && v.channel < kSoundEmitterFirstChannel + kSoundEmitterVoices)
                out.push_back(v);
        return out;
    }
    // A null entry marks a free record, so this counts the used ones, whether or not they can be
    // heard.
    static uint32_t records() {
        uint32_t n = 0;
        for (const SoundEmitter& e : sound_Emitters) n += e.entry != nullptr;
        return n;
    }
};

// Half way out the level is about a quarter of the full one, 61 against 251. With a fade-in of 20
// the same 61 comes twice: at 10, half way up the fade, and at 60, half way between 20 and the
// range of 100.
TEST_F(SoundEmitters, LevelsFadeWithDistanceAndRiseThroughTheFadeIn) {
    load({game_Entry("plain", {game_Layer({game_Member(0)}, 0x6, 100)}),
          game_Entry("fade", {game_Layer({game_Member(1)}, 0x6, 100, 20)}),
          game_Entry("silent", {game_Layer({game_Member(2)}, 0x6, 0)})});
    struct Case {
        const char* name;
        int32_t units;
        int volume, effect;  // 0: no voice
    };
    const Case cases[] = {
        {"plain", 50, 61, 251}, {"plain", 0, 251, 252}, {"plain", 100, 0, 0}, {"plain", 101, 0, 0},
        {"fade", 0, 0, 0},      {"fade", 10, 61, 251},  {"fade", 20, 251, 252}, {"fade", 60, 61, 251},
        {"fade", 100, 0, 0},    {"silent", 0, 0, 0},    // range 0 is never heard
    };
    uint32_t frame = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " at " << c.units);
        // Clearing first means each case makes a fresh record and voice, with nothing carried over
        // from the distance before it.
        sound_ClearEmitters();
        // The start answers 1 even for the cases that stay silent; audibility is decided in the
        // update.
        ASSERT_EQ(start(0, c.name, c.units), 1);
        sound_UpdateEmitters(++frame);
        const std::vector<HeardVoice> v = loops();
        if (c.volume == 0) {
            EXPECT_TRUE(v.empty());
            continue;
        }
        ASSERT_EQ(v.size(), 1u);
        EXPECT_EQ(v[0].channel, kSoundEmitterFirstChannel);
        EXPECT_TRUE(v[0].loops);
        EXPECT_EQ(v[0].volume, c.volume);
        EXPECT_EQ(v[0].effect, c.effect);
        // No velocity was given, so the rate passes through unshifted.
        EXPECT_EQ(v[0].rate, 0x10000u);
    }
}

TEST_F(SoundEmitters, TheSixLoudestPlayAndEqualOnesKeepTheirTableOrder) {
    load({game_Entry("e", {game_Layer({game_Member(0)}, 0x6, 100)})});
    for (int i = 0; i < 7; ++i) start(i, "e", 50);
    sound_UpdateEmitters(1);
    std::vector<HeardVoice> v = loops();
    ASSERT_EQ(v.size(), 6u);
    // The seventh stays silent while the first six are refreshed.
    for (uint32_t frame = 2; frame < 6; ++frame) {
        for (int i = 0; i < 7; ++i) start(i, "e", 50);
        sound_UpdateEmitters(frame);
        EXPECT_EQ(loops().size(), 6u);
        // The upper half of a key holds the owner's index plus one: the sixth voice has owner
        // index 5, hence 6 << 16. An owner index of 0 thus still gives a key other than 0.
        EXPECT_EQ(sound_EmitterVoices[5].key & 0xFFFF0000u, 6u << 16);  // owner index 5, never 6
    }
    // The third stops: the seventh takes the freed voice at once.
    for (int i = 0; i < 7; ++i) start(i, "e", 50);
    const FixVec pos = game_Units(50, 0);
    // Volume 0 takes away the third owner's record; the voice itself changes hands in the update
    // that follows.
    sound_StartEmitter(owner(2), entry("e"), &pos, 0, 10, 0x10000, 0, nullptr);
    sound_UpdateEmitters(6);
    ASSERT_EQ(loops().size(), 6u);
    // Owner index 6 shows up in voice 2, the very place that came free, so the other five keep
    // their voices and are not shuffled down.
    EXPECT_EQ(sound_EmitterVoices[2].key & 0xFFFF0000u, 7u << 16);
    // A louder eighth displaces the last of the equal ones.
    for (int i = 0; i < 7; ++i) start(i, "e", 50);
    // At 10 units of a range of 100 this one is louder than the seven at 50.
    start(7, "e", 10);
    sound_UpdateEmitters(7);
    bool eighth = false;
    // Which voice the newcomer gets is left open, so all of them are searched for owner index 7,
    // whose key has 8 in its upper half.
    for (const SoundEmitterVoice& voice : sound_EmitterVoices) eighth |= (voice.key & 0xFFFF0000u) == 8u << 16;
    EXPECT_TRUE(eighth);
}

TEST_F(SoundEmitters, AnEmitterPlaysOnForItsLifetimeAfterTheLastRefresh) {
    load({game_Entry("e", {game_Layer({game_Member(0)}, 0x6, 100)})});
    uint32_t frame = 0;
    for (; frame < 20; ++frame) {
        start(0, "e", 50);
        // Updates get frame + 1, so the loop ends at update 20 and the next one counts on from 21
        // without a gap.
        sound_UpdateEmitters(frame + 1);
        ASSERT_EQ(loops().size(), 1u) << frame;
    }
    int playedOn = 0;
    for (int i = 0; i < 20; ++i) {
        sound_UpdateEmitters(++frame);
        if (loops().size() == 1) ++playedOn;
    }
    // The lifetime falls from 10 to 0 over ten updates, and the one that reaches 0 is still heard;
    // the eleventh finds it used up and frees the record.
    EXPECT_EQ(playedOn, 10);
    EXPECT_EQ(records(), 0u);
    // Updates further apart age it by the steps between them.
    start(0, "e", 50);
    sound_UpdateEmitters(100);
    sound_UpdateEmitters(104);
    // The update at 100 leaves the fresh record at 10 although the last update was 40; the one at
    // 104 takes off 4, which leaves 6.
    EXPECT_EQ(sound_Emitters[0].lifetime, 6);
    // 96 steps use up the remaining 6 at once, yet the record gets this one update before it goes.
    sound_UpdateEmitters(200);
    EXPECT_EQ(loops().size(), 1u);  // its last refreshed update
    sound_UpdateEmitters(201);
    EXPECT_TRUE(loops().empty());
}

// The class emitter: started only for an object whose sound field is set and
// whose class names an entry; otherwise the object's records go.
TEST_F(SoundEmitters, AnObjectsClassEmitterStartsOnlyWithItsSoundFieldAndEntry) {
    load({game_Entry("hum", {game_Layer({game_Member(0)}, 0x6, 100)}),
          game_Entry("one", {game_Layer({game_Member(1)}, 0x6, 100)})});
    // A copy, so that changing emitterSound leaves the shared definition table alone.
    ItemDef def = itemdef_Table[0];
    def.emitterSound = entry("hum");
    DCB* d = owner(2);
    d->def = &def;
    d->pos = game_Units(20, 0);
    const struct {
        uint32_t soundId;
        bool classEntry;
        uint32_t records;
    } cases[] = {{1, true, 1}, {0, true, 0}, {1, false, 0}};
    for (const auto& c : cases) {
        // A second record in slot 3 that has nothing to do with the class. It must survive when
        // the class emitter starts and go with the rest when it does not, which is why both counts
        // are compared with the same number.
        start(2, "one", 30, 3);
        def.emitterSound = c.classEntry ? entry("hum") : nullptr;
        d->soundId = c.soundId;
        sound_SetObjectEmitter(d, 0, 0x10000);
        uint32_t hum = 0, others = 0;
        for (const SoundEmitter& e : sound_Emitters) {
            if (e.entry == entry("hum")) {
                ++hum;
                EXPECT_EQ(e.slot, 0);
                EXPECT_EQ(e.lifetime, 10);
                // The position comes from the object's own pos, 20 units ahead, not from the 30
                // given to the other record.
                EXPECT_EQ(e.pos.x, 20 << 16);
            }
            others += e.entry == entry("one");
        }
        EXPECT_EQ(hum, c.records) << c.soundId << c.classEntry;
        // Without a sound both of the object's records are gone.
        EXPECT_EQ(others, c.records) << c.soundId << c.classEntry;
        // Empties the object's records so that the next case counts from none.
        sound_RemoveObjectEmitters(d);
    }
    d->soundId = 0;
}

TEST_F(SoundEmitters, RecordsAreOnePerOwnerSlotAndLayer) {
    load({game_Entry("three", {game_Layer({game_Member(0)}, 0x6, 100), game_Layer({game_Member(1)}, 0x6, 100),
                               game_Layer({game_Member(2)}, 0x6, 100)}),
          game_Entry("one", {game_Layer({game_Member(3)}, 0x6, 100)})});
    start(0, "three", 40);
    EXPECT_EQ(records(), 3u);
    start(0, "three", 30);  // a refresh moves them
    EXPECT_EQ(records(), 3u);
    // The third record moved as well, so a refresh reaches every layer's record and not just the
    // first.
    EXPECT_EQ(sound_Emitters[2].pos.x, 30 << 16);
    start(0, "one", 40, 1);  // another slot of the same owner
    start(1, "one", 40, 1);  // the same slot of another owner
    EXPECT_EQ(records(), 5u);
    sound_UpdateEmitters(1);
    EXPECT_EQ(loops().size(), 5u);
    // Four of the five records belong to owner 0 and share the upper half of their keys, so slot
    // and layer must make the lower halves differ.
    for (uint32_t i = 0; i < 5; ++i)
        for (uint32_t j = i + 1; j < 5; ++j) EXPECT_NE(sound_EmitterVoices[i].key, sound_EmitterVoices[j].key);
    // Volume or rate 0 removes the owner's records of that slot only.
    const FixVec pos = game_Units(40, 0);
    // Rate 0 here: the three layers in slot 0 go, 5 - 3 = 2, while owner 0 keeps its record in
    // slot 1.
    sound_StartEmitter(owner(0), entry("three"), &pos, 0, 10, 0, -1, nullptr);
    EXPECT_EQ(records(), 2u);
    sound_RemoveObjectEmitters(owner(1));
    EXPECT_EQ(records(), 1u);
    sound_UpdateEmitters(2);
    EXPECT_EQ(loops().size(), 1u);
    // A full table takes no more.
    for (SoundEmitter& e : sound_Emitters) e.entry = entry("one"), e.owner = dcb_MakeRef(owner(9)), e.slot = 9;
    // The answer is 1 although no record was made, so a caller can't take it as proof that one
    // exists.
    EXPECT_EQ(start(3, "one", 10), 1);
    EXPECT_EQ(records(), kSoundEmitters);
    for (const SoundEmitter& e : sound_Emitters) EXPECT_NE(e.owner.object, owner(3));
}

TEST_F(SoundEmitters, OwnersGonePausesAndTheMissionEndRemoveEverything) {
    load({game_Entry("e", {game_Layer({game_Member(0)}, 0x6, 100)})});
    struct Case {
        const char* what;
        void (*act)(DCB* first);
    };
    const Case cases[] = {
        {"the owner destroyed", [](DCB* first) { dcb_FreeSlot(first); }},
        {"the owner without a definition", [](DCB* first) { first->def = nullptr; }},
        {"the game paused", [](DCB*) { game_Paused = 1; }},
    };
    uint32_t frame = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes what the case before did to the owner and to the pause flag, or the start would
        // fail for the wrong reason.
        owner(0)->def = &itemdef_Table[0];
        game_Paused = 0;
        start(0, "e", 50);
        sound_UpdateEmitters(++frame);
        ASSERT_EQ(loops().size(), 1u);
        c.act(owner(0));
        // The act itself touches no emitter; the update notices the change, stops the voice and
        // frees the record. A handle of 0 marks the voice as unused.
        sound_UpdateEmitters(++frame);
        EXPECT_TRUE(loops().empty());
        EXPECT_EQ(records(), 0u);
        EXPECT_EQ(sound_EmitterVoices[0].handle, 0u);
    }
    game_Paused = 0;
    owner(0)->def = &itemdef_Table[0];
    start(0, "e", 50);
    sound_UpdateEmitters(++frame);
    ASSERT_EQ(loops().size(), 1u);
    // Unlike the cases above, clearing works at once and needs no update.
    sound_ClearEmitters();
    EXPECT_TRUE(loops().empty());
    EXPECT_EQ(records(), 0u);
    // Without local output nothing is made; null owners and entries ask nothing.
    mp_LocalOutput = 0;
    EXPECT_EQ(start(0, "e", 50), 0);
    mp_LocalOutput = 1;
    const FixVec pos = game_Units(1, 0);
    EXPECT_EQ(sound_StartEmitter(nullptr, entry("e"), &pos, 0, 10, 0x10000, -1, nullptr), 0);
    EXPECT_EQ(sound_StartEmitter(owner(0), nullptr, &pos, 0, 10, 0x10000, -1, nullptr), 0);
    EXPECT_EQ(records(), 0u);
}

TEST_F(SoundEmitters, APauseStopsEveryChannelAndTheNextUpdateStartsTheVoicesAgain) {
    load({game_Entry("e", {game_Layer({game_Member(0)}, 0x6, 100)})});
    start(0, "e", 50);
    start(1, "e", 60);
    sound_UpdateEmitters(1);
    ASSERT_EQ(loops().size(), 2u);
    sound_StopAllClearVoices();
    EXPECT_TRUE(heard().empty());
    // The handles are dropped along with the channels, while both records stay and give the next
    // update what it needs to start the voices again.
    for (const SoundEmitterVoice& v : sound_EmitterVoices) EXPECT_EQ(v.handle, 0u);
    EXPECT_EQ(records(), 2u);
    start(0, "e", 50);
    start(1, "e", 60);
    sound_UpdateEmitters(2);
    EXPECT_EQ(loops().size(), 2u);
}

TEST_F(SoundEmitters, TheVoiceFollowsSightLinesDopplerAzimuthAndTheLevels) {
    // A range of 200 keeps the source audible when a blocked line makes 100 units count as 150.
    load({game_Entry("e", {game_Layer({game_Member(0)}, 0x6, 200)}, 200)});
    DCB player{};
    player_LocalObject = &player;
    // Half a unit per step towards the listener at the origin, so the rate rises above 0x10000:
    // 71692 / 65536 is about 1.094.
    const FixVec approaching{-0x8000, 0, 0};
    start(0, "e", 100, 0, &approaching);
    sound_UpdateEmitters(1);
    std::vector<HeardVoice> v = loops();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].rate, 71692u);
    EXPECT_EQ(los_Fake.lastObserver, &player);
    EXPECT_EQ(los_Fake.lastTarget, owner(0));
    const int clear = v[0].volume;
    // A blocked first line: 100 units sound as 150.
    los_Fake.levelClear = 0;
    // The same place and velocity as before, so the sight line alone accounts for the drop in
    // volume.
    start(0, "e", 100, 0, &approaching);
    sound_UpdateEmitters(2);
    v = loops();
    ASSERT_EQ(v.size(), 1u);
    const uint32_t g = sndtrig_DistanceGains(150, 200, 254, 254);
    // The gain goes through two factors in 8-bit steps, the last being the effects level. A factor
    // of 255 takes off one, since x * 255 >> 8 is x - 1 for 1 to 255: 253 becomes 252, then 251.
    EXPECT_EQ(v[0].volume, static_cast<int>((((((g >> 8) * 255) >> 8) * 255) >> 8)));
    EXPECT_LT(v[0].volume, clear);
    los_Fake.levelClear = 1;
    // Half the effects level, the source to the listener's right.
    sound_SetLevels(128, 255);
    // The listener faces +x, so negative y is to the right. The distance is still 50, which is
    // what the expected gain below uses.
    const FixVec right = game_Units(0, -50);
    sound_StartEmitter(owner(0), entry("e"), &right, 0, 10, 0x20000, -1, nullptr);
    sound_UpdateEmitters(3);
    v = loops();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].azimuth, 192);
    // The refresh without a velocity ends the Doppler shift, and the rate comes out as given.
    EXPECT_EQ(v[0].rate, 0x20000u);
    const uint32_t h = sndtrig_DistanceGains(50, 200, 254, 254);
    EXPECT_EQ(v[0].volume, static_cast<int>(((((h >> 8) * 255) >> 8) * 128) >> 8));
    // player lives on this test's stack, so the global must not keep pointing at it.
    player_LocalObject = nullptr;
}

}  // namespace
