// Blast and impact effects with their debris, the part-break sound, the
// spawn points with their rectangle, and the host's timed area events.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "fakes/combat_fake.h"
#include "runtime/errlog.h"
#include "session/session.h"
#include "sound/audio.h"
#include "sound/sndtrig.h"
#include "world/dcb_effects.h"
#include "world_fake_fixture.h"

namespace {

// Drives the effect, spawn point and area event code against fakes that write each call down as
// text, so the tests compare what was called, in which order and with which arguments. Positions
// are fixed point with 65536 to the unit. Random debris is checked by seeding the third stream,
// drawing the expected numbers, seeding it again and letting the code draw the same ones. Limits
// are probed from both sides: what is dropped must be absent from the table and, where a log line
// is due, reported once.
constexpr int32_t kUnit = 65536;
constexpr int32_t kItemSlot = kDcbPeople;
constexpr int32_t kDecorationSlot = kDcbPeople + kDcbItems;

// Matches by prefix, because a recorded call carries its arguments after the name. The loop is
// bounded by the log's size as well as by its count, so it never reads past the stored entries.
int32_t CallsOf(const char* name) {
    int32_t n = 0;
    for (int32_t i = 0; i < fake_Log.count && i < kFakeLogSize; ++i)
        if (std::strncmp(fake_Log.call[i], name, std::strlen(name)) == 0) ++n;
    return n;
}

class EffectsTest : public WorldFolderTest {
protected:
    void SetUp() override {
        WorldFolderTest::SetUp();
        combat_Fake.ammoNames[0] = "kz_M406HE";
        source = Place(0, &itemdef_Table[kDefSoldier], 1);
        source->ammoIndex = 5;
        // Cleared last, so that call[0] in a test is the first call of the code under test and not
        // one made during set-up.
        fake_ResetLog();
    }
    std::string ErrorLog() {
        std::ifstream f("_errlog.txt");
        return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    DCB* source = nullptr;
    // The yaw 0x10000000 is a sixteenth of a turn. It is not zero, so the debris tests can see
    // that the random angle is added to it.
    const FixPose point{{kUnit, 2 * kUnit, 3 * kUnit}, 0x10000000u, 0, 0};
};

// Debris comes in pairs, one low and one steep, so an odd count loses one: 9 gives 4 pairs and 8
// rounds, 3 gives 2, 1 gives none. The total stops at 8, a negative count throws nothing, and
// multiplayer keeps the three effect calls but throws no rounds.
TEST_F(EffectsTest, ABlastThrowsHalfItsDebrisLowAndHalfSteepInSinglePlayOnly) {
    const struct {
        int32_t multiplayer, debris;
        int32_t rounds;
    } cases[] = {{0, 9, 8}, {0, 3, 2}, {0, 1, 0}, {0, 20, 8}, {0, -4, 0}, {1, 9, 0}};
    for (const auto& c : cases) {
        fake_ResetLog();
        mp_IsMultiplayer = c.multiplayer;
        dcb_BlastEffects(source, &point, c.debris);
        ASSERT_GE(fake_Log.count, 3);
        EXPECT_STREQ(fake_Log.call[0], "particle_SpawnEffectAt(65536,131072,196608,14)");  // "Effect_AirExp"
        EXPECT_STREQ(fake_Log.call[1], "round_AddImpact(1,65536,131072,196608,0,0)");
        EXPECT_STREQ(fake_Log.call[2], "ammo_PlayImpactEffect(5,1,65536,131072,196608,0)");
        EXPECT_EQ(CallsOf("round_SpawnDebrisRound"), c.rounds) << c.debris << " " << c.multiplayer;
    }
    // The last row leaves this global at 1.
    mp_IsMultiplayer = 0;
}

TEST_F(EffectsTest, DebrisTakesItsAnglesAndSpeedsFromTheThirdStream) {
    math_Random3State = 0x1234;
    uint32_t r[6];
    for (uint32_t& v : r) v = math_Random3();
    // Seeding again makes the blast draw the same six numbers as r, three for each round: yaw,
    // pitch and speed, in that order. An extra or reordered draw in the code would change the
    // strings.
    math_Random3State = 0x1234;
    dcb_BlastEffects(source, &point, 2);
    // Three effect calls and then two debris rounds.
    ASSERT_EQ(fake_Log.count, 5);
    char want[64];
    // The low round scales its pitch draw by 32768 and the steep one below by 65536. The yaw sum
    // wraps at 32 bits, as a binary angle should. The OR with 0x100 keeps the speed from falling
    // under 256 * 20 = 5120.
    std::snprintf(want, sizeof want, "round_SpawnDebrisRound(%u,%u,%u)", 0x10000000u + (r[0] << 16), r[1] * 32768,
                  (r[2] | 0x100) * 20);
    EXPECT_STREQ(fake_Log.call[3], want);
    std::snprintf(want, sizeof want, "round_SpawnDebrisRound(%u,%u,%u)", 0x10000000u + (r[3] << 16), r[4] * 65536,
                  (r[5] | 0x100) * 20);
    EXPECT_STREQ(fake_Log.call[4], want);
}

TEST_F(EffectsTest, AnImpactThrowsUpToEightSparksInAnyGame) {
    const struct {
        int32_t multiplayer, sparks, rounds;
    } cases[] = {{0, 3, 3}, {1, 3, 3}, {0, 30, 8}, {1, 0, 0}};
    for (const auto& c : cases) {
        fake_ResetLog();
        mp_IsMultiplayer = c.multiplayer;
        math_Random3State = 77;
        // The declarators are initialised from left to right, so r0, r1 and r2 are surely the
        // first three draws. As arguments of one call their order would not be fixed.
        const uint32_t r0 = math_Random3(), r1 = math_Random3(), r2 = math_Random3();
        math_Random3State = 77;
        // There is no source here, so the ammo call starts with 0 and ends with -1, where the
        // blast above passed 5 and 0. Sparks are not paired: 3 asked gives 3 rounds, and 30 stops
        // at 8.
        dcb_ImpactEffects(nullptr, &point, c.sparks);
        EXPECT_STREQ(fake_Log.call[0], "particle_SpawnEffectAt(65536,131072,196608,15)");  // "Effect_DirtExp"
        EXPECT_STREQ(fake_Log.call[1], "ammo_PlayImpactEffect(0,1,65536,131072,196608,-1)");
        EXPECT_EQ(CallsOf("round_SpawnDebrisRound"), c.rounds);
        if (c.rounds > 0) {
            char want[64];
            std::snprintf(want, sizeof want, "round_SpawnDebrisRound(%u,%u,%u)", 0x10000000u + (r0 << 16), r1 * 16384,
                          (r2 | 0x100) * 30);
            EXPECT_STREQ(fake_Log.call[2], want);
        }
    }
    mp_IsMultiplayer = 0;
}

// Part n is bit n of brokenParts, so 0x8 silences part 3 and 0x80000000 part 31. Part 0 makes no
// sound even when unbroken. Numbers outside 0 to 31 have no bit, so they sound even with the whole
// mask set.
TEST_F(EffectsTest, APartBreakSoundsOnlyForAPartNotYetBroken) {
    SoundEntry partBreak{};
    std::snprintf(partBreak.name, sizeof partBreak.name, "partbreak");
    sound_PartBreakEntry = &partBreak;
    DCB* thing = Place(kItemSlot, &itemdef_Table[kDefCrate], 2);
    thing->pos = FixVec{1, 2, 3};
    const struct {
        int32_t part;
        uint32_t broken;
        int32_t sounds;
    } cases[] = {{0, 0, 0}, {3, 0, 1}, {3, 0x8, 0}, {31, 0x80000000u, 0}, {32, 0xFFFFFFFFu, 1}, {40, 0xFFFFFFFFu, 1},
                 {-1, 0xFFFFFFFFu, 1}};
    for (const auto& c : cases) {
        fake_ResetLog();
        thing->brokenParts = c.broken;
        dcb_PartBreakSound(thing, c.part, 0, source);
        EXPECT_EQ(fake_Log.count, c.sounds) << c.part;
        if (c.sounds) {
            EXPECT_STREQ(fake_Log.call[0], "sound_PlayAtObject(partbreak,1,2,3)");
        }
        EXPECT_EQ(thing->brokenParts, c.broken);  // the bit is the caller's
    }
    fake_ResetLog();
    thing->def = nullptr;
    dcb_PartBreakSound(thing, 3, 0, source);
    EXPECT_EQ(fake_Log.count, 0);
}

TEST_F(EffectsTest, SpawnPointsAreTheDecorationsThenTheItemsWithTheAttribute) {
    ItemDef* spawn = Define(kDefCount, 4800, ITEMDEF_SPAWN_POINT);
    EXPECT_EQ(dcb_HasSpawnPoints(), 0);
    FixVec lo, hi;
    dcb_BuildSpawnPoints();
    dcb_GetSpawnPointBounds(&lo, &hi);
    // With no spawn points the rectangle is inside out, low above high, so the first point added
    // replaces both corners.
    EXPECT_EQ(lo.x, 0x40000000);
    EXPECT_EQ(lo.y, 0x40000000);
    EXPECT_EQ(hi.x, -0x40000000);
    EXPECT_EQ(hi.y, -0x40000000);
    DCB* item = Place(kItemSlot + 1, spawn, 10);
    item->pos = FixVec{-5 * kUnit, 7 * kUnit, 9 * kUnit};
    Place(kItemSlot, &itemdef_Table[kDefCrate], 11)->pos = FixVec{100 * kUnit, 100 * kUnit, 0};
    DCB* deco = Place(kDecorationSlot, spawn, 12);
    deco->pos = FixVec{3 * kUnit, -2 * kUnit, kUnit};
    // The counts tell the builder how far to look: 2 covers the crate in the first item slot and
    // the spawn point in the second. The crate lacks the attribute, so its place at 100, 100 must
    // not widen the rectangle.
    dcb_ItemCount = 2;
    dcb_DecorationCount = 1;
    dcb_BuildSpawnPoints();
    EXPECT_EQ(dcb_HasSpawnPoints(), 1);
    ASSERT_EQ(dcb_GetSpawnPointCount(), 2);
    EXPECT_EQ(dcb_GetSpawnPoint(0), deco);
    EXPECT_EQ(dcb_GetSpawnPoint(1), item);
    EXPECT_EQ(dcb_GetSpawnPoint(2), nullptr);
    EXPECT_EQ(dcb_GetSpawnPoint(-1), nullptr);
    dcb_GetSpawnPointBounds(&lo, &hi);
    // Each side may come from a different point: the item gives the low x and the high y, the
    // decoration the low y and the high x. Heights are left out, so z stays 0 despite the 9 and
    // the 1.
    EXPECT_EQ(lo.x, -5 * kUnit);
    EXPECT_EQ(lo.y, -2 * kUnit);
    EXPECT_EQ(lo.z, 0);
    EXPECT_EQ(hi.x, 3 * kUnit);
    EXPECT_EQ(hi.y, 7 * kUnit);
    EXPECT_EQ(hi.z, 0);
    // A spawn point freed since: none.
    dcb_FreeSlot(deco);
    EXPECT_EQ(dcb_GetSpawnPoint(0), nullptr);
}

TEST_F(EffectsTest, SpawnPointsPastSixtySixAreDroppedWithALogLine) {
    errlog_Enable(1);
    ItemDef* spawn = Define(kDefCount, 4800, ITEMDEF_SPAWN_POINT);
    for (int32_t i = 0; i < 70; ++i) Place(kDecorationSlot + i, spawn, static_cast<uint32_t>(100 + i))->pos.x = i * kUnit;
    dcb_DecorationCount = 70;
    dcb_BuildSpawnPoints();
    EXPECT_EQ(dcb_GetSpawnPointCount(), kSpawnPointMax);
    EXPECT_EQ(dcb_GetSpawnPoint(65), &dcb_Decorations[65]);
    FixVec lo, hi;
    dcb_GetSpawnPointBounds(&lo, &hi);
    EXPECT_EQ(hi.x, 65 * kUnit);  // the dropped ones do not widen it
    const std::string log = ErrorLog();
    // The line gives the number found, 70, not the number kept. Finding it at 0 and not again from
    // 1 on proves it was written once.
    EXPECT_EQ(log.find("Too many spawn points 70 (max is 66)"), 0u) << log;
    EXPECT_EQ(log.find("Too many", 1), std::string::npos);
}

TEST_F(EffectsTest, TimedAreaEventsCountDownAndAFullTableDropsWithOneLine) {
    errlog_Enable(1);
    const FixVec at{kUnit, 0, 0};
    ASSERT_EQ(dcb_AddTimedAreaEvent(&at, 30 * kUnit, 1, 2, 9, source, 0x3e), 0);
    const AreaEvent& e = dcb_TimedAreaEvents[0];
    EXPECT_EQ(e.pos.x, kUnit);
    EXPECT_EQ(e.radius, 30 * kUnit);
    EXPECT_EQ(e.team, 1);
    EXPECT_EQ(e.kind, 2);
    EXPECT_EQ(e.parameter, 9);
    EXPECT_EQ(dcb_Resolve(e.source), source);
    EXPECT_EQ(e.countdown, 0x3e);
    // 0x3e is 62 steps: 61 of them leave 1, and the next brings 0, which also marks the record as
    // free.
    for (int32_t i = 0; i < 0x3d; ++i) dcb_StepAreaEvents();
    EXPECT_EQ(dcb_TimedAreaEvents[0].countdown, 1);
    dcb_StepAreaEvents();
    EXPECT_EQ(dcb_TimedAreaEvents[0].countdown, 0);
    // 255 records; the next two are dropped with one line between them.
    for (int32_t i = 0; i < kAreaEventRecords; ++i) ASSERT_EQ(dcb_AddTimedAreaEvent(&at, 0, 0, 2, 0, nullptr, 10 + i), i);
    EXPECT_EQ(dcb_AddTimedAreaEvent(&at, 0, 0, 2, 0, nullptr, 5), -1);
    EXPECT_EQ(dcb_AddTimedAreaEvent(&at, 0, 0, 2, 0, nullptr, 5), -1);
    std::string log = ErrorLog();
    EXPECT_EQ(log.find("Too many area events (max is 255)"), 0u) << log;
    EXPECT_EQ(log.find("Too many", 1), std::string::npos);
    // Ten steps free the first record; it takes the next event.
    for (int32_t i = 0; i < 10; ++i) dcb_StepAreaEvents();
    EXPECT_EQ(dcb_AddTimedAreaEvent(&at, 0, 0, 2, 0, nullptr, 5), 0);
    // A countdown of 0 makes no event.
    EXPECT_EQ(dcb_AddTimedAreaEvent(&at, 0, 0, 2, 0, nullptr, 0), -1);
    dcb_ResetAreaEvents();
    EXPECT_EQ(dcb_TimedAreaEvents[0].countdown, 0);
    EXPECT_EQ(dcb_TimedAreaEvents[254].countdown, 0);
}

TEST_F(EffectsTest, TheFixedMatricesAreQuarterTurns) {
    math_InitSineTable();
    world_InitFixedMatrices();
    for (const FixMatrix& m : world_FixedMatrices) {
        for (int32_t r = 0; r < 3; ++r) {
            // Widened to 64 bits before multiplying, so the squares cannot overflow 32.
            const int64_t len = int64_t{m.m[r][0]} * m.m[r][0] + int64_t{m.m[r][1]} * m.m[r][1] + int64_t{m.m[r][2]} * m.m[r][2];
            EXPECT_NEAR(static_cast<double>(len) / (double(kRotOne) * kRotOne), 1.0, 1e-3);
            EXPECT_EQ(m.m[r][3], 0);
        }
        EXPECT_NEAR(m.m[0][0], 0, 64);  // a quarter turn moves the first axis away
    }
}

}  // namespace
