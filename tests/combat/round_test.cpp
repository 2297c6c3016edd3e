// Round creation on the real pool: tracer cadence, muzzle velocity and speed
// scale, the spread cone, pellets, ids and the ring, the shooter's marks,
// the moving light and the tracer registers.
#include <cstring>
#include <vector>

#include "combat/ammo.h"
#include "combat/combat.h"
#include "combat/round.h"
#include "combat/weapon.h"
#include "combat/weapon_types.h"
#include "round_fixture.h"
#include "fakes/round_neighbours_fake.h"
#include "gfx/gsys.h"
#include "gfx/light.h"
#include "runtime/game/gameloop.h"
#include "session/session.h"
#include "world/ctrlreg.h"
#include "world/dcb.h"
#include "world/person_ext.h"
#include "world/world.h"

namespace {

// The simulation runs 62 steps a second, so the value is 900 x 65536 / 62 = 951329.03 with the
// fraction dropped.
constexpr int32_t kSpeed900 = 951329;  // 900 units a second in 16.16 a step

// Every test shoots through round_Add or a caller of it and then reads the real pool. Three
// ammunition entries start out alike, and a test changes only the fields it is about, so an
// expected number can be traced back to this setup plus the few lines before the shot.
class RoundTest : public RoundPoolTest {
protected:
    void SetUp() override {
        RoundPoolTest::SetUp();
        UseAmmo(3, [](AMMODEFS& a) {
            a.velocity = 900;
            a.max_age = 124;
            a.bullet_mass = kUnit / 10;
            a.bullet_radius = kUnit / 64;
            a.frndlyTrcrID = 2;
            a.foeTrcrID = 3;
        });
    }
    // Fires one shot from a copy of the pose with tag 7. round_Add writes the spread back into the
    // pose it is given, so the copy is kept in last for tests that need the turned angles. A
    // returned slot of 0 becomes nullptr; the first shot after a reset lands in slot 1.
    Round* Fire(LaunchPose pose = LaunchPose{}, int32_t index = 0, const WeaponType* weapon = nullptr, uint8_t scale = 0) {
        const int32_t slot = round_Add(&pose, shooter, index, weapon, 0, scale, 7);
        last = pose;
        return slot != 0 ? &round_GetRounds()[slot] : nullptr;
    }
    // Adds up the active bytes, which gives a count because a live slot holds 1 and a free one 0.
    static int32_t LiveRounds() {
        int32_t n = 0;
        for (uint8_t a : round_Pool.active) n += a;
        return n;
    }
    LaunchPose last{};
};

TEST_F(RoundTest, EveryThirdRoundOfABurstIsATracerAndAPauseRestartsTheCount) {
    PersonExt person{};
    shooter->person = &person;
    ammo[0].tracerRate = 3;
    std::vector<int32_t> drawn;
    for (int32_t n = 1; n <= 9; ++n) {
        // One shot a frame, on frames 300 to 308, so no pause comes between the shots and only the
        // rate of 3 decides which are tracers.
        gameloop_FrameCount = 299 + n;
        if (Fire()->defIndex != 0) drawn.push_back(n);
    }
    EXPECT_EQ(drawn, (std::vector<int32_t>{1, 4, 7}));
    const struct {
        int32_t pause;
        // The limit lies between 248 and 249 frames. In the first row the shot on frame 1000 comes
        // 692 frames after the burst, so it restarts the count; the next, on frame 1248, is still
        // second in that count and stays plain.
        bool drawn;
    } pauses[] = {{248, false}, {249, true}, {1000, true}};
    for (const auto& p : pauses) {
        gameloop_FrameCount = 1000;
        Fire();  // a tracer: the count starts again
        gameloop_FrameCount += p.pause;
        EXPECT_EQ(Fire()->defIndex != 0, p.drawn) << p.pause;
    }
    // Without a person extension or with a rate of 0 every round is drawn.
    shooter->person = nullptr;
    EXPECT_NE(Fire()->defIndex, 0u);
    shooter->person = &person;
    ammo[0].tracerRate = 0;
    EXPECT_NE(Fire()->defIndex, 0u);
}

TEST_F(RoundTest, MuzzleVelocityFollowsThePoseAndTheSpeedScale) {
    const struct {
        BinAngle yaw, pitch;
        uint8_t scale;
        // Angles are fractions of a 32-bit turn: 0x40000000 is a quarter, 0x20000000 is 45 degrees
        // and 0x10000000 is 22.5. The third row is speed x cos 45 x cos 22.5 = 621485 on x and y,
        // and speed x sin 22.5 = 364057 on z. The scale is in 256ths, so 128 gives 951329 x 128 /
        // 256 = 475664 and 1 gives 3716, but both 0 and 255 mean full speed.
        FixVec velocity;
    } cases[] = {
        {0, 0, 0, {kSpeed900, 0, 0}},
        {0, 0x40000000, 0, {0, 0, kSpeed900}},
        {0x20000000, 0x10000000, 0, {621485, 621485, 364057}},
        {0, 0, 128, {475664, 0, 0}},
        {0, 0, 255, {kSpeed900, 0, 0}},
        {0, 0, 1, {3716, 0, 0}},
    };
    for (const auto& c : cases) {
        Round* r = Fire(LaunchPose{{kUnit, 2 * kUnit, 3 * kUnit}, c.yaw, c.pitch, 0}, 0, nullptr, c.scale);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->velocity.x, c.velocity.x) << c.yaw << " " << c.pitch << " " << int(c.scale);
        EXPECT_EQ(r->velocity.y, c.velocity.y);
        EXPECT_EQ(r->velocity.z, c.velocity.z);
        EXPECT_EQ(r->pos.z, 3 * kUnit);
        // The previous pose starts at the launch point too, so a new round has no earlier position
        // left over from the slot's last user.
        EXPECT_EQ(r->prevPose.pos.y, 2 * kUnit);
        EXPECT_EQ(r->yaw, c.yaw);
        // Age starts at the maximum rather than at 0, and removal sets it to 0.
        EXPECT_EQ(r->age, 124);
        EXPECT_EQ(r->maxAge, 124);
        EXPECT_EQ(r->mass, kUnit / 10);
        EXPECT_EQ(r->radius, kUnit / 64);
        EXPECT_EQ(r->justCreated, 1u);
        EXPECT_EQ(r->tag, 7);
        EXPECT_EQ(dcb_Resolve(r->owner), shooter);
    }
    // A speed whose 16.16 form leaves 32 bits saturates.
    ammo[0].velocity = 0x7FFFFFFF;
    EXPECT_EQ(Fire()->velocity.x, 0x7FFFFFFF);
}

