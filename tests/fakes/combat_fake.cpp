// The combat entry points as the program's tests watch them: until the
// definitions are read the table stays as it is, and the calls are recorded. There is no local player unless
// a test makes one; its mouse handler hands every button and wheel event to the bindings, and its weapon is
// never scoped unless a test says so.
#include "fakes/combat_fake.h"

#include <cstring>

#include "combat/combat.h"
#include "combat/weapon.h"
#include "fakes/fake_log.h"
#include "world/obj_segment.h"
#include "runtime/game/input_sample.h"
#include "runtime/sys_mouse.h"

// Answers the combat calls of the program under test. Many entry points only write a line to the
// shared log through fake_Record; those that must return something take it from combat_Fake, which
// a test fills first and combat_ResetFake puts back. The trace functions share one scan of the hit
// table, tableHit, which coarseHit wraps for the two segment queries. A few calls also change the
// objects they are given, as ewep_Mount does with the person's vehicle.
CombatFakeSetup combat_Fake;
WeaponType combat_FakeWeaponTypes[kCombatFakeWeaponTypes] = {{0}, {1}, {2}, {3}};

void combat_ResetFake() {
    combat_Fake = CombatFakeSetup{};
    combat_Reset();
}

int32_t player_IsScoped() { return combat_Fake.scoped; }

void player_OnMouse(uint32_t event, uint32_t) {
    if (event != MOUSE_MOVE) input_MouseEventToBindings(event);
}

int32_t charattr_Load() {
    fake_Record("charattr_Load");
    return 1;
}
void powerup_FreeDefs() { fake_Record("powerup_FreeDefs"); }
void ammo_FreeDefs() { fake_Record("ammo_FreeDefs"); }

int32_t item_LoadDefs(const char* fileName, uint32_t key) {
    fake_Record("item_LoadDefs(%s,%08X)", fileName, key);
    return 1;
}

void item_LoadNames(const TextTable*) { fake_Record("item_LoadNames"); }

void item_LoadHitPointTable(const char* fileName, uint32_t key) {
    fake_Record("item_LoadHitPointTable(%s,%08X)", fileName, key);
}

void item_BindPilotHandlers(const char* name, ItemDef*) { fake_Record("item_BindPilotHandlers(%s)", name); }

void item_ClearModels() { fake_Record("item_ClearModels"); }
void player_StepDisplayCounter() { fake_Record("player_StepDisplayCounter"); }
void player_ClearSharedClips() { fake_Record("player_ClearSharedClips"); }
void wpn_LoadMission(int32_t reload, uint32_t) { fake_Record("wpn_LoadMission(%i)", reload); }
void powerup_Think(DCB*) { fake_Record("powerup_Think"); }
void powerup_InitObject(DCB*) { fake_Record("powerup_InitObject"); }
void wpn_StepAllPeople() { fake_Record("wpn_StepAllPeople"); }
void player_KeepWeaponBlock() { fake_Record("player_KeepWeaponBlock"); }
void player_DropCurrentWeapon(DCB* object) {
    fake_Record("player_DropCurrentWeapon(%i)", dcb_GetIndex(object));
}

int32_t item_NewObjectId() {
    // The counter moves only when an id is handed out. With a limit of 2 and none used, three
    // calls give 0, 1 and -1 and the counter rests at 2, so raising the limit later continues with
    // 2.
    const int32_t id = item_ObjectIdsUsed < combat_Fake.objectIdLimit ? item_ObjectIdsUsed++ : -1;
    fake_Record("item_NewObjectId=%i", id);
    return id;
}

void burn_StepEffects() { fake_Record("burn_StepEffects"); }
void round_StepAll() { fake_Record("round_StepAll"); }

namespace {
// The hit table's objects as a segment meets them: each inside the array,
// not excluded and nearer than *dist in table order takes *dist (the first
// only, with firstOnly); the last one taken, or none.
const CombatFakeTraceHit* tableHit(DCB* first, int32_t count, DCB* const* exclude, int32_t excludes, int32_t* dist,
                                   bool firstOnly) {
    const CombatFakeTraceHit* taken = nullptr;
    // firstOnly ends the scan at the first accepted entry; otherwise it goes on, since a later
    // entry may be nearer. With a limit of 100 and entries at 80, 90 and 40, the full scan takes
    // 80, passes over 90 and ends with 40, while firstOnly keeps 80.
    for (int32_t i = 0; i < combat_Fake.traceHitCount && !(firstOnly && taken != nullptr); ++i) {
        const CombatFakeTraceHit& h = combat_Fake.traceHits[i];
        // *dist is both the limit and the best distance so far. The strict comparison refuses an
        // object exactly at the limit, and of two at the same distance the earlier in the table
        // wins.
        if (h.object < first || h.object >= first + count || h.distance >= *dist) continue;
        bool excluded = false;
        for (int32_t e = 0; e < excludes; ++e) excluded = excluded || exclude[e] == h.object;
        if (excluded) continue;
        *dist = h.distance;
        taken = &h;
    }
    return taken;
}

int32_t coarseHit(DCB* first, int32_t count, SegmentQuery* query, bool firstOnly) {
    // tableHit reads hitDist as its limit, so the full length has to be in place first; on a miss
    // it stays there.
    query->hitDist = query->length;
    const CombatFakeTraceHit* h =
        tableHit(first, count, query->exclude, kSegmentExcludes, &query->hitDist, firstOnly);
    query->hitFlag = h != nullptr;
    // The index counts elements from first, not from the start of a larger array, and keeps its
    // old value on a miss.
    if (h != nullptr) query->hitIndex = static_cast<int32_t>(h->object - first);
    return query->hitFlag;
}
}  // namespace

