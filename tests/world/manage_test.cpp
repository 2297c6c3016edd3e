// Object management: the death animations, the points, carrying and the
// flag games' touch rules, the destroy, the person-state reset, the disk
// functions and the sight test of a pose.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "fakes/combat_fake.h"
#include "fakes/fake_log.h"
#include "gfx/model_file.h"
#include "mk3di/model_write.h"
#include "runtime/errlog.h"
#include "hud/hud.h"
#include "mission/mission.h"
#include "session/session.h"
#include "world/bms.h"
#include "world/dcb_manage.h"
#include "world/obj_motion.h"
#include "world/objclass.h"
#include "world/world_local.h"
#include "anim_fixture.h"
#include "fake_calls.h"
#include "world_fake_fixture.h"

namespace {

// Drives the object manager through records placed straight into the people, items and decorations
// arrays, then checks return codes, record fields and the log of calls kept by the fakes. Manage
// sets up the world and places the records; Spawn adds a template soldier outside the arrays, and
// ItemTypes writes real model files for the type loading. Globals such as mp_IsHost,
// mission_EndState, player_LocalObject and combat_Fake steer the branches, so a test that changes
// one may have to put it back at its end. The usual order is to place records, clear the log with
// fake_ResetLog, make the call and compare fake_Calls.
constexpr int32_t kUnit = 0x10000;
constexpr int32_t kItem0 = kDcbPeople;

// Tests start as a single-player host, so the refusals for network clients stay off until a test
// asks for them. Slots run through the arrays in one row, people first and items from kItem0,
// which is why Item(0) shows up in the logged calls as 256 and Item(1) as 257.
class Manage : public WorldFolderTest {
protected:
    void SetUp() override {
        WorldFolderTest::SetUp();
        // The table has to be filled before a test turns a direction or a pose, as the drop, the
        // aim point of a model and the view cone do.
        math_InitSineTable();
        mp_IsHost = 1;
        mp_IsMultiplayer = 0;
    }
    DCB* Person(int32_t slot, int32_t def = kDefSoldier) {
        DCB* d = Place(slot, &itemdef_Table[def], 100 + static_cast<uint32_t>(slot));
        // The count is one past the highest slot used, not the number of live records: Person(3)
        // alone makes it at least 4, with the empty slots below it still inside the range.
        if (dcb_PeopleCount <= slot) dcb_PeopleCount = slot + 1;
        return d;
    }
    DCB* Item(int32_t n, int32_t def = kDefCrate) {
        // Items get ids from 500 and people ids from 100 to 355, so the two arrays share none.
        // Placing the same slot twice gives the same id again, which the test of the freed object
        // relies on.
        DCB* d = Place(kItem0 + n, &itemdef_Table[def], 500 + static_cast<uint32_t>(n));
        if (dcb_ItemCount <= n) dcb_ItemCount = n + 1;
        return d;
    }
    // A definition of the flag games' item id in slot 20 + n.
    ItemDef* FlagDef(int32_t n, uint32_t itemId) { return Define(20 + n, itemId); }
};

// Bone and direction matter for kinds 1 and 2. The rows with bone 9 and direction 1 vary the kind
// alone: 3, 4 and 5 give 242, 243 and 244, while 0 and 6, on either side of the known kinds, fall
// back to 178. The bone may also be negative, as in the row with -5.
TEST_F(Manage, DeathAnimationsByBoneDirectionAndKind) {
    const struct {
        int32_t bone, direction, kind, id;
    } cases[] = {
        {40, 3, 1, 181}, {18, 3, 1, 237}, {13, 7, 1, 186}, {13, 2, 1, 188}, {0, 1, 1, 179},
        {-5, 2, 1, 180}, {5, 3, 2, 241},  {31, 0, 2, 238}, {9, 1, 3, 242},  {9, 1, 4, 243},
        {9, 1, 5, 244},  {9, 1, 0, 178},  {9, 1, 6, 178},  {17, 0, 1, 230}, {16, 1, 1, 207},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dcb_DeathAnimation(nullptr, c.bone, c.direction, c.kind), c.id)
            << c.bone << " " << c.direction << " " << c.kind;
}

// The return value names the way the point was found, so each call checks the branch as well as
// the coordinates. The aim point gives 4 for a person, 3 for an object without a model and 2 with
// one; the look point gives 1, 3 and 2 for the same cases.
TEST_F(Manage, PointsAndTheDrawModel) {
    DCB* soldier = Person(0);
    // The numbers are chosen so that each axis shows its own share of the eye offset: x is 1 + 4/4
    // = 2, y is 2 + 8/4 = 4, but z is 3 + 2/2 = 4, a half instead of a quarter.
    soldier->pos = {kUnit, 2 * kUnit, 3 * kUnit};
    soldier->eyeOffset = {4 * kUnit, 8 * kUnit, 2 * kUnit};
    FixVec p;
    EXPECT_EQ(dcb_GetAimPoint(&p, soldier), 4);
    EXPECT_EQ(p.x, 2 * kUnit);
    EXPECT_EQ(p.y, 4 * kUnit);
    EXPECT_EQ(p.z, 4 * kUnit);
    EXPECT_EQ(dcb_GetLookPoint(&p, soldier), 1);

    DCB* crate = Item(0);
    crate->pos = {kUnit, 0, 0};
    EXPECT_EQ(dcb_GetAimPoint(&p, crate), 3);
    EXPECT_EQ(p.x, kUnit);
    EXPECT_EQ(dcb_GetLookPoint(&p, crate), 3);
    EXPECT_EQ(dcb_GetCentrePoint(&p, crate), 2);

    // With a model: the box centre through the pose (a quarter turn), the
    // look point 0.75 above.
    FakeModel model{{-kUnit, -kUnit, -kUnit}, {kUnit, kUnit, kUnit}, kUnit, {}};
    fake_UseModel(crate, &model);
    // The centre lies one unit along the object's own x axis. A quarter turn carries it onto the
    // world's y axis, and adding the position (1, 0, 0) gives (1, 1, 0). The comparison allows 2
    // in 65536 for the rounding of the fixed-point turn.
    crate->boxCentre = {kUnit, 0, 0};
    crate->yaw = 0x40000000;
    EXPECT_EQ(dcb_GetAimPoint(&p, crate), 2);
    EXPECT_NEAR(p.x, kUnit, 2);
    EXPECT_NEAR(p.y, kUnit, 2);
    EXPECT_EQ(dcb_GetCentrePoint(&p, crate), 1);
    EXPECT_NEAR(p.y, kUnit, 2);
    EXPECT_EQ(dcb_GetLookPoint(&p, crate), 2);
    EXPECT_EQ(p.z, 0xC000);

    // An address that differs from the real model and is only compared. The husk flag alone does
    // not change the drawn model; the flag and a husk model are both needed.
    ModelRecord* husk = reinterpret_cast<ModelRecord*>(&model + 1);
    EXPECT_EQ(dcb_GetDrawModel(crate), crate->model);
    crate->flags |= DCB_HUSK;
    EXPECT_EQ(dcb_GetDrawModel(crate), crate->model);
    crate->huskModel = husk;
    EXPECT_EQ(dcb_GetDrawModel(crate), husk);
    EXPECT_EQ(dcb_GetDrawModel(nullptr), nullptr);
}

// A mode word of -1 triples the defined points and 0 leaves them. The result must be held inside
// 16 bits: 3 * 20000 = 60000 becomes 32767, and -60000 becomes -32768, where a plain cast would
// wrap and change the sign.
TEST_F(Manage, HitPointsFromTheDefinitionTripledInTheEasiestModeAndSaturated) {
    const struct {
        int16_t defined;
        int32_t modeWord;
        int16_t plain, mode;
    } cases[] = {{100, 0, 100, 100}, {100, -1, 100, 300}, {20000, -1, 20000, 32767}, {-20000, -1, -20000, -32768}};
    DCB* d = Item(0);
    for (const auto& c : cases) {
        itemdef_Table[kDefCrate].hitPoints = c.defined;
        mission_Rules.gameModeWord = c.modeWord;
        // dcb_ResetHitPoints ignores the mode, so the plain value is checked first on the same
        // record, and dcb_ResetHitPointsMode then has to replace it.
        dcb_ResetHitPoints(d);
        EXPECT_EQ(d->hitPoints, c.plain);
        dcb_ResetHitPointsMode(d);
        EXPECT_EQ(d->hitPoints, c.mode) << c.defined << " " << c.modeWord;
    }
    // Without a definition the points become 0; the value left by the last row must not stay.
    d->def = nullptr;
    dcb_ResetHitPointsMode(d);
    EXPECT_EQ(d->hitPoints, 0);
}

TEST_F(Manage, ADropThrowsTheObjectAheadOfTheCarrier) {
    DCB* soldier = Person(0);
    DCB* gun = Item(0);
    EXPECT_EQ(dcb_DropCarried(soldier), 0);
    // Attaching links both records, the carrier's carried and the object's carrier, and sets
    // DCB_CARRIED on the object. The drop has to undo all three, which the checks below follow one
    // by one.
    dcb_AttachCarried(soldier, gun);
    EXPECT_EQ(dcb_Carried(soldier), gun);
    EXPECT_EQ(dcb_Carrier(gun), soldier);
    EXPECT_TRUE(gun->flags & DCB_CARRIED);
    soldier->flags |= DCB_ON_FLOOR;
    soldier->floorContacts[0] = 7;

    EXPECT_EQ(dcb_DropCarried(soldier), 1);
    EXPECT_EQ(dcb_Carried(soldier), nullptr);
    EXPECT_EQ(dcb_Carrier(gun), nullptr);
    EXPECT_EQ(gun->flags & DCB_CARRIED, 0u);
    // The object lands half a unit ahead (0x8000) and a quarter of a unit up (0x4000), with a
    // speed of 1024, which is 1/64 unit, along the view. Its yaw is the carrier's plus a quarter
    // turn.
    EXPECT_EQ(gun->pos.x, 0x8000);
    EXPECT_EQ(gun->pos.y, 0);
    EXPECT_EQ(gun->pos.z, 0x4000);
    EXPECT_EQ(gun->yaw, 0x40000000u);
    EXPECT_EQ(gun->velocity.x, 1024);
    EXPECT_EQ(gun->velocity.y, 0);
    EXPECT_EQ(gun->velocity.z, 0);
    EXPECT_EQ(gun->bounceCount, 16);
    // From here obj_FallUpdate moves the object; the second control function has to be empty so
    // that nothing set earlier still runs beside it.
    EXPECT_EQ(gun->controlUpdate, obj_FallUpdate);
    EXPECT_EQ(gun->controlSecond, nullptr);
    EXPECT_EQ(dcb_DropCarried(soldier), 0);

    // Facing a quarter turn the other way, pitched straight up.
    soldier->yaw = 0xC0000000u;
    // Yaw 0xC0000000 points along -y, so the object is put at y = -0x8000 although the view goes
    // straight up: the place follows the yaw alone, the velocity follows the pitch too. The
    // object's yaw, 0xC0000000 + 0x40000000, wraps around 32 bits to 0.
    soldier->pitch = 0x40000000u;
    soldier->flags &= ~DCB_ON_FLOOR;
    dcb_AttachCarried(soldier, gun);
    EXPECT_EQ(dcb_DropCarried(soldier), 1);
    EXPECT_EQ(gun->yaw, 0u);
    EXPECT_NEAR(gun->pos.y, -0x8000, 1);
    EXPECT_EQ(gun->velocity.x, 0);
    EXPECT_EQ(gun->velocity.z, 1024);
}

TEST_F(Manage, ACarriedObjectFreedMeanwhileIsNothingToDrop) {
    DCB* soldier = Person(0);
    DCB* gun = Item(0);
    dcb_AttachCarried(soldier, gun);
    dcb_FreeSlot(gun);
    // The new item has the address and the id of the old one, so neither can tell that the
    // soldier's link is stale. The link has to fail because the slot was freed in between;
    // otherwise the soldier would drop an object it never took.
    Item(0);  // the slot taken by another object
    EXPECT_EQ(dcb_Carried(soldier), nullptr);
    EXPECT_EQ(dcb_DropCarried(soldier), 0);
    // Without a definition nothing is taken.
    DCB* bare = Item(1);
    bare->def = nullptr;
    dcb_AttachCarried(soldier, bare);
    EXPECT_EQ(dcb_Carried(soldier), nullptr);
}

TEST_F(Manage, TakingIsRefusedOnClientsAndWhenSomeoneCarriesIt) {
    DCB* a = Person(0);
    DCB* b = Person(1);
    DCB* gun = Item(0);
    // A client has to leave the taking to the host, so the same call that does nothing here
    // succeeds once mp_IsHost is 1. The second soldier is then refused, and the refusal must leave
    // the first one's link intact.
    mp_IsMultiplayer = 1;
    mp_IsHost = 0;
    dcb_TakeIfFree(a, gun);
    EXPECT_EQ(dcb_Carried(a), nullptr);
    mp_IsHost = 1;
    dcb_TakeIfFree(a, gun);
    EXPECT_EQ(dcb_Carried(a), gun);
    dcb_TakeIfFree(b, gun);
    EXPECT_EQ(dcb_Carried(b), nullptr);
    EXPECT_EQ(dcb_Carrier(gun), a);
}

// Each row is one touch. A person's own flag away from home is returned, another team's flag or
// the neutral one is taken if the person carries nothing, and a base scores what is carried unless
// it is the team's own flag. The person must be alive, a human player, on the host, and have one
// of the bits 0x80000 or 0x100000 set; 0x40000 is not enough. Team 3 scores at base 1 in game type
// 9.
TEST_F(Manage, FlagRulesByTeamItemCarriedHomeGameTypeAndHost) {
    // The values index carriedIds in the loop below, so the two lists must keep the same order.
    enum Carry { kNone, kFlag1, kFlag2, kBall, kBare };
    const struct {
        const char* what;
        int32_t team;
        uint32_t item;
        Carry carrying;
        int32_t away;  // the touched flag is away from home
        int32_t gameType, host;
        uint32_t commandBits, flags;
        const char* call;  // the first session call, "" none
        int32_t takes;     // the person carries the touched object afterwards
    } cases[] = {
        {"own flag at home", 1, kItemFlagTeam1, kNone, 0, 0, 1, 0x80000, DCB_PLAYER, "", 0},
        {"own flag away", 1, kItemFlagTeam1, kNone, 1, 0, 1, 0x80000, DCB_PLAYER,
         "mp_AnnounceFlagReturn(0,257,327680,0,0)", 0},
        {"team 2 own flag away", 2, kItemFlagTeam2, kNone, 1, 0, 1, 0x100000, DCB_PLAYER,
         "mp_AnnounceFlagReturn(0,257,327680,0,0)", 0},
        {"other flag", 2, kItemFlagTeam1, kNone, 0, 0, 1, 0x80000, DCB_PLAYER, "server_SendCannedObjectNotice(257,0)",
         1},
        {"ball", 1, kItemFlagNeutral, kNone, 0, 0, 1, 0x80000, DCB_PLAYER, "server_SendCannedObjectNotice(257,0)", 1},
        {"other flag carrying", 2, kItemFlagTeam1, kBall, 0, 0, 1, 0x80000, DCB_PLAYER, "", 0},
        {"on a client", 2, kItemFlagTeam1, kNone, 0, 0, 0, 0x80000, DCB_PLAYER, "", 0},
        {"no use bits", 2, kItemFlagTeam1, kNone, 0, 0, 1, 0x40000, DCB_PLAYER, "", 0},
        {"dead", 2, kItemFlagTeam1, kNone, 0, 0, 1, 0x80000, DCB_PLAYER | DCB_DEAD, "", 0},
        {"not a human player", 2, kItemFlagTeam1, kNone, 0, 0, 1, 0x80000, 0, "", 0},
        {"base 1 with flag 2", 1, kItemBaseTeam1, kFlag2, 0, 0, 1, 0x80000, DCB_PLAYER, "mp_ScoreFlagCapture(0,258)",
         0},
        {"base 1 with the ball", 1, kItemBaseTeam1, kBall, 0, 0, 1, 0x80000, DCB_PLAYER,
         "mp_ScoreFlagCapture(0,258)", 0},
        {"base 1 with flag 1", 1, kItemBaseTeam1, kFlag1, 0, 0, 1, 0x80000, DCB_PLAYER, "", 0},
        {"base 1 team 2", 2, kItemBaseTeam1, kFlag1, 0, 0, 1, 0x80000, DCB_PLAYER, "", 0},
        {"base 1 team 3 type 9", 3, kItemBaseTeam1, kBall, 0, 9, 1, 0x80000, DCB_PLAYER,
         "mp_ScoreFlagCapture(0,258)", 0},
        {"base 2 with flag 1", 2, kItemBaseTeam2, kFlag1, 0, 0, 1, 0x80000, DCB_PLAYER, "mp_ScoreFlagCapture(0,258)",
         0},
        {"base 4 with the ball", 4, kItemBaseTeam4, kBall, 0, 0, 1, 0x80000, DCB_PLAYER,
         "mp_ScoreFlagCapture(0,258)", 0},
        {"base 4 team 3", 3, kItemBaseTeam4, kBall, 0, 0, 1, 0x80000, DCB_PLAYER, "", 0},
        {"base 3 with the ball", 3, kItemBaseTeam3, kBall, 0, 0, 1, 0x80000, DCB_PLAYER,
         "mp_ScoreFlagCapture(0,258)", 0},
        {"other item", 1, 4200, kNone, 0, 0, 1, 0x80000, DCB_PLAYER, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts from empty arrays, so a flag taken or a link made by the row before
        // cannot decide this one.
        dcb_ClearRecords(dcb_People, kDcbTotal);
        DCB* person = Person(0);
        person->team = static_cast<int8_t>(c.team);
        person->flags = c.flags;
        person->commandBits = c.commandBits;
        mp_IsHost = c.host;
        mp_IsMultiplayer = 1;
        mp_GameType = c.gameType;
        DCB* touched = Place(kItem0 + 1, FlagDef(0, c.item), 1);
        dcb_ItemCount = 3;
        PersonExt ext{};
        touched->person = &ext;
        // Home is the stored position. The touched object always lies at x = 5, so a stored x of 5
        // means at home and 0 means away. The 327680 in the return announcement is 5 * 65536: the
        // place where the flag was found, not its home.
        ext.storedPos = {c.away ? 0 : 5 * kUnit, 0, 0};
        touched->pos = {5 * kUnit, 0, 0};
        const uint32_t carriedIds[] = {0, kItemFlagTeam1, kItemFlagTeam2, kItemFlagNeutral, 4200};
        if (c.carrying != kNone) {
            // The held object sits at index 258 and the touched one at 257. A capture is logged
            // with 258, which shows that the carried flag is reported and not the base.
            DCB* held = Place(kItem0 + 2, FlagDef(1, carriedIds[c.carrying]), 2);
            person->carried = dcb_MakeRef(held);
        }
        fake_ResetLog();
        obj_FlagContact(person, touched);
        std::string first;
        // Other fakes log into the same list, so only the first call of the session or of the
        // server's sending counts. An empty string in the row demands that there was none.
        for (const std::string& call : fake_Calls())
            if (call.rfind("mp_", 0) == 0 || call.rfind("server_Send", 0) == 0) {
                first = call;
                break;
            }
        EXPECT_EQ(first, c.call);
        EXPECT_EQ(dcb_Carried(person) == touched, c.takes != 0);
        // The extension is a local of this loop pass, so the record must let go of it before it
        // ends.
        touched->person = nullptr;
    }
    // A base lets go of a link to an object without definition.
    dcb_ClearRecords(dcb_People, kDcbTotal);
    DCB* person = Person(0);
    person->flags = DCB_PLAYER;
    person->commandBits = 0x80000;
    person->team = 1;
    DCB* base = Place(kItem0, FlagDef(0, kItemBaseTeam1), 1);
    DCB* bare = Place(kItem0 + 1, FlagDef(1, 4200), 2);
    dcb_ItemCount = 2;
    // The link is made while the object still has its definition, and the definition is removed
    // afterwards. The field itself is checked, because the link has to be cleared and not merely
    // fail to resolve.
    person->carried = dcb_MakeRef(bare);
    bare->def = nullptr;
    obj_FlagContact(person, base);
    EXPECT_EQ(person->carried.object, nullptr);
    // The next SetUp of Manage writes mp_IsMultiplayer itself but not the game type, so the game
    // type is put back here.
    mp_IsMultiplayer = 0;
    mp_GameType = 0;
}

TEST_F(Manage, ATakeableObjectIsTakenByAHumanPlayerCarryingNothing) {
    DCB* person = Person(0);
    person->flags = DCB_PLAYER;
    person->commandBits = 0x80000;
    // Item id 4200 did nothing in the table of the flag rules; the ITEMDEF_TAKEABLE flag is what
    // makes the difference. The item needs no extension or home position for this.
    DCB* box = Place(kItem0, Define(20, 4200, ITEMDEF_TAKEABLE), 1);
    dcb_ItemCount = 1;
    obj_FlagContact(person, box);
    EXPECT_EQ(dcb_Carried(person), box);
}

// Destroying a soldier also destroys the mounted weapons that share its event id. What it carries
// is dropped first and survives.
TEST_F(Manage, DestroyInOrderWithItsMountedWeaponsAndTheGenerationRaised) {
    DCB* soldier = Person(0);
    soldier->flags = DCB_PLAYER;
    PersonExt* ext = dcb_AttachPersonExt(soldier);
    ASSERT_NE(ext, nullptr);
    DCB* rifle = Item(0);
    dcb_AttachCarried(soldier, rifle);
    soldier->eventId = 9;
    DCB* gunA = Item(1, kDefGun);
    DCB* gunB = Item(2, kDefGun);
    DCB* other = Item(3, kDefGun);
    DCB* crate = Item(4);
    // Each of the two other candidates fails one condition: the third gun has another event id,
    // and the crate has the event id but is not a gun. Both must still have a definition index at
    // the end.
    gunA->eventId = gunB->eventId = 9;
    other->eventId = 8;
    crate->eventId = 9;
    hud_KeptObject = soldier;
    // The vehicle lives outside the arrays and is linked from both sides; the destroy must clear
    // its carrier, or the seat would stay taken by a slot that is free again.
    DCB vehicle{};
    vehicle.carrier = dcb_MakeRef(soldier);
    soldier->vehicle = &vehicle;
    // The reference and the record number are taken while the soldier still exists. Afterwards the
    // reference must resolve to nothing, and the number must be found in freedIndex.
    const DcbRef ref = dcb_MakeRef(soldier);
    const uint32_t number = dcb_GetRecordNumber(soldier);

    fake_ResetLog();
    dcb_Destroy(soldier);
    // The order shows the nesting: the guns 257 and 258 go through their whole destroy between the
    // soldier's ai_ReleaseController and its own sound_RemoveObjectEmitters, which is the last
    // entry. The guns have no client_ClearReceiveFlags, and the rifle at 256 does not appear at
    // all.
    const std::vector<std::string> want = {
        "scar_RemoveObject(0)",     "shadow_RemoveCaster(0)",     "ai_ForgetObject(0)",
        "client_ClearReceiveFlags(0)", "ai_ReleaseController(0)", "scar_RemoveObject(257)",
        "shadow_RemoveCaster(257)", "ai_ForgetObject(257)",       "ai_ReleaseController(257)",
        "sound_RemoveObjectEmitters", "scar_RemoveObject(258)",   "shadow_RemoveCaster(258)",
        "ai_ForgetObject(258)",     "ai_ReleaseController(258)",  "sound_RemoveObjectEmitters",
        "sound_RemoveObjectEmitters",
    };
    EXPECT_EQ(fake_Calls(), want);
    EXPECT_EQ(soldier->defIndex, 0u);
    EXPECT_EQ(soldier->playerIndex, -1);
    EXPECT_EQ(soldier->freedIndex, number);
    EXPECT_EQ(dcb_Resolve(ref), nullptr);
    EXPECT_EQ(ext->owner, nullptr);
    EXPECT_EQ(hud_KeptObject, nullptr);
    EXPECT_EQ(vehicle.carrier.object, nullptr);
    // The rifle was dropped, the mounted weapons of its event went with it.
    EXPECT_EQ(dcb_Carrier(rifle), nullptr);
    EXPECT_NE(rifle->defIndex, 0u);
    EXPECT_EQ(gunA->defIndex, 0u);
    EXPECT_EQ(gunB->defIndex, 0u);
    EXPECT_NE(other->defIndex, 0u);
    EXPECT_NE(crate->defIndex, 0u);
    // An empty slot or none is left alone.
    fake_ResetLog();
    dcb_Destroy(soldier);
    dcb_Destroy(nullptr);
    EXPECT_EQ(fake_Log.count, 0);
}

// The face's slot is freed by its handle before anything else goes.
TEST_F(Manage, DestroyFreesTheObjectsFaceFirst) {
    DCB* soldier = Person(0);
    // The log prints the handle in decimal: 0x8003 is 32768 + 3 = 32771. The field must be 0
    // afterwards, so that the same handle is not freed again with the next object in this slot.
    soldier->face = 0x8003;
    fake_ResetLog();
    dcb_Destroy(soldier);
    const std::vector<std::string> calls = fake_Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "face_Free(32771)");
    EXPECT_EQ(soldier->face, 0);
}

TEST_F(Manage, DestroyLeavesTheSeatAloneOnceTheMissionEndedOrASaveLoads) {
    // Of the four combinations only end state 0 with no load pending clears the vehicle's carrier.
    // Either condition alone is enough to leave the seat as it is.
    for (int32_t endState : {0, 4}) {
        for (int32_t pending : {0, 1}) {
            DCB* soldier = Person(0);
            DCB vehicle{};
            vehicle.carrier = dcb_MakeRef(soldier);
            soldier->vehicle = &vehicle;
            mission_EndState = endState;
            save_LoadPending = pending;
            dcb_Destroy(soldier);
            EXPECT_EQ(vehicle.carrier.object == nullptr, endState != 4 && pending == 0) << endState << pending;
        }
    }
    // Left set, these would make a later destroy in the same run keep its seat links.
    mission_EndState = save_LoadPending = 0;
}

// b aims at a, and c aims at b. Resetting a must reach into the extension of b, which points at
// it, and must not touch that of c, whose target was not reset.
TEST_F(Manage, ResetPersonStateForgetsItAsATarget) {
    DCB* a = Person(0);
    DCB* b = Person(1);
    DCB* c = Person(2);
    PersonExt* eb = dcb_AttachPersonExt(b);
    PersonExt* ec = dcb_AttachPersonExt(c);
    ASSERT_TRUE(eb && ec);
    eb->target = dcb_MakeRef(a);
    // Two flags are set on b so that the reset is seen to clear PEXT_SPOTTED_DEAD alone.
    // PEXT_HOLDING does not belong to the target and stays.
    eb->aiFlags = PEXT_SPOTTED_DEAD | PEXT_HOLDING;
    ec->target = dcb_MakeRef(b);
    ec->aiFlags = PEXT_SPOTTED_DEAD;
    a->animRequest = 5;
    a->animState2 = 6;
    a->reviving = 1;
    dcb_ResetPersonState(a, 3);
    EXPECT_EQ(a->animState, 3);
    EXPECT_EQ(a->animRequest, 0);
    EXPECT_EQ(a->animState2, 0);
    EXPECT_EQ(a->reviving, 0u);
    EXPECT_EQ(dcb_Resolve(eb->target), nullptr);
    EXPECT_EQ(eb->aiFlags, PEXT_HOLDING);
    EXPECT_EQ(dcb_Resolve(ec->target), b);
    EXPECT_EQ(ec->aiFlags, PEXT_SPOTTED_DEAD);
}

TEST_F(Manage, StoredPositionMovesBackOnlyWhenAway) {
    DCB* flag = Item(0);
    PersonExt ext{};
    flag->person = &ext;
    ext.storedPos = {kUnit, 0, 0};
    ext.storedYaw = 0x100;
    flag->pos = {kUnit, 0, 0};
    flag->yaw = 0x100;
    mp_IsMultiplayer = 1;
    // The log is cleared before the call that has nothing to do. The list compared below holds
    // exactly two moves, so the first call must not have searched or sent anything.
    fake_ResetLog();
    EXPECT_EQ(dcb_ApplyStoredPosition(flag), 0);
    // A different yaw alone counts as away, even with the position already right.
    flag->yaw = 0;
    EXPECT_EQ(dcb_ApplyStoredPosition(flag), 1);
    EXPECT_EQ(flag->yaw, 0x100u);
    flag->pos = {0, 3 * kUnit, 0};
    EXPECT_EQ(dcb_ApplyStoredPosition(flag), 1);
    EXPECT_EQ(flag->pos.x, kUnit);
    EXPECT_EQ(flag->pos.y, 0);
    // The matrix carries the position in its last column and must follow the move, or whatever
    // uses the matrix would still see the object at the old place.
    EXPECT_EQ(flag->matrix.m[0][3], kUnit);
    // Each move looks for the structure under the object (decorations, then
    // items) and tells the clients.
    const std::vector<std::string> move{"los_SegmentNearestObjectHit(0)", "los_SegmentNearestObjectHit(1)",
                                        "server_BroadcastObjectState(256)"};
    std::vector<std::string> twice = move;
    twice.insert(twice.end(), move.begin(), move.end());
    EXPECT_EQ(fake_Calls(), twice);
    // Without an extension there is no stored position, so nothing moves. This also detaches the
    // local extension before it goes out of scope.
    flag->person = nullptr;
    EXPECT_EQ(dcb_ApplyStoredPosition(flag), 0);
    mp_IsMultiplayer = 0;
}

// A stored link is the index over all arrays plus 1, which leaves 0 free for none: the attacker in
// slot 3 is written as 4, the item 5 as kDcbPeople + 6. The last argument is 1 to write the record
// and 0 to read it.
TEST_F(Manage, OrganicPointersRoundTripAsRecordNumbersOfAnyArray) {
    DCB* soldier = Person(0);
    DCB* attacker = Person(3);
    DCB* crate = Item(5);
    DCB* marker = Place(kDcbPeople + kDcbItems + kDcbDecorations, &itemdef_Table[kDefMarker], 9);
    DcbPersonArea& p = soldier->kind.person;
    p.lastAttacker = attacker;
    p.holdCarrier = crate;  // a carrier need not be a person
    p.dragLink = marker;
    DcbSaveRecord record{};
    EXPECT_EQ(dcb_DiskOrganic(soldier, &record, 1), 0);
    EXPECT_EQ(record.words[0], 4u);
    EXPECT_EQ(record.words[1], 0u);
    EXPECT_EQ(record.words[2], static_cast<uint32_t>(kDcbPeople + 6));
    EXPECT_EQ(record.words[3], static_cast<uint32_t>(kDcbPeople + kDcbItems + kDcbDecorations + 1));
    // The links are wiped so that the read has to bring them back. The reading goes through
    // dcb_DiskPlayer, which uses the same four words as dcb_DiskOrganic.
    p = DcbPersonArea{};
    EXPECT_EQ(dcb_DiskPlayer(soldier, &record, 0), 0);
    EXPECT_EQ(p.lastAttacker, attacker);
    EXPECT_EQ(p.targetObject, nullptr);
    EXPECT_EQ(p.holdCarrier, crate);
    EXPECT_EQ(p.dragLink, marker);
    EXPECT_NE(soldier->person, nullptr);  // "Aidata": an extension attached

    // Numbers outside 1..3552 and empty slots are none.
    record = DcbSaveRecord{{0, 3553, 0xFFFFFFFFu, 3}};
    dcb_DiskOrganic(soldier, &record, 0);
    EXPECT_EQ(p.lastAttacker, nullptr);
    EXPECT_EQ(p.targetObject, nullptr);
    EXPECT_EQ(p.holdCarrier, nullptr);
    EXPECT_EQ(p.dragLink, nullptr);
}

TEST_F(Manage, HeloAndEmplacementDiskFunctions) {
    DCB* helo = Item(0, kDefCarrier);
    // A value other than 0 in each word shows how far the read goes: the first 9 words take the
    // record's zeros, the rest keep 7. Writing must leave the object's own words alone.
    for (uint32_t& w : helo->kind.vehicle.words) w = 7;
    DcbSaveRecord record{};
    dcb_DiskHelo(helo, &record, 1);
    EXPECT_EQ(helo->kind.vehicle.words[0], 7u);
    dcb_DiskHelo(helo, &record, 0);
    for (int32_t i = 0; i < kDcbVehicleWords; ++i) EXPECT_EQ(helo->kind.vehicle.words[i], i < 9 ? 0u : 7u) << i;

    DCB* gun = Item(1, kDefGun);
    DCB* gunner = Person(2);
    gun->weaponIndex = 3;
    gun->carrier = dcb_MakeRef(gunner);
    dcb_DiskEmplace(gun, &record, 1);
    // The two threes mean different things: word 0 is the weapon index, word 1 the gunner's record
    // number, slot 2 plus 1.
    EXPECT_EQ(record.words[0], 3u);
    EXPECT_EQ(record.words[1], 3u);
    gun->carrier = DcbRef{};
    gun->weaponIndex = 0;
    dcb_DiskEmplace(gun, &record, 0);
    EXPECT_EQ(dcb_Carrier(gun), gunner);
    // The test never set this side of the link. The record holds only the gunner, and reading it
    // has to connect both the gun and the person.
    EXPECT_EQ(gunner->vehicle, gun);
    EXPECT_EQ(gun->weaponIndex, 3);
}

// Read back, an emplacement takes the weapon its definition names (when it
// exists), is made ready, and its gunner mans it again and fires its weapon
// unless the gunner is the local player's soldier.
TEST_F(Manage, AnEmplacementReadBackTakesItsNamedWeaponAndItsGunner) {
    const struct {
        const char* weapon;
        int32_t gunner;  // 0 none, 1 a soldier, 2 the local player, 3 a number out of range, 4 an empty slot
        int32_t index;
        int16_t kind;
        bool mounted, given;
    } cases[] = {
        {"WPN_M60", 1, 2, 5, true, true},   {"WPN_NONE", 1, 3, 0, true, true}, {"", 2, 3, 0, true, false},
        {"WPN_M60", 2, 2, 5, true, false},  {"WPN_M60", 0, 2, 5, false, false}, {"", 3, 3, 0, false, false},
        {"", 4, 3, 0, false, false},
    };
    // The fake knows one weapon name, at index 2. A name that is found replaces the stored index 3
    // by 2 and gives kind 5. An unknown name is looked up but keeps 3 and kind 0, and an empty
    // name is not looked up at all.
    combat_Fake.weaponNames[2] = "WPN_M60";
    combat_Fake.kindWord = 5;
    for (const auto& c : cases) {
        dcb_ClearRecords(dcb_People, kDcbTotal);
        DCB* gun = Item(1, kDefGun);
        DCB* soldier = Person(2);
        soldier->seatIndex = 1;
        player_LocalObject = c.gunner == 2 ? soldier : nullptr;
        combat_Fake.emplacedWeapon = c.weapon;
        // Indexed by the row's gunner column. The 3 is slot 2, the soldier; 3553 is one past the
        // last record number, and 5 names slot 4, which is empty. The last two must leave the gun
        // unmanned without stopping the rest of the read.
        const uint32_t numbers[5] = {0, 3, 3, 3553, 5};
        DcbSaveRecord record{{3, numbers[c.gunner], 0, 0}};
        fake_ResetLog();
        EXPECT_EQ(dcb_DiskEmplace(gun, &record, 0), 0);
        EXPECT_EQ(gun->weaponIndex, c.index) << c.weapon << c.gunner;
        EXPECT_EQ(gun->weaponKind, c.kind) << c.weapon << c.gunner;
        EXPECT_EQ(dcb_Carrier(gun), c.mounted ? soldier : nullptr) << c.gunner;
        EXPECT_EQ(soldier->vehicle, c.mounted ? gun : nullptr) << c.gunner;
        const std::string g = std::to_string(dcb_GetIndex(gun)), p = std::to_string(dcb_GetIndex(soldier));
        // The calls must come in this order: the weapon is settled and the reload cleared before
        // the gunner mounts, and the weapon is given after that. The 1 in ewep_Mount matches the
        // seatIndex set on the soldier, as words 2 and 3 of the record are zero.
        std::vector<std::string> expected;
        if (c.weapon[0] != '\0') expected.push_back(std::string("wpn_FindTypeIndex(") + c.weapon + ")");
        expected.push_back("ewep_ClearReload(" + g + ")");
        if (c.mounted) expected.push_back("ewep_Mount(" + p + "," + g + ",1,0)");
        if (c.given) expected.push_back("ewep_GiveWeapon(" + p + "," + g + ")");
        EXPECT_EQ(fake_Calls(), expected) << c.weapon << c.gunner;
    }
    // The pointer leads into the people array, which later tests fill with other soldiers.
    player_LocalObject = nullptr;
}

TEST_F(Manage, AnyoneInViewByRangeConeLineAndThrottle) {
    const FixPose pose{{0, 0, 0}, 0, 0, 0};
    const BinAngle cone = 0x10000000;  // 22.5 degrees either side
    EXPECT_EQ(dcb_AnyoneInView(&pose, 10 * kUnit, cone), 0);
    DCB* soldier = Person(0);
    // At (5, 1) the soldier is about 5.1 units away and 11.3 degrees off the x axis, inside both
    // the range of 10 and the cone of 22.5 degrees.
    soldier->pos = {5 * kUnit, kUnit, 0};
    fake_ResetLog();
    EXPECT_EQ(dcb_AnyoneInView(&pose, 10 * kUnit, cone), 1);
    // The line starts 0.3 of a unit above the pose: 0.3 * 65536 cut to 19660. It ends at the
    // soldier's position.
    EXPECT_EQ(fake_Calls(), (std::vector<std::string>{"los_CheckLineOfFireNoTerrain(0,0,19660,327680,65536,0)"}));
    EXPECT_EQ(dcb_AnyoneInView(&pose, 4 * kUnit, cone), 0);  // out of range
    // The distance is still about 5.1, but the angle is now 78.7 degrees, so the cone alone
    // decides. The next position, (5, -1), checks that the other side of the axis is accepted as
    // well.
    soldier->pos = {kUnit, 5 * kUnit, 0};
    EXPECT_EQ(dcb_AnyoneInView(&pose, 10 * kUnit, cone), 0);  // outside the cone
    soldier->pos = {5 * kUnit, -kUnit, 0};
    combat_Fake.lineOfFire = 2;  // clear, under water
    EXPECT_EQ(dcb_AnyoneInView(&pose, 10 * kUnit, cone), 1);
    // Positive answers of the line test, 1 and 2, count as seen; a negative one must not, so
    // testing merely for a value other than 0 would be wrong.
    combat_Fake.lineOfFire = -3;
    EXPECT_EQ(dcb_AnyoneInView(&pose, 10 * kUnit, cone), 0);
    combat_Fake.lineOfFire = 1;
    soldier->flags = DCB_CARRIED;
    EXPECT_EQ(dcb_AnyoneInView(&pose, 10 * kUnit, cone), 0);
    soldier->flags = 0;
    // An index of 0 takes the soldier out of the search, so that the following answers can come
    // from the vehicle alone.
    soldier->defIndex = 0;

    DCB* jeep = Item(0, kDefCarrier);
    jeep->pos = {5 * kUnit, 0, 0};
    // The limit lies at a fifth: 0.2 * 65536 is 13107.2, so 13107 is still below it and 13108 is
    // the first value that counts. For a vehicle the line ends one unit above its position, the
    // 65536 at the end of the logged call.
    jeep->animRequest = 13107;
    EXPECT_EQ(dcb_AnyoneInView(&pose, 10 * kUnit, cone), 0);
    jeep->animRequest = 13108;
    fake_ResetLog();
    EXPECT_EQ(dcb_AnyoneInView(&pose, 10 * kUnit, cone), 1);
    EXPECT_EQ(fake_Calls(), (std::vector<std::string>{"los_CheckLineOfFireNoTerrain(0,0,19660,327680,0,65536)"}));
    DCB* crate = Item(1);
    crate->pos = jeep->pos;
    // The crate stands where the vehicle was seen and has a far higher value, while the vehicle's
    // own is set to 0. Only the kind of object can keep the answer at 0.
    crate->animRequest = 0x10000;
    jeep->animRequest = 0;
    EXPECT_EQ(dcb_AnyoneInView(&pose, 10 * kUnit, cone), 0);  // not a vehicle
}

TEST_F(Manage, AClaymoreTripsFromItsOwnPoseAndIsLeftOutOfTheLine) {
    DCB* charge = Item(0);
    charge->pos = {10 * kUnit, 0, 0};
    charge->yaw = 0x80000000u;  // facing -x
    DCB* soldier = Person(0);
    // The soldier is 3 units in front of the charge, between the ranges of 4 and 2 tried below.
    // The cone of 0x8000000 is 11.25 degrees to either side, so turning the charge to yaw 0 puts
    // the soldier behind it.
    soldier->pos = {7 * kUnit, 0, 0};
    EXPECT_EQ(dcb_ClaymoreTriggered(charge, 4 * kUnit, 0x8000000), 1);
    EXPECT_EQ(dcb_ClaymoreTriggered(charge, 2 * kUnit, 0x8000000), 0);
    charge->yaw = 0;
    EXPECT_EQ(dcb_ClaymoreTriggered(charge, 4 * kUnit, 0x8000000), 0);
    charge->yaw = 0x80000000u;
    combat_Fake.blockedBy = charge;  // the line is asked from the charge
    EXPECT_EQ(dcb_ClaymoreTriggered(charge, 4 * kUnit, 0x8000000), 0);
    combat_Fake.blockedBy = nullptr;
}

}  // namespace