TEST_F(RoundTest, SpreadTurnsOnlyShotsThatGetIt) {
    WeaponType weapon{};
    weapon.error_hip = 3 * kUnit / 2;
    weapon.error_up = kUnit / 2;
    const struct {
        const char* name;
        uint32_t playerFlags;
        int32_t multiplayer;
        uint32_t options;
        const WeaponType* weapon;
        int32_t ammoError;
        BinAngle yaw, pitch;
    } cases[] = {
        {"player, spread on, hip", DCB_PLAYER, 0, 0x4000, &weapon, 0, static_cast<BinAngle>(-29121),
         static_cast<BinAngle>(-17895671)},
        {"player, spread off", DCB_PLAYER, 0, 0x2000, &weapon, 0, 0, 0},
        {"player, multiplayer spread on", DCB_PLAYER, 1, 0x2000, &weapon, 0, static_cast<BinAngle>(-29121),
         static_cast<BinAngle>(-17895671)},
        {"player, optics: error_up", DCB_PLAYER | DCB_OPTICS, 0, 0x4000, &weapon, 0, static_cast<BinAngle>(-9707),
         static_cast<BinAngle>(-5965223)},
        {"AI with a weapon", 0, 0, 0x4000, &weapon, 3 * kUnit / 2, 0, 0},
        {"no weapon, error 0", 0, 0, 0x4000, nullptr, 0, 0, 0},
        {"no weapon: the ammunition's error", 0, 0, 0, nullptr, 3 * kUnit / 2, static_cast<BinAngle>(-29121),
         static_cast<BinAngle>(-17895671)},
        {"no-spread marker", DCB_PLAYER, 0, 0x4000, round_NoSpreadWeapon(), 3 * kUnit / 2, 0, 0},
    };
    for (const auto& c : cases) {
        // The random stream must be rewound for every case, since a case that draws would
        // otherwise shift the numbers of the next one.
        math_Random3State = 0;  // draws 1, then 32785
        shooter->flags = c.playerFlags;
        mp_IsMultiplayer = c.multiplayer;
        mp_GameOptions = c.options;
        ammo[0].error = c.ammoError;
        Round* r = Fire(LaunchPose{}, 0, c.weapon);
        ASSERT_NE(r, nullptr) << c.name;
        // The caller's pose is turned in place, and the round takes its yaw from the turned pose.
        EXPECT_EQ(last.yaw, c.yaw) << c.name;
        EXPECT_EQ(last.pitch, c.pitch) << c.name;
        EXPECT_EQ(r->yaw, c.yaw) << c.name;
    }
}