// The answer is 1 for a clear path and 0 for a hit, the reverse of trace->hit. A hit leaves the
// nearest distance and the object's index relative to first in the trace; a miss leaves the full
// length and does not touch objectIndex. The mode is only logged.
int32_t round_TraceObjects(DCB* first, int32_t count, RoundQuery* trace, int32_t mode) {
    fake_Record("round_TraceObjects(%i,%i)", count, mode);
    trace->distance = trace->length;
    trace->hit = 0;
    const CombatFakeTraceHit* h = tableHit(first, count, trace->excluded, kRoundQueryExcludes, &trace->distance, false);
    if (h == nullptr) return 1;
    trace->objectIndex = static_cast<int32_t>(h->object - first);
    trace->hit = 1;
    return 0;
}

int32_t los_SegmentNearestObjectHit(DCB* first, int32_t count, SegmentQuery* query) {
    fake_Record("los_SegmentNearestObjectHit(%i)", count);
    return coarseHit(first, count, query, false) ? query->hitDist : 0;
}

int32_t los_SegmentAnyObjectHit(DCB* first, int32_t count, SegmentQuery* query) {
    fake_Record("los_SegmentAnyObjectHit(%i)", count);
    // Here 1 means clear and 0 means something is in the way. The scan stops at the first match,
    // so hitDist need not be the nearest.
    return coarseHit(first, count, query, true) ? 0 : 1;
}

void ewep_GetSeatCamera(FixPose* pose, DCB* person) {
    fake_Record("ewep_GetSeatCamera(%i)", dcb_GetIndex(person));
    *pose = combat_Fake.seatCamera;
}

void ewep_PlaceUserAtGun(DCB*, DCB*) { fake_Record("ewep_PlaceUserAtGun"); }

void powerup_Pickup(DCB* person, DCB* powerup) {
    fake_Record("powerup_Pickup(%i,%i)", dcb_GetIndex(person), dcb_GetIndex(powerup));
}
int32_t ammo_FindByName(const char* name) {
    // Slots are answered from 1 because 0 means not found: a match in slot 0 gives 1. Empty slots
    // are skipped before strcmp, which must not be given null.
    for (int32_t i = 0; i < kCombatFakeAmmoNames; ++i)
        if (combat_Fake.ammoNames[i] != nullptr && std::strcmp(combat_Fake.ammoNames[i], name) == 0) return i + 1;
    return 0;
}
void ammo_PlayImpactEffect(int32_t ammo, int32_t material, const FixVec* point, DCB* object) {
    fake_Record("ammo_PlayImpactEffect(%i,%i,%i,%i,%i,%i)", ammo, material, point->x, point->y, point->z,
                dcb_GetIndex(object));
}
void round_AddImpact(int32_t ammo, const FixVec* point, DCB* source, int32_t weapon) {
    fake_Record("round_AddImpact(%i,%i,%i,%i,%i,%i)", ammo, point->x, point->y, point->z, dcb_GetIndex(source), weapon);
}
int32_t round_SpawnDebrisRound(const FixPose* pose, DCB*, int32_t speed) {
    fake_Record("round_SpawnDebrisRound(%u,%u,%i)", pose->yaw, pose->pitch, speed);
    return 0;
}

int32_t los_CheckLineOfFireNoTerrain(DCB* a, const FixVec* from, DCB* b, const FixVec* to) {
    fake_Record("los_CheckLineOfFireNoTerrain(%i,%i,%i,%i,%i,%i)", from->x, from->y, from->z, to->x, to->y, to->z);
    // The null test keeps an unset blockedBy from matching a null a or b. A match answers 0 even
    // when lineOfFire is 1.
    if (combat_Fake.blockedBy != nullptr && (a == combat_Fake.blockedBy || b == combat_Fake.blockedBy)) return 0;
    return combat_Fake.lineOfFire;
}

// The caller gets the record inside combat_Fake itself, so what it writes there stays until the
// next combat_ResetFake.
HitInfo* round_GetHitInfo() { return &combat_Fake.hit; }

int32_t ewep_Dismount(DCB* person, DCB* gun) {
    fake_Record("ewep_Dismount(%i,%i)", dcb_GetIndex(person), dcb_GetIndex(gun));
    person->vehicle = nullptr;
    if (gun != nullptr) gun->carrier = DcbRef{};
    return 1;
}