namespace {

class Spawn : public Manage {
protected:
    // A prepared soldier outside the arrays, with an extension of its own.
    void SetUp() override {
        Manage::SetUp();
        source.defIndex = kDefSoldier;
        source.def = &itemdef_Table[kDefSoldier];
        source.objectId = 77;
        // This address and the controller's below are of the wrong type and must not be followed.
        // They are there so that a copy which took them over would show it by not being null.
        source.anim = reinterpret_cast<AnimObject*>(&source);
        sourceExt.bmsValueA = 41;
        // The owner is the template itself, so a plain copy of the extension would point back at
        // it. The copy's owner has to be the new record instead.
        sourceExt.owner = &source;
        sourceExt.controller = reinterpret_cast<AIController*>(&sourceExt);
        source.person = &sourceExt;
    }
    DCB source{};
    PersonExt sourceExt{};
};

TEST_F(Spawn, ACopyTakesASlotNeverUsedInTheMissionWithACopyOfItsExtension) {
    Person(0);
    // The slot is used and freed again, which leaves a gap below the count. The copy must pass
    // over it and take slot 2, while the move further down may fill it.
    DCB* freed = Person(1);
    dcb_FreeSlot(freed);
    DCB* copy = dcb_CopyToPeople(&source);
    ASSERT_EQ(copy, &dcb_People[2]);
    EXPECT_EQ(dcb_PeopleCount, 3);
    EXPECT_EQ(copy->objectId, 77u);
    EXPECT_EQ(copy->changed, 1);
    EXPECT_EQ(copy->anim, nullptr);  // no animation map named: no animation object
    ASSERT_NE(copy->person, nullptr);
    EXPECT_NE(copy->person, &sourceExt);
    EXPECT_EQ(copy->person->owner, copy);
    EXPECT_EQ(copy->person->bmsValueA, 41);
    EXPECT_EQ(copy->person->controller, nullptr);
    // The move reuses the freed slot.
    DCB* moved = dcb_MoveToPeopleArray(&source);
    EXPECT_EQ(moved, freed);
    // An item without "Aidata" gets no extension, not the template's.
    DCB crate{};
    crate.defIndex = kDefCrate;
    crate.def = &itemdef_Table[kDefCrate];
    // Taken over as it is, this pointer would make two records share one extension, and freeing
    // one of them would take it from the other.
    crate.person = &sourceExt;
    DCB* item = dcb_CopyToItems(&crate);
    ASSERT_EQ(item, &dcb_Items[0]);
    EXPECT_EQ(item->person, nullptr);
    EXPECT_EQ(dcb_ItemCount, 1);
}

TEST_F(Spawn, ACopyNeedingAnExtensionWhenNoneIsFreeFillsNothing) {
    DCB owner{};
    // An entry with an owner counts as taken, so this fills the whole table. The copy has to find
    // that out before it writes the slot: neither the record nor the count may show a half-made
    // soldier.
    for (PersonExt& p : personext_Table) p.owner = &owner;
    EXPECT_EQ(dcb_CopyToPeople(&source), nullptr);
    EXPECT_EQ(dcb_MoveToPeopleArray(&source), nullptr);
    EXPECT_EQ(dcb_People[0].defIndex, 0u);
    EXPECT_EQ(dcb_PeopleCount, 0);
    // The entries point at a local record and must be released before it ends. It also makes sure
    // that the refusals below come from the empty template and the null pointer, not from a full
    // table.
    personext_ResetAll();
    DCB empty{};
    EXPECT_EQ(dcb_CopyToPeople(&empty), nullptr);
    EXPECT_EQ(dcb_CopyToItems(nullptr), nullptr);
}

// In spite of its name, dcb_MoveToPeopleArray picks the array by the kind in the definition. Kinds
// without an array give null. The arrays are cleared for each row, so the first slot of the right
// array is the expected answer.
TEST_F(Spawn, AMoveGoesToTheArrayOfTheDefinitionsKind) {
    const struct {
        int32_t kind;
        int32_t array;  // 0 people, 1 items, 2 decorations, -1 none
    } cases[] = {{ITEMDEF_KIND_PERSON, 0}, {ITEMDEF_KIND_OBJECT, 1}, {ITEMDEF_KIND_VEHICLE, 1},
                 {ITEMDEF_KIND_BUILDING, 2}, {ITEMDEF_KIND_STRUCTURE, 2}, {4, -1}, {0, -1}, {8, -1}};
    DCB* const firsts[3] = {dcb_People, dcb_Items, dcb_Decorations};
    for (const auto& c : cases) {
        dcb_ClearRecords(dcb_People, kDcbTotal);
        ItemDef* def = Define(30, 4800, 0, c.kind);
        DCB thing{};
        thing.defIndex = 30;
        thing.def = def;
        DCB* d = dcb_MoveToPeopleArray(&thing);
        EXPECT_EQ(d, c.array >= 0 ? firsts[c.array] : nullptr) << c.kind;
    }
}

TEST_F(Spawn, ANetworkSoldierOnlyOfAPersonDefinition) {
    // The mode word triples the points, so the soldier's 100 become 300 below: the spawn uses the
    // points of the mode, not the plain ones. The armour stays at 5.
    mission_Rules.gameModeWord = -1;
    itemdef_Table[kDefSoldier].hitPoints = 100;
    itemdef_Table[kDefSoldier].armour = 5;
    MpPlayerRecord player{3, 2, nullptr};
    // The item id arrives as a float. The negative value must not match by its size alone, and
    // 1e30 lies far outside a 32-bit integer, where the conversion has no defined result, so it
    // has to be refused before it is converted.
    const struct {
        float item;
        bool spawned;
    } refused[] = {{4200.0f, false}, {9999.0f, false}, {-4520.0f, false}, {0.0f, false}, {1e30f, false}};
    for (const auto& c : refused) {
        combat_Fake.soldierItem = c.item;
        EXPECT_EQ(dcb_SpawnNetPlayer(&player, 0, 0, 4), nullptr) << c.item;
    }
    EXPECT_EQ(dcb_PeopleCount, 0);

    Person(0);
    DCB* freed = Person(1);
    dcb_FreeSlot(freed);
    // The fraction is cut off and not rounded: 4520.9 still names item 4520, the soldier. Unlike a
    // copy, the spawn takes the freed slot 1.
    combat_Fake.soldierItem = 4520.9f;
    fake_ResetLog();
    DCB* d = dcb_SpawnNetPlayer(&player, 0x30000, 0, 4);
    ASSERT_EQ(d, freed);
    EXPECT_EQ(player.person, d);
    EXPECT_EQ(d->playerIndex, 3);
    EXPECT_EQ(d->team, 2);
    // The new soldier starts with DCB_CARRIED set, and the flags are compared as a whole, so no
    // other flag may be set at this point.
    EXPECT_EQ(d->flags, DCB_PLAYER | DCB_CARRIED);
    EXPECT_EQ(d->group, 1);
    EXPECT_EQ(d->speed, 0x30000);
    EXPECT_EQ(d->playerSlot, 4);
    EXPECT_EQ(d->hitPoints, 300);
    EXPECT_EQ(d->armour, 5);
    EXPECT_NE(d->person, nullptr);
    EXPECT_EQ(d->changed, 1);
    const std::vector<std::string> calls = fake_Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "mp_PlaceSpawnedPlayer(3,0)"), calls.end());

    // With each slot of the people array taken, the spawn has to fail instead of replacing
    // somebody.
    for (int32_t i = 0; i < kDcbPeople; ++i) Person(i);
    EXPECT_EQ(dcb_SpawnNetPlayer(&player, 0, 0, 4), nullptr);
    mission_Rules.gameModeWord = 0;
}

}  // namespace