TEST_F(RoundTest, PelletsCountSpreadAndMarkTheShooter) {
    ammo[1].flags = kRoundShotgun | kRoundMuzzle1;
    ammo[1].recoil = 3;
    ammo[2].flags = kRoundClaymore;
    const struct {
        int32_t index, count, pellets;
    } cases[] = {{1, 0, 1}, {1, 5, 5}, {1, 40, 32}, {1, -1, 0}, {2, 0, 1}, {2, 40, 32}};
    for (const auto& c : cases) {
        round_ResetAll();
        ammo[c.index].spread_count = c.count;
        // Marks and recoil add up on the shooter, so both are cleared before each case.
        shooter->flags = 0;
        shooter->kind.person.lookPitch = 0;
        LaunchPose pose{};
        const int32_t slot = round_Add(&pose, shooter, c.index, nullptr, 0, 0, 9);
        EXPECT_EQ(LiveRounds(), c.pellets) << c.index << " " << c.count;
        // After the reset the ring stands at 0 and each pellet takes the next slot, so the slot
        // returned, that of the last pellet, equals the number made.
        EXPECT_EQ(slot, c.pellets) << c.index << " " << c.count;
        const bool shotgun = c.index == 1;
        // The shotgun marks its shooter and kicks its aim even in the row that makes no pellet,
        // while the claymore leaves the shooter untouched.
        EXPECT_EQ(shooter->flags, shotgun ? 0x800u | 0x4000u | 0x8000000u : 0u);
        EXPECT_EQ(shooter->kind.person.lookPitch, shotgun ? 3u << 20 : 0u);
    }
    // The first pellet from stream state 0 turns by 1536 x (draw - 32768).
    round_ResetAll();
    math_Random3State = 0;
    ammo[1].spread_count = 1;
    LaunchPose pose{{0, 0, 0}, 0x12345678u, 0, 0};
    ASSERT_EQ(round_Add(&pose, shooter, 1, nullptr, 0, 0, 0), 1);
    FixVec expected;
    // Computed the same way the round does, from the turned angles.
    const BinAngle yaw = 0x12340000u + static_cast<BinAngle>(-50330112);
    const BinAngle pitch = 26112;
    Round& p = round_GetRounds()[1];
    // Only the pellet's flight is turned; its stored angles stay those of the pose, unlike a
    // single round's, which take the spread.
    EXPECT_EQ(p.yaw, 0x12345678u);  // the pellet keeps the pose's angles
    EXPECT_EQ(p.defIndex, 0u);
    // A single round starts with this set to 1, a pellet with 0.
    EXPECT_EQ(p.justCreated, 0u);
    EXPECT_EQ(p.tracerColour, 0u);
    LaunchPose turned{{0, 0, 0}, yaw, pitch, 0};
    round_ResetAll();
    ammo[0].error = 0;
    round_Add(&turned, nullptr, 0, nullptr, 0, 0, 0);
    expected = round_GetRounds()[1].velocity;
    EXPECT_EQ(p.velocity.x, expected.x);
    EXPECT_EQ(p.velocity.y, expected.y);
    EXPECT_EQ(p.velocity.z, expected.z);
}

