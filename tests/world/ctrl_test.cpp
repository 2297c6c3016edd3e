// The motion controllers: following a support, riding it until it dies,
// and the parachute.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fakes/combat_fake.h"
#include "fakes/fake_log.h"
#include "fakes/render_fake.h"
#include "runtime/game/state_runner.h"
#include "session/session.h"
#include "sound/sndtrig.h"
#include "world/obj_motion.h"
#include "world_fake_fixture.h"

namespace {

// One world unit in 16.16 fixed point, the scale of the positions, velocities and drops below.
constexpr int32_t kUnit = 0x10000;
// The first item slot comes right after the people. The support takes it and the rider the one
// after.
constexpr int32_t kItem0 = kDcbPeople;

// Fixture of a support and a rider tied to it by a reference. The reference names the object and
// not just its slot, which the stale and freed cases rely on.
class Ctrl : public WorldFolderTest {
protected:
    void SetUp() override {
        WorldFolderTest::SetUp();
        math_InitSineTable();
        support = Place(kItem0, &itemdef_Table[kDefCarrier], 1);
        rider = Place(kItem0 + 1, &itemdef_Table[kDefCrate], 2);
        dcb_ItemCount = 2;
        rider->support = dcb_MakeRef(support);
    }
    // The support's pose at the start of its step, and now.
    void Move(FixPose from, FixPose to) {
        // The follower's move is the difference between prevPose and the present pose. Writing
        // both by hand stands in for a step in which the support moved.
        support->prevPose = from;
        support->pos = to.pos;
        support->yaw = to.yaw;
        support->pitch = to.pitch;
        support->roll = to.roll;
    }
    DCB* support = nullptr;
    DCB* rider = nullptr;
};

TEST_F(Ctrl, AFollowerIsCarriedByTheSupportsMoveAndTurn) {
    // A follower's offset from the support is turned with it and its yaw changes by the same
    // amount. The odd -1 is one fixed-point step, 1/65536, from rounding. Turning back from a
    // quarter gives 0x1000 - 0x40000000, which wraps to 0xC0001000. In the far row 200 units times
    // 256 is 3355443200, above the signed 32-bit top, so an intermediate held in that type would
    // spoil the result.
    const struct {
        const char* name;
        FixVec at;
        FixPose from, to;
        FixVec pos;
        BinAngle yaw;
    } cases[] = {
        {"moves only", {kUnit, 0, 0}, {{0, 0, 0}, 0, 0, 0}, {{3 * kUnit, -2 * kUnit, kUnit}, 0, 0, 0},
         {4 * kUnit, -2 * kUnit, kUnit}, 0x1000},
        {"turns a quarter", {kUnit, 0, 0}, {{0, 0, 0}, 0, 0, 0}, {{0, 0, 0}, 0x40000000, 0, 0}, {-1, kUnit, 0},
         0x40001000},
        // An offset of 200 units taken 256 times finer still fits.
        {"turns far out", {200 * kUnit, 0, 0}, {{0, 0, 0}, 0, 0, 0}, {{0, 0, 0}, 0x40000000, 0, 0},
         {-1, 200 * kUnit, 0}, 0x40001000},
        {"turns back from a quarter", {0, 5 * kUnit, 0}, {{0, 0, 0}, 0x40000000, 0, 0}, {{0, 0, 0}, 0, 0, 0},
         {5 * kUnit, -1, 0}, 0xC0001000},
        {"stands still", {kUnit, 0, 0}, {{kUnit, 0, 0}, 7, 0, 0}, {{kUnit, 0, 0}, 7, 0, 0}, {kUnit, 0, 0}, 0x1000},
    };
    for (const auto& c : cases) {
        Move(c.from, c.to);
        rider->pos = c.at;
        rider->yaw = 0x1000;
        rider->flags = DCB_STATIC;
        // A cleared matrix tells the two outcomes apart: a rebuilt one holds the new x in the last
        // column of its first row, an unmoved one still holds 0.
        std::memset(&rider->matrix, 0, sizeof rider->matrix);
        obj_FollowSupport(rider);
        EXPECT_EQ(rider->pos.x, c.pos.x) << c.name;
        EXPECT_EQ(rider->pos.y, c.pos.y) << c.name;
        EXPECT_EQ(rider->pos.z, c.pos.z) << c.name;
        EXPECT_EQ(rider->yaw, c.yaw) << c.name;
        // The follower's own start position is saved before it is carried, so something resting on
        // it in turn can work out its move.
        EXPECT_EQ(rider->prevPose.pos.x, c.at.x) << c.name;
        // A moved follower's matrix is rebuilt; an unmoved one's kept.
        const bool moved = std::string(c.name) != "stands still";
        EXPECT_EQ(rider->matrix.m[0][3], moved ? c.pos.x : 0) << c.name;
        // Being carried must not clear the static flag, or the follower would no longer count as
        // at rest.
        EXPECT_TRUE(rider->flags & DCB_STATIC) << c.name;
    }
}

// The support's pitch and roll changes reach the follower's own angles,
// turned by the difference of the two yaws.
TEST_F(Ctrl, TheSupportsTiltTurnsTheFollower) {
    // The support's pitch change is split by the cosine and sine of the yaw difference. At 0 it is
    // all pitch, at a quarter turn all roll, and at a half turn it is pitch with the sign
    // reversed.
    const struct {
        BinAngle supportYaw, riderYaw;
        BinAngle pitch, roll;
    } cases[] = {
        {0, 0, 0x1000000, 0},           // facing the same way: pitch to pitch
        {0x40000000, 0, 0, 0x1000000},  // a quarter apart: pitch to roll
        {0x80000000, 0, static_cast<BinAngle>(-0x1000000), 0},
    };
    for (const auto& c : cases) {
        // The yaw is the same before and after, so only the pitch changes and the follower's yaw
        // plays no part in the result.
        Move(FixPose{{0, 0, 0}, c.supportYaw, 0, 0}, FixPose{{0, 0, 0}, c.supportYaw, 0x1000000, 0});
        rider->pos = FixVec{0, 0, kUnit};
        rider->yaw = c.riderYaw;
        rider->pitch = rider->roll = 0;
        obj_FollowSupport(rider);
        // Compared as signed numbers, because a small negative angle wraps to a huge unsigned one.
        // The tolerance of 2 covers the rounding of the sine and cosine.
        EXPECT_NEAR(static_cast<int32_t>(rider->pitch), static_cast<int32_t>(c.pitch), 2) << std::hex << c.supportYaw;
        EXPECT_NEAR(static_cast<int32_t>(rider->roll), static_cast<int32_t>(c.roll), 2) << std::hex << c.supportYaw;
    }
}

TEST_F(Ctrl, AStaleSupportMovesNothing) {
    Move(FixPose{{0, 0, 0}, 0, 0, 0}, FixPose{{kUnit, 0, 0}, 0x40000000, 0, 0});
    dcb_FreeSlot(support);
    // The new object takes the slot with another identity and is then given a move of its own. A
    // rider that trusted the slot would be carried by a stranger, so its position must stay
    // exactly as it was.
    Place(kItem0, &itemdef_Table[kDefCarrier], 9);  // another object in its slot
    Move(FixPose{{0, 0, 0}, 0, 0, 0}, FixPose{{kUnit, 0, 0}, 0x40000000, 0, 0});
    rider->pos = FixVec{kUnit, 0, 0};
    obj_FollowSupport(rider);
    EXPECT_EQ(rider->pos.x, kUnit);
    EXPECT_EQ(rider->pos.y, 0);
}

// A rider stays while its support lives, and falls once it is dead or gone;
// a rider that landed on the ground has no support and stays.
TEST_F(Ctrl, ARiderFallsWhenItsSupportIsDeadOrGone) {
    enum Support { kLive, kDead, kFreed, kNone };
    const struct {
        const char* name;
        Support support;
        bool falls;
    } cases[] = {{"live", kLive, false}, {"dead", kDead, true}, {"freed", kFreed, true}, {"none", kNone, false}};
    for (const auto& c : cases) {
        // Places a fresh support for each case, because the case before may have killed or freed
        // it.
        support = Place(kItem0, &itemdef_Table[kDefCarrier], 1);
        Move(FixPose{{0, 0, 0}, 0, 0, 0}, FixPose{{kUnit, 0, 0}, 0, 0, 0});
        // An empty reference means at rest on the ground. That is different from a reference whose
        // object has gone: the first keeps riding, the second falls.
        rider->support = c.support == kNone ? DcbRef{nullptr, 0} : dcb_MakeRef(support);
        if (c.support == kDead) support->flags |= DCB_DEAD;
        if (c.support == kFreed) dcb_FreeSlot(support);
        rider->pos = FixVec{0, 0, 2 * kUnit};
        rider->velocity = FixVec{};
        rider->bounceCount = 0;
        rider->controlUpdate = ctrl_RideSupport;
        rider->controlSecond = sys_Nop;
        rider->flags = DCB_STATIC;
        std::memset(&rider->matrix, 0, sizeof rider->matrix);
        // One step. A dead support still carries the rider by its last move before the fall
        // begins, while a freed one has no pose left to follow.
        ctrl_RideSupport(rider);
        EXPECT_EQ(rider->controlUpdate, c.falls ? obj_FallUpdate : ctrl_RideSupport) << c.name;
        EXPECT_EQ(rider->controlSecond, c.falls ? nullptr : static_cast<CtrlTickFn>(sys_Nop)) << c.name;
        // A fall starts with -0.25 a step in z. The height is not changed in this call: the matrix
        // still shows 2.0, so the drop itself is left to the fall's own update.
        EXPECT_EQ(rider->velocity.z, c.falls ? -16384 : 0) << c.name;
        EXPECT_EQ(rider->bounceCount, c.falls ? 1 : 0) << c.name;
        if (c.falls) {
            EXPECT_EQ(rider->support.object, nullptr) << c.name;
        }
        // Carried by a live or dead support's move, never by a freed one's.
        const int32_t x = c.support == kLive || c.support == kDead ? kUnit : 0;
        EXPECT_EQ(rider->pos.x, x) << c.name;
        // The matrix follows the pose every step.
        EXPECT_EQ(rider->matrix.m[0][3], x) << c.name;
        EXPECT_EQ(rider->matrix.m[2][3], 2 * kUnit) << c.name;
    }
}

TEST_F(Ctrl, AParachuteTiltsAndDropsByItsCountdown) {
    // The tilt is the countdown times 300 * 16384, held at a quarter turn. For 100 that is
    // 491520000 or 0x1D4C0000. For 218 it is 0x3FDE0000, just short of the limit, and 219 would
    // pass it. The drop is 3072 while the tilt is at the limit and 1024 once it is under it.
    const struct {
        int32_t countdown;
        BinAngle pitch;
        int32_t drop;
    } cases[] = {
        {1000, 0x40000000, 3072},
        {219, 0x40000000, 3072},
        {218, 0x3FDE0000, 1024},
        {100, 0x1D4C0000, 1024},
        {0, 0, 1024},
        // The countdown a landed one keeps: still a quarter turn.
        {0x0FFFFFFF, 0x40000000, 3072},
        // Below -436 the tilt's product passes 32 bits.
        {-500, static_cast<BinAngle>(static_cast<uint64_t>(-300LL * 500 * 16384)), 1024},
    };
    for (const auto& c : cases) {
        rider->thinkCountdown = c.countdown;
        rider->pos.z = 10 * kUnit;
        ctrl_UpdateParachute(rider);
        EXPECT_EQ(rider->pitch, c.pitch) << c.countdown;
        EXPECT_EQ(rider->pos.z, 10 * kUnit - c.drop) << c.countdown;
        // The countdown is only read here. Counting it down is not this controller's work, except
        // for the stop tested below.
        EXPECT_EQ(rider->thinkCountdown, c.countdown) << c.countdown;
    }
    // Below -16.0 its class think stops for good.
    const struct {
        int32_t z;
        int32_t countdown;
    } heights[] = {{-16 * kUnit + 1024, 100}, {-16 * kUnit + 1023, 0x0FFFFFFF}};
    for (const auto& h : heights) {
        rider->thinkCountdown = 100;
        rider->pos.z = h.z;
        ctrl_UpdateParachute(rider);
        EXPECT_EQ(rider->thinkCountdown, h.countdown) << h.z;
    }
}

// ---- Effect controllers.

std::vector<std::string> Calls() {
    std::vector<std::string> calls;
    // The count can go past the log's array, so the copy stops at the array's end as well.
    for (int i = 0; i < fake_Log.count && i < kFakeLogSize; ++i) calls.emplace_back(fake_Log.call[i]);
    return calls;
}

class Effects : public Ctrl {
protected:
    void SetUp() override {
        Ctrl::SetUp();
        def = &itemdef_Table[kDefBuilding];
        const float fractions[3] = {0.1f, 0.5f, 0.9f};
        for (int k = 0; k < 3; ++k) {
            def->deathFx[k].inUse = 1;
            std::snprintf(def->deathFx[k].effect, sizeof def->deathFx[k].effect, "fire%d", k);
            std::snprintf(def->deathFx[k].point, sizeof def->deathFx[k].point, "burn%d", k);
            def->deathFx[k].fraction = fractions[k];
        }
        // The fourth effect is not in use. Its fraction of 0 would be passed at once, so if the
        // in-use mark were ignored an extra call would appear in the log.
        def->deathFx[3].fraction = 0.0f;  // not in use
        ruin = Place(kDcbPeople + kDcbItems, def, 5);
        ruin->flags = DCB_HUSK | DCB_DEAD;
        ruin->huskModel = reinterpret_cast<ModelRecord*>(&model);
        // These numbers return in the expected impact calls as 65536, 131072 and 196608.
        ruin->pos = FixVec{kUnit, 2 * kUnit, 3 * kUnit};
        mp_IsHost = 1;
        mp_IsMultiplayer = 0;
        // The kill zones are looked up by name in this table. The logged numbers 1 and 2 are one
        // more than the places 0 and 1.
        combat_Fake.ammoNames[0] = "kz_OrganicBlast";
        combat_Fake.ammoNames[1] = "kz_MItemBlast";
    }
    ItemDef* def = nullptr;
    DCB* ruin = nullptr;
    FakeModel model{};
};

// The destruction's effects start as its progress passes each fraction,
// each once; at its end the two demolition kill zones go once.
TEST_F(Effects, ADestroyedBuildingsStagesRunOnceEach) {
    // Progress has to be greater than a fraction, not equal to it: nothing happens at 0.1 or at
    // 0.5. A jump from 0.5 to 0.95 passes two fractions and starts both effects in one step, in
    // their order.
    const struct {
        float progress;
        std::vector<std::string> calls;
    } steps[] = {
        {0.0f, {}},
        {0.1f, {}},
        {0.2f, {"particle_SpawnAtAttachPoints(burn0,fire0)"}},
        {0.5f, {}},
        {0.95f, {"particle_SpawnAtAttachPoints(burn1,fire1)", "particle_SpawnAtAttachPoints(burn2,fire2)"}},
        {0.99f, {}},
        {1.0f, {"round_AddImpact(1,65536,131072,196608,1456,0)", "round_AddImpact(2,65536,131072,196608,1456,0)"}},
        {1.0f, {}},
    };
    for (const auto& s : steps) {
        render_Fake.destroyProgress = s.progress;
        fake_ResetLog();
        ctrl_UpdatePfx(ruin);
        EXPECT_EQ(Calls(), s.calls) << s.progress;
    }
    // Bits 0 to 2 mark the three effects as started and bit 7 marks the end as done: 0x07 + 0x80 =
    // 0x87. These marks are what keeps the repeated steps empty.
    EXPECT_EQ(ruin->upfxFlags(), 0x87);
}

TEST_F(Effects, WhoRunsTheStages) {
    // Each case begins at progress 1.0, so the effects on the way are not started and only the end
    // stage can act. The order matters for the multiplayer host: the clients are told before the
    // kill zones go in.
    const struct {
        const char* name;
        int32_t host, multiplayer;
        int32_t kind;
        bool husk;
        uint8_t flags;
        std::vector<std::string> calls;
    } cases[] = {
        {"a multiplayer host tells the clients", 1, 1, ITEMDEF_KIND_BUILDING, true, 0,
         {"server_BroadcastObjectEvent(0)", "round_AddImpact(1,65536,131072,196608,1456,0)",
          "round_AddImpact(2,65536,131072,196608,1456,0)"}},
        {"a client queues no kill zones", 0, 1, ITEMDEF_KIND_BUILDING, true, 0, {}},
        {"not a building", 1, 0, ITEMDEF_KIND_OBJECT, true, 0, {}},
        {"no husk: straight to the kill zones", 1, 0, ITEMDEF_KIND_BUILDING, false, 0,
         {"round_AddImpact(1,65536,131072,196608,1456,0)", "round_AddImpact(2,65536,131072,196608,1456,0)"}},
        {"set up with no hit points", 1, 1, ITEMDEF_KIND_BUILDING, true, 255, {}},
    };
    for (const auto& c : cases) {
        mp_IsHost = c.host;
        mp_IsMultiplayer = c.multiplayer;
        def->kind = c.kind;
        ruin->huskModel = c.husk ? reinterpret_cast<ModelRecord*>(&model) : nullptr;
        // Overwrites the marks left by the case before. Without this the end stage would already
        // count as done and later cases would log nothing. With 255 all bits are set from the
        // start, so nothing runs.
        ruin->upfxFlags() = c.flags;
        render_Fake.destroyProgress = 1.0f;
        fake_ResetLog();
        ctrl_UpdatePfx(ruin);
        // The second call on the same state must add nothing, so the expected lists hold one run
        // only.
        ctrl_UpdatePfx(ruin);
        EXPECT_EQ(Calls(), c.calls) << c.name;
    }
    // 255 also stops every stage on the way.
    ruin->upfxFlags() = 255;
    ruin->huskModel = reinterpret_cast<ModelRecord*>(&model);
    render_Fake.destroyProgress = 0.95f;
    fake_ResetLog();
    ctrl_UpdatePfx(ruin);
    EXPECT_EQ(Calls(), std::vector<std::string>{});
}

// Bank entries named by a number, as the emitter calls record them.
const SoundEntry* soundNamed(const char* name) {
    // The entries are static, so a pointer put into the item definition stays valid after the test
    // that asked for it. A name asked for twice gives the same entry.
    static SoundEntry entries[8];
    static int used = 0;
    for (int i = 0; i < used; ++i)
        if (std::strcmp(entries[i].name, name) == 0) return &entries[i];
    SoundEntry* e = &entries[used++ % 8];
    std::snprintf(e->name, sizeof e->name, "%s", name);
    return e;
}

// A standing object: its "ups_pfx" once on "pfx0", its first loop sound on
// each step before a draw.
TEST_F(Effects, AStandingObjectGetsItsEffectOnceAndItsSoundBeforeDraws) {
    std::snprintf(def->upsPfx, sizeof def->upsPfx, "smoke");
    def->soundLoops[0] = soundNamed("44");
    // A second object of the same definition with a model and no husk or dead flag, so the
    // controller takes the path for standing objects.
    DCB* d = Place(kDcbPeople + kDcbItems + 1, def, 6);
    d->model = reinterpret_cast<ModelRecord*>(&model);
    // The first step starts the effect and no sound, because it is not the last before a draw. The
    // second is, and starts the sound but not the effect again. The third finds the effect done
    // and no draw coming, so it does nothing.
    const struct {
        int32_t lastStep;
        std::vector<std::string> calls;
    } steps[] = {
        {0, {"particle_SpawnAtAttachPoints(pfx0,smoke)"}},
        {1, {"sound_StartEmitter(44,1,30,65536,-1,-)"}},
        {0, {}},
    };
    for (const auto& s : steps) {
        state_LastStepOfPass = s.lastStep;
        fake_ResetLog();
        ctrl_UpdatePfx(d);
        EXPECT_EQ(Calls(), s.calls) << s.lastStep;
    }
    // This is a global that the fixture does not put back, so the test clears it itself.
    state_LastStepOfPass = 0;
}

TEST_F(Effects, ASoundSourceKeepsEachOfItsLoopsRunning) {
    // Three loops with gaps between them: an empty place is skipped and does not end the search.
    // The place goes into the call as its second number, so 0, 2 and 6 return in the log.
    def->soundLoops[0] = soundNamed("10");
    def->soundLoops[2] = soundNamed("12");
    def->soundLoops[6] = soundNamed("16");
    // Clears the husk and dead flags that SetUp gave the building, so it stands as an ordinary
    // sound source.
    ruin->flags = 0;
    // Both passes expect the same calls: the controller asks for each loop again on each step and
    // keeps no mark of having started it, unlike the effects above.
    for (int pass = 0; pass < 2; ++pass) {
        fake_ResetLog();
        ctrl_UpdateEnvSound(ruin);
        EXPECT_EQ(Calls(), (std::vector<std::string>{"sound_StartEmitter(10,0,372,65536,-1,-)",
                                                     "sound_StartEmitter(12,2,124,65536,-1,-)",
                                                     "sound_StartEmitter(16,6,124,65536,-1,-)"}));
    }
}

}  // namespace