namespace {

// Item types over real model files that the model writer puts into the
// scratch folder: the model manager loads each name once.
class ItemTypes : public Manage {
protected:
    // The error log is switched on because the missing models and the bad index are reported there
    // and nowhere in the return value. modelwrite_Build returns an error text, so an empty string
    // means that the model was built.
    void SetUp() override {
        Manage::SetUp();
        errlog_Enable(1);
        for (const char* name : {"soldier", "soldierXa", "soldierXb", "shadow", "final"}) {
            std::vector<uint8_t> bytes;
            ASSERT_EQ(modelwrite_Build("box min=-1,-1,-1 max=1,1,1\n", &bytes), "");
            WriteFile((std::string(name) + ".3DI").c_str(), bytes);
        }
    }
    // A model file whose header carries four class tags ("" for none).
    void TaggedModel(const char* name, const std::array<const char*, 4>& tags) {
        std::vector<uint8_t> bytes;
        ASSERT_EQ(modelwrite_Build("box min=-1,-1,-1 max=1,1,1\n", &bytes), "");
        for (size_t i = 0; i < 4; ++i)
            gpm_WriteU32(bytes.data() + kModelHdrClassTags + 4 * i, tags[i][0] != '\0' ? tagclass_Pack(tags[i]) : 0);
        WriteFile((std::string(name) + ".3DI").c_str(), bytes);
    }
    // Each part's tag, its row's draw function, the first tag's matrices.
    static void ExpectBound(const AnimModelParts& parts, const std::array<const char*, 4>& tags, const char* what) {
        for (size_t i = 0; i < 4; ++i) {
            const uint32_t tag = tags[i][0] != '\0' ? tagclass_Pack(tags[i]) : 0;
            EXPECT_EQ(parts.tags[i], tag) << what << " " << i;
            EXPECT_EQ(parts.draw[i], tagclass_FindRow(tag)->draw) << what << " " << i;
        }
        EXPECT_EQ(parts.partMatrices, tagclass_FindRow(parts.tags[0])->partMatrices) << what;
    }
    static std::string ErrorLog() {
        // A log that does not exist gives an empty string, so a test may search the result without
        // checking the file first.
        std::ifstream f("_errlog.txt");
        return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
};

TEST_F(ItemTypes, ModelsLoadOnceWithTheThirdModelOfAnXaHusk) {
    ItemDef* def = &itemdef_Table[kDefSoldier];
    std::strcpy(def->graphic, "soldier");
    std::strcpy(def->huskName, "soldierXa");
    // This name must lose: a husk ending in "Xa" takes the model of the same name ending in "Xb"
    // as the third one, ahead of the final husk named here.
    std::strcpy(def->huskFinalName, "final");
    std::strcpy(def->shadowModelName, "shadow");
    fake_ResetLog();
    dcb_EnableItemType(kDefSoldier);
    ASSERT_NE(def->model, nullptr);
    ASSERT_NE(def->huskModel, nullptr);
    ASSERT_NE(def->model3, nullptr);
    EXPECT_STREQ(def->model3->name, "soldierXb.3DI");
    EXPECT_STREQ(def->shadowModel->name, "shadow.3DI");
    EXPECT_EQ(fake_Calls(), std::vector<std::string>{"face_LoadModel(soldier)"});
    ModelRecord* model = def->model;
    fake_ResetLog();
    // The second call finds the models in place: the pointer is unchanged and nothing is logged,
    // so the face is not loaded again either.
    dcb_EnableItemType(kDefSoldier);
    EXPECT_EQ(def->model, model);
    EXPECT_EQ(fake_Log.count, 0);
    EXPECT_EQ(ErrorLog().find("Missing"), std::string::npos);
}

TEST_F(ItemTypes, TheThirdModelAndWhatCountsAsMissing) {
    // A missing main model is reported at once, a missing husk only if the type has hit points:
    // "nohusk" with 10 is, "a" with 0 is not. The single letter also checks that the search for
    // the "xa" ending copes with a shorter name.
    const struct {
        const char* graphic;
        const char* husk;
        int16_t hitPoints;
        const char* third;  // the third model's file
        bool missing;
    } cases[] = {
        {"shadow", "soldierxa", 0, "soldierxb.3DI", false}, {"shadow", "soldier", 0, "final.3DI", false},
        {"shadow", "nohusk", 10, "final.3DI", true},        {"nothing", "", 0, "final.3DI", true},
        {"shadow", "a", 0, "final.3DI", false},
    };
    for (const auto& c : cases) {
        ItemDef* def = Define(31, 4900);
        *def = ItemDef{};
        def->itemId = 4900;
        std::strcpy(def->graphic, c.graphic);
        std::strcpy(def->huskName, c.husk);
        std::strcpy(def->huskFinalName, "final");
        def->hitPoints = c.hitPoints;
        // The log is removed for each row, or an earlier row's message about "shadow" would be
        // found again in the later ones.
        std::remove("_errlog.txt");
        dcb_EnableItemType(31);
        ASSERT_NE(def->model3, nullptr) << c.husk;
        EXPECT_STREQ(def->model3->name, c.third);
        const std::string log = ErrorLog();
        EXPECT_EQ(log.find(std::string("Missing 3di(s) from ") + c.graphic) != std::string::npos, c.missing)
            << c.graphic << " " << c.husk << log;
    }
    // A husk name filling its field is read within it, and gives its third
    // model's name within the field too.
    ItemDef* def = Define(31, 4900);
    *def = ItemDef{};
    // The field is filled to its last byte and has no terminator, yet ends in "xa". The derived
    // name ending in "xb" has no file, and the final name is empty, so the third model stays null
    // while the main one still loads.
    std::memset(def->huskName, 'x', sizeof def->huskName);
    def->huskName[sizeof def->huskName - 1] = 'a';
    std::strcpy(def->graphic, "shadow");
    dcb_EnableItemType(31);
    EXPECT_NE(def->model, nullptr);
    EXPECT_EQ(def->model3, nullptr);
    EXPECT_EQ(def->lifetime, 0);
    // An effect with a model lives 60 steps; without one it keeps its own.
    for (const char* graphic : {"final", "nothing"}) {
        *def = ItemDef{};
        def->kind = ITEMDEF_KIND_EFFECT;
        std::strcpy(def->graphic, graphic);
        dcb_EnableItemType(31);
        EXPECT_EQ(def->lifetime, def->model != nullptr ? 60 : 0) << graphic;
    }
}

TEST_F(ItemTypes, AnIllegalIndexIsLoggedAndNothingLoads) {
    // Both sides are tried: -1 below the table and itemdef_Count, the first index past its last
    // definition. Each must be refused before the table is read.
    for (int32_t index : {-1, itemdef_Count, kItemDefMax, 5000}) dcb_EnableItemType(index);
    const std::string log = ErrorLog();
    EXPECT_NE(log.find("Illegal Item Type, dcb_EnableItemType"), std::string::npos);
    // The mission's types: found by item id; a missing one is not enabled.
    ItemDef* b = Define(32, kItemMissionTypeB);
    std::strcpy(b->graphic, "final");
    dcb_EnableMissionTypes();
    // The first mission type has no definition here and stays 0, while the second takes the index
    // of its definition, 32. The missing one must not be reported as a missing model.
    EXPECT_EQ(mission_World.missionTypes[0], 0);
    EXPECT_EQ(mission_World.missionTypes[1], 32);
    EXPECT_NE(b->model, nullptr);
    EXPECT_EQ(ErrorLog().find("Missing"), std::string::npos);
}

TEST_F(ItemTypes, TheModelsAreBoundByTheirClassTagsAndTheShadowByItsOwn) {
    using Tags = std::array<const char*, 4>;
    // The shadow's tag follows the main model's first tag: "org0" gives "shd2", the others give
    // "shdw". An "org0" in second place or on the husk changes nothing, as the last two rows show.
    const struct {
        Tags main, husk;
        const char* shadow;
    } cases[] = {
        {{"org0", "gnrc", "", "bfst"}, {"bldg", "", "", ""}, "shd2"},
        {{"bldg", "door", "tree", "pwp0"}, {"", "", "", ""}, "shdw"},
        {{"gnrc", "org0", "", ""}, {"ewpn", "ewpn", "", ""}, "shdw"},  // only the first tag picks the shadow's
        {{"zzzz", "", "", ""}, {"org0", "", "", ""}, "shdw"},          // a tag of no row draws as "gnrc"
    };
    for (const auto& c : cases) {
        ItemDef* def = Define(31, 4900, 0, ITEMDEF_KIND_OBJECT);
        *def = ItemDef{};
        TaggedModel("main", c.main);
        TaggedModel("husk", c.husk);
        TaggedModel("shade", {"bone", "bone", "bone", "bone"});  // the shadow's own header is not read
        // The manager loads each name once, and each row writes new tags under the same names.
        // Without this the second row would still be given the first row's models. The definition
        // is cleared as well, so it keeps no pointer to a destroyed model.
        gpm_DestroyModels();
        std::strcpy(def->graphic, "main");
        std::strcpy(def->huskName, "husk");
        std::strcpy(def->shadowModelName, "shade");
        dcb_EnableItemType(31);
        ASSERT_NE(def->shadowModel, nullptr);
        const ItemTypeParts& parts = dcb_ItemTypeParts[31];
        ExpectBound(parts.model, c.main, c.main[0]);
        ExpectBound(parts.husk, c.husk, c.main[0]);
        ExpectBound(parts.shadow, {c.shadow, c.shadow, c.shadow, c.shadow}, c.main[0]);
    }
    // Models that are missing bind nothing.
    ItemDef* def = Define(31, 4900);
    *def = ItemDef{};
    std::strcpy(def->graphic, "nothing");
    dcb_EnableItemType(31);
    EXPECT_EQ(def->model, nullptr);
    // Entry 31 was bound by the last row of the table, so the zeros also show that no tag or
    // function is left over from it.
    for (const AnimModelParts* parts : {&dcb_ItemTypeParts[31].model, &dcb_ItemTypeParts[31].shadow}) {
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(parts->tags[i], 0u);
            EXPECT_EQ(parts->draw[i], nullptr);
        }
        EXPECT_EQ(parts->partMatrices, nullptr);
    }
}

// A definition past the first 1000 (the table grows in blocks) has its
// parts bound like any other.
TEST_F(ItemTypes, AGrownDefinitionsModelsAreBoundToo) {
    TaggedModel("late", {"bldg", "gnrc", "", ""});
    // The index lies beyond the first block, so both the definition and its entry in
    // dcb_ItemTypeParts must exist there; parts kept in a table of the first size would be written
    // outside it.
    constexpr int32_t kLate = kItemDefMax + 60;
    ItemDef* def = Define(kLate, 4901);
    std::strcpy(def->graphic, "late");
    dcb_EnableItemType(kLate);
    ASSERT_NE(def->model, nullptr);
    ExpectBound(dcb_ItemTypeParts[kLate].model, {"bldg", "gnrc", "", ""}, "grown");
}

// A network soldier's animation set-up prepares the tracks of its type's
// bound model: every tag but "bfst" becomes "bone".
TEST_F(ItemTypes, ANetworkSoldierPreparesItsTypesModelForTheBoneDrawing) {
    TaggedModel("body", {"org0", "bfst", "gnrc", ""});
    ItemDef* def = &itemdef_Table[kDefSoldier];
    std::strcpy(def->graphic, "body");
    std::strcpy(def->animMapName, "body");
    dcb_EnableItemType(kDefSoldier);
    // Checked before the spawn to show that enabling the type binds the file's own tags, and that
    // the change seen below comes from the spawn.
    ExpectBound(dcb_ItemTypeParts[kDefSoldier].model, {"org0", "bfst", "gnrc", ""}, "enabled");
    // The file has to be in the folder before animmap_Init runs. No map called "body" is written,
    // so this is the only animation the test supplies.
    WriteFile("failsafe.bad", anim_Build(anim_FailsafeText()));
    animmap_Init();
    combat_Fake.soldierItem = 4520.0f;
    MpPlayerRecord player{1, 1, nullptr};
    DCB* d = dcb_SpawnNetPlayer(&player, 0, 0, 2);
    ASSERT_NE(d, nullptr);
    EXPECT_NE(d->anim, nullptr);
    EXPECT_EQ(d->model, def->model);
    // The change is made in the entry of the type, not in a copy for this soldier, so it holds for
    // whatever else uses that entry. The empty fourth tag becomes "bone" too; only "bfst" is left.
    ExpectBound(dcb_ItemTypeParts[kDefSoldier].model, {"bone", "bfst", "bone", "bone"}, "spawned");
    animmap_FreeAll();
}

}  // namespace