TEST_F(RoundTest, IdsRingSlotsAndForcedIds) {
    mp_LocalClient = 3;
    Round* a = Fire();
    Round* b = Fire();
    EXPECT_EQ(a - round_GetRounds(), 1);
    // The client number sits above a 9-bit counter that moves on before it is used: client 3 gives
    // 1536, so the first id is 1537.
    EXPECT_EQ(a->roundId, 3u << 9 | 1);
    EXPECT_EQ(b->roundId, 3u << 9 | 2);
    // A forced id stays in force for every following shot until it is set back to
    // kRoundNoForcedId, so two rounds can share it; the search then returns the one in the lower
    // slot.
    round_Pool.forcedId = 0x1234;
    Round* c = Fire();
    Round* d = Fire();
    EXPECT_EQ(c->roundId, 0x1234u);
    EXPECT_EQ(d->roundId, 0x1234u);
    EXPECT_EQ(round_FindById(0x1234), c);
    EXPECT_EQ(round_FindById(0x4321), nullptr);
    // The counter keeps 9 bits.
    round_Pool.forcedId = kRoundNoForcedId;
    round_Pool.idCounter = 511;
    // 511 + 1 wraps to 0 and leaves just the client part; a carry would spill into the client
    // number and make the id look like client 4's.
    EXPECT_EQ(Fire()->roundId, 3u << 9);
}

TEST_F(RoundTest, TheRingOverwritesTheOldestLiveRoundAfterRemovingIt) {
    gsys_Scene.caps.drawPrimTLVertex = gsys_Scene.caps.dx6Level = gsys_Scene.caps.dx7Level = 1;
    ammo[0].lightMoveRadius = 4 * kUnit;
    ammo[0].lightMoveColour = 0xFF8000;
    const auto lightsInUse = [] {
        int32_t n = 0;
        for (uint32_t i = 0; i < light_Table.count; ++i) n += (light_Table.slots[i].flags & LIGHT_INUSE) ? 1 : 0;
        return n;
    };
    // Fills the pool exactly, with x positions from 0 up, so the later shot at -1 can be told from
    // any of these.
    for (int32_t i = 0; i < kRoundPool; ++i) Fire(LaunchPose{{i * kUnit, 0, 0}, 0, 0, 0});
    EXPECT_EQ(LiveRounds(), kRoundPool);
    EXPECT_EQ(lightsInUse(), kRoundPool);
    Round* first = &round_GetRounds()[1];
    LightSlot* light = light_GetSlot(first->light);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->position.z, 2 * kUnit);  // half the radius above the pose
    first->heatSource = round_TrackHeatSource(first, nullptr, 50);
    ASSERT_NE(first->heatSource, nullptr);
    // The record is kept in a local because reusing the slot clears the round's own pointer. It
    // must stop naming the slot as well, or it would go on to follow the new round.
    HeatSourceRecord* heat = first->heatSource;
    EXPECT_EQ(round_HeatSourceObject(heat), first);

    Round* again = Fire(LaunchPose{{-kUnit, 0, 0}, 0, 0, 0});
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->pos.x, -kUnit);
    EXPECT_EQ(LiveRounds(), kRoundPool);
    // One light was given back and one taken. Had the old round's light not been released first,
    // the count would now be kRoundPool + 1.
    EXPECT_EQ(lightsInUse(), kRoundPool);
    EXPECT_EQ(round_HeatSourceObject(heat), nullptr);
    EXPECT_EQ(again->heatSource, nullptr);

    // Removal is complete and a second one changes nothing.
    round_Remove(again);
    EXPECT_EQ(round_Pool.active[1], 0);
    EXPECT_EQ(again->light, 0);
    EXPECT_EQ(again->age, 0);
    EXPECT_EQ(again->changed, 0);
    EXPECT_EQ(lightsInUse(), kRoundPool - 1);
    // The light handle was zeroed by the first call, so a second must not release a light again or
    // lower the live count.
    round_Remove(again);
    EXPECT_EQ(lightsInUse(), kRoundPool - 1);
    EXPECT_EQ(LiveRounds(), kRoundPool - 1);
}