// Links the person to the gun; the gun's carrier ref is its caller's to restore.
int32_t ewep_Mount(DCB* person, DCB* gun, int32_t seat, int32_t fromNetwork) {
    fake_Record("ewep_Mount(%i,%i,%i,%i)", dcb_GetIndex(person), dcb_GetIndex(gun), seat, fromNetwork);
    person->vehicle = gun;
    return 1;
}

void ewep_GiveWeapon(DCB* person, DCB* gun) {
    fake_Record("ewep_GiveWeapon(%i,%i)", dcb_GetIndex(person), dcb_GetIndex(gun));
}

void ewep_ClearReload(DCB* gun) { fake_Record("ewep_ClearReload(%i)", dcb_GetIndex(gun)); }

const char* itemdef_GetWeaponName(const ItemDef*) { return combat_Fake.emplacedWeapon; }

int32_t wpn_FindTypeIndex(const char* name) {
    fake_Record("wpn_FindTypeIndex(%s)", name);
    // Unlike ammo_FindByName, this counts from 0 and answers -1 for no match, so slot 0 is a valid
    // type index.
    for (int32_t i = 0; i < 4; ++i)
        if (combat_Fake.weaponNames[i] != nullptr && std::strcmp(combat_Fake.weaponNames[i], name) == 0) return i;
    return -1;
}

int16_t wpn_GetKindWord(const WeaponType*) { return combat_Fake.kindWord; }

float charattr_GetValue(int32_t slot, int32_t code) {
    fake_Record("charattr_GetValue(%i,%i)", slot, code);
    return code == kCharAttrSoldierItem ? combat_Fake.soldierItem : 0.0f;
}
WeaponType* wpn_GetType(int32_t index) {
    // Both upper bounds matter, since a test sets weaponTypeCount and could exceed the array. With
    // a count of 2, indexes 0 and 1 give a type and 2 gives null; with a count of 9, index 4 still
    // gives null.
    return index >= 0 && index < combat_Fake.weaponTypeCount && index < kCombatFakeWeaponTypes
               ? &combat_FakeWeaponTypes[index]
               : nullptr;
}
// The type only decides between an answer and zero or null, here and in the getters below; all
// non-null types share the one value in combat_Fake.
int32_t wpn_GetHoldKind(const WeaponType* type) { return type ? combat_Fake.holdKind : 0; }
ModelRecord* wpn_GetWorldModel(const WeaponType* type) { return type ? combat_Fake.worldModel : nullptr; }
ModelRecord* wpn_GetViewModel(const WeaponType* type) { return type ? combat_Fake.viewModel : nullptr; }
int32_t wpn_GetViewNode(const WeaponType* type) { return type ? combat_Fake.viewNode : 0; }
const SoundEntry* wpn_GetHeadSound(const WeaponType* type) { return type ? combat_Fake.headSound : nullptr; }
int32_t wpn_GetHeatIncrement(const WeaponType* type) { return type ? combat_Fake.heatIncrement : 0; }
void wpn_GetAttachMatrix(FixPose* pose, int32_t, FixMatrix* matrix, DCB* gun, WeaponSlot*, int32_t) {
    fake_Record("wpn_GetAttachMatrix");
    // Without a gun, pose and matrix keep what the caller put in them; with one, either may be
    // null if it is not wanted.
    if (gun == nullptr) return;
    if (pose != nullptr) *pose = FixPose{gun->pos, gun->yaw, gun->pitch, gun->roll};
    if (matrix != nullptr) *matrix = gun->matrix;
}
void player_UpdateWeaponMatrix() { fake_Record("player_UpdateWeaponMatrix"); }
const FixMatrix* player_GetWeaponMatrix() { return &combat_Fake.viewWeaponMatrix; }
void farp_SetupItems() { fake_Record("farp_SetupItems"); }

// The weapon states the action table names: they do nothing.
int32_t wpn_std_null(ActionRecord*, WeaponSlot*, DCB*, int32_t) { return 0; }
// None of these weapon states writes to the log, so a test sees no lines from them.
int32_t wpn_std_idle(ActionRecord*, WeaponSlot*, DCB*, int32_t) { return 0; }
int32_t wpn_std_emptyidle(ActionRecord*, WeaponSlot*, DCB*, int32_t) { return 0; }
int32_t wpn_std_fire(ActionRecord*, WeaponSlot*, DCB*, int32_t) { return 0; }
int32_t wpn_std_recoil(ActionRecord*, WeaponSlot*, DCB*, int32_t) { return 0; }
int32_t wpn_std_reload(ActionRecord*, WeaponSlot*, DCB*, int32_t) { return 0; }
int32_t wpn_std_empty(ActionRecord*, WeaponSlot*, DCB*, int32_t) { return 0; }
int32_t wpn_std_switchto(ActionRecord*, WeaponSlot*, DCB*, int32_t) { return 0; }
int32_t wpn_std_switchfrom(ActionRecord*, WeaponSlot*, DCB*, int32_t) { return 0; }
int32_t wpn_std_switchrank(ActionRecord*, WeaponSlot*, DCB*, int32_t) { return 0; }