TEST_F(RoundTest, ShotsThatMakeNoRound) {
    ammo[1].flags = kRoundInstantKillZone;
    ammo[1].kztype = 5;
    ammo[2].flags = kRoundDetonateSatchels;
    LaunchPose pose{{kUnit, 2 * kUnit, 3 * kUnit}, 10, 20, 30};
    // An instant kill zone skips flight: the shot's pose goes straight into an impact record and 0
    // is returned, also for the two shots beyond the table's size.
    for (int32_t i = 0; i < kImpactRecords + 2; ++i) EXPECT_EQ(round_Add(&pose, shooter, 1, nullptr, 0, 0, 4), 0);
    EXPECT_EQ(round_Impacts.count, kImpactRecords);  // the rest dropped
    const ImpactRecord& r = round_Impacts.records[0];
    EXPECT_EQ(r.pos.y, 2 * kUnit);
    EXPECT_EQ(r.roll, 30u);
    EXPECT_EQ(r.kzType, 5);
    EXPECT_EQ(r.ammo, 1);
    EXPECT_EQ(dcb_Resolve(r.owner), shooter);
    EXPECT_EQ(dcb_Resolve(r.object), nullptr);
    EXPECT_EQ(r.tag, 4);

    EXPECT_EQ(round_Add(&pose, shooter, 2, nullptr, 0, 0, 0), 0);
    EXPECT_EQ(round_NeighboursFake.satchelCalls, 1);
    EXPECT_EQ(round_NeighboursFake.satchelShooter, shooter);

    // With three entries the valid indices are 0 to 2, so 3 is the first one past the end.
    for (int32_t bad : {-1, 3, 1000}) EXPECT_EQ(round_Add(&pose, shooter, bad, nullptr, 0, 0, 0), 0) << bad;
    ammo_Defs = nullptr;
    EXPECT_EQ(round_Add(&pose, shooter, 0, nullptr, 0, 0, 0), 0);
    EXPECT_EQ(LiveRounds(), 0);
    // The ring has not moved, so none of these shots used up a slot, not even for a moment.
    EXPECT_EQ(round_Pool.ring, 0);
}

TEST_F(RoundTest, TheShooterGetsItsMarksRecoilAndColourAndTheTracerFollowsTheTeam) {
    DCB* local = &dcb_People[1];
    const struct {
        uint32_t ammoFlags;
        uint32_t shooterFlags;
        int8_t team, localTeam;
        bool localPlayer;
        uint32_t marks;
        uint32_t colour;
        uint32_t tracer;
    } cases[] = {
        {kRoundMuzzle1, 0, 1, 1, true, 0x800 | 0x4000 | 0x8000000, 0xb9a0a0ffu, 2},
        {kRoundMuzzle2 | kRoundSilenced, 0, 2, 1, true, 0x1000 | 0x8000000, 0xb9ffa0a0u, 3},
        {0, 0, 3, 1, false, 0x4000 | 0x8000000, 0xb9ffff00u, 3},  // a dedicated host: a foe's tracer
        {0, 0, 4, 4, true, 0x4000 | 0x8000000, 0xb9ff027fu, 2},
        {0, 0, 7, 1, true, 0x4000 | 0x8000000, 0xFFFFFFFFu, 3},
        {0, DCB_ON_FLOOR, 1, 1, true, DCB_ON_FLOOR | 0x4000 | 0x8000000, 0xb9a0a0ffu, 2},
    };
    ammo[0].recoil = 24;
    for (const auto& c : cases) {
        ammo[0].flags = c.ammoFlags;
        shooter->flags = c.shooterFlags;
        shooter->team = c.team;
        shooter->kind.person.lookPitch = 5;
        local->team = c.localTeam;
        player_LocalObject = c.localPlayer ? local : nullptr;
        Round* r = Fire();
        EXPECT_EQ(shooter->flags, c.marks) << int(c.team);
        // Recoil is added 20 bits up, on top of the existing aim, so the starting 5 must survive
        // in the low bits.
        EXPECT_EQ(shooter->kind.person.lookPitch, 5u + (24u << 20));
        EXPECT_EQ(r->tracerColour, c.colour) << int(c.team);
        EXPECT_EQ(r->defIndex, c.tracer) << int(c.team);
        EXPECT_EQ(r->def, item_GetDef(static_cast<int32_t>(c.tracer)));
        EXPECT_EQ(r->team, c.team);
        // A shooter standing on a floor passes that flag on to the round, which is then also
        // marked not to collide.
        const bool onSupport = c.shooterFlags & DCB_ON_FLOOR;
        EXPECT_EQ((r->roundFlags & kRoundNoCollide) != 0, onSupport);
        EXPECT_EQ((r->flags & DCB_ON_FLOOR) != 0, onSupport);
    }
    // No foe tracer: the friendly one; no tracer at all: nothing drawn.
    ammo[0].foeTrcrID = 0;
    EXPECT_EQ(Fire()->defIndex, 2u);
    ammo[0].frndlyTrcrID = 0;
    Round* r = Fire();
    EXPECT_EQ(r->defIndex, 0u);
    EXPECT_EQ(r->def, nullptr);
    // A shooter that is no person keeps its aim.
    shooter->def->kind = ITEMDEF_KIND_VEHICLE;
    shooter->kind.person.lookPitch = 0;
    Fire();
    EXPECT_EQ(shooter->kind.person.lookPitch, 0u);
    // Without a shooter: team 0, no owner.
    LaunchPose pose{};
    Round* lone = &round_GetRounds()[round_Add(&pose, nullptr, 0, nullptr, 0, 0, 0)];
    EXPECT_EQ(lone->team, 0);
    EXPECT_EQ(dcb_Resolve(lone->owner), nullptr);
}

TEST_F(RoundTest, TracerRegistersFromSpeedAndViewDistance) {
    const int32_t scale = ctrlreg_FindIndex("TRACER_SCALE");
    const int32_t width = ctrlreg_FindIndex("TRACER_WIDTH");
    ASSERT_NE(scale, 0);
    ASSERT_NE(width, 0);
    const struct {
        int32_t speed, distance;
        int32_t scale, width;
    } cases[] = {
        {2114, 0xA0000, 0, 0},
        {1353000, 0xA0000 + 1280, 65433, 1},
        {1353001, 0x5000000, 65535, 65535},
        {-1353001, 0x4FFFFFF, 65535, 65023},
        {0, 0xA0000 + 1279, 0, 0},
    };
    camera_Position = FixVec{5 * kUnit, -kUnit, 2 * kUnit};
    for (const auto& c : cases) {
        DCB tracer{};
        tracer.velocity = FixVec{0, 0, c.speed};
        // The tracer is offset along x alone, so its distance from the camera is exactly the
        // table's number.
        tracer.pos = FixVec{camera_Position.x - c.distance, camera_Position.y, camera_Position.z};
        round_SetTracerRegisters(&tracer);
        EXPECT_EQ(ctrlreg_Values[scale], c.scale) << c.speed;
        EXPECT_EQ(ctrlreg_Values[width], c.width) << c.distance;
    }
}

TEST_F(RoundTest, TheSinglePlayerFirePathMakesTheRoundAtOnce) {
    WeaponType& type = wpn_Types[5];
    std::strcpy(type.name, "M16");
    type.round_type = 1;
    type.statid = 11;
    round_Pool.forcedId = 0x77;  // a relayed shot's id never sticks to a local one
    LaunchPose pose{};
    // The fourth argument tells how to read the fifth: 2 means a weapon type, 1 an ammunition
    // index. Type 5 leads to ammunition 1 through round_type and gives its statid as the tag;
    // scale 128 halves the speed.
    client_SendFiredRound(&pose, shooter, 0, 2, 5, 128);
    Round* r = &round_GetRounds()[1];
    ASSERT_EQ(round_Pool.active[1], 1);
    EXPECT_EQ(r->ammoIndex, 1);
    EXPECT_EQ(r->velocity.x, 475664);
    EXPECT_EQ(r->tag, 11);
    // Counter 1 for client 0: the forced 0x77 set above was not used.
    EXPECT_EQ(r->roundId, 1u);
    client_SendFiredRound(&pose, shooter, 0, 1, 2, 99);  // an ammunition: full speed, no tag
    r = &round_GetRounds()[2];
    EXPECT_EQ(r->ammoIndex, 2);
    EXPECT_EQ(r->velocity.x, kSpeed900);
    EXPECT_EQ(r->tag, 0);
    client_SendFiredRound(&pose, shooter, 0, 2, 6, 0);  // no such weapon type
    // A selector of 3 makes no round, so the live count below stays at the two good shots.
    client_SendFiredRound(&pose, shooter, 0, 3, 1, 0);
    EXPECT_EQ(LiveRounds(), 2);
}

}  // namespace
