// The combat entry points as the program's tests watch them: until the
// definitions are read the table stays as it is, and the calls are recorded. There is no local player unless
// a test makes one; its mouse handler hands every button and wheel event to the bindings, and its weapon is
// never scoped unless a test says so.
#include "fakes/combat_fake.h"

#include <cstring>

#include "combat/combat.h"
#include "combat/weapon.h"
#include "fakes/fake_log.h"
#include "runtime/game/input_sample.h"
#include "runtime/sys_mouse.h"

CombatFakeSetup combat_Fake;
WeaponType combat_FakeWeaponTypes[kCombatFakeWeaponTypes] = {{0}, {1}, {2}, {3}};

void combat_ResetFake() {
    combat_Fake = CombatFakeSetup{};
    combat_Reset();
}

int32_t player_IsScoped() { return combat_Fake.scoped; }

void player_MouseHandler(uint32_t event, uint32_t) {
    if (event != MOUSE_MOVE) input_MouseEventToBindings(event);
}

void charattr_Load() { fake_Record("charattr_Load"); }
void powerup_FreeDefs() { fake_Record("powerup_FreeDefs"); }
void ammo_FreeDefs() { fake_Record("ammo_FreeDefs"); }

int32_t itemdef_Load(const char* fileName, uint32_t key) {
    fake_Record("itemdef_Load(%s,%08X)", fileName, key);
    return 1;
}

void itemdef_LoadNames(const TextTable*) { fake_Record("itemdef_LoadNames"); }

void itemdef_LoadHitParams(const char* fileName, uint32_t key) {
    fake_Record("itemdef_LoadHitParams(%s,%08X)", fileName, key);
}

void wpnhandler_BindByName(const char* name, ItemDef*) { fake_Record("wpnhandler_BindByName(%s)", name); }

void itemdef_ClearMissionFields() { fake_Record("itemdef_ClearMissionFields"); }
void player_StepDisplayCounter() { fake_Record("player_StepDisplayCounter"); }
void wpnslots_StepAll() { fake_Record("wpnslots_StepAll"); }
void player_SaveWeaponRecord() { fake_Record("player_SaveWeaponRecord"); }
void player_DropCurrentWeapon(DCB* object, int32_t flag) {
    fake_Record("player_DropCurrentWeapon(%i,%i)", dcb_GetIndex(object), flag);
}

int32_t item_IndexOfId(uint32_t itemId) {
    for (int32_t i = 0; i < itemdef_Count && i < kItemDefMax; ++i)
        if (itemdef_Table[i].itemId == itemId) return i;
    return 0;
}

int32_t item_NewObjectId() {
    const int32_t id = item_ObjectIdsUsed < combat_Fake.objectIdLimit ? item_ObjectIdsUsed++ : -1;
    fake_Record("item_NewObjectId=%i", id);
    return id;
}

void burn_StepEffects() { fake_Record("burn_StepEffects"); }
void round_StepAll() { fake_Record("round_StepAll"); }

int32_t round_TraceObjects(DCB* first, int32_t count, RoundTrace* trace, int32_t mode) {
    fake_Record("round_TraceObjects(%i,%i)", count, mode);
    int32_t result = 1;
    for (int32_t i = 0; i < combat_Fake.traceHitCount; ++i) {
        const CombatFakeTraceHit& h = combat_Fake.traceHits[i];
        if (h.object < first || h.object >= first + count || h.distance >= trace->hitDist) continue;
        bool excluded = false;
        for (DCB* e : trace->exclude) excluded = excluded || e == h.object;
        if (excluded) continue;
        trace->hitObject = h.object;
        trace->hitDist = h.distance;
        result = 0;
    }
    return result;
}

void ewep_PlaceUserAtGun(DCB*, DCB*) { fake_Record("ewep_PlaceUserAtGun"); }

void powerup_Pickup(DCB* person, DCB* powerup) {
    fake_Record("powerup_Pickup(%i,%i)", dcb_GetIndex(person), dcb_GetIndex(powerup));
}
int32_t ammo_FindByName(const char* name) {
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
void round_SpawnDebrisRound(const FixPose* pose, int32_t speed) {
    fake_Record("round_SpawnDebrisRound(%u,%u,%i)", pose->yaw, pose->pitch, speed);
}

WeaponType* wpn_GetType(int32_t index) {
    return index >= 0 && index < combat_Fake.weaponTypeCount && index < kCombatFakeWeaponTypes
               ? &combat_FakeWeaponTypes[index]
               : nullptr;
}
int32_t wpn_GetHoldKind(const WeaponType* type) { return type ? combat_Fake.holdKind : 0; }
ModelRecord* wpn_GetWorldModel(const WeaponType* type) { return type ? combat_Fake.worldModel : nullptr; }
ModelRecord* wpn_GetViewModel(const WeaponType* type) { return type ? combat_Fake.viewModel : nullptr; }
int32_t wpn_GetViewNode(const WeaponType* type) { return type ? combat_Fake.viewNode : 0; }
const SoundEntry* wpn_GetHeadSound(const WeaponType* type) { return type ? combat_Fake.headSound : nullptr; }
int32_t wpn_GetHeatIncrement(const WeaponType* type) { return type ? combat_Fake.heatIncrement : 0; }
void wpn_GetAttachMatrix(FixPose* pose, int32_t, FixMatrix* matrix, DCB* gun, WeaponSlot*, int32_t) {
    fake_Record("wpn_GetAttachMatrix");
    if (gun == nullptr) return;
    if (pose != nullptr) *pose = FixPose{gun->pos, gun->yaw, gun->pitch, gun->roll};
    if (matrix != nullptr) *matrix = gun->matrix;
}
void player_UpdateWeaponMatrix() { fake_Record("player_UpdateWeaponMatrix"); }
const FixMatrix* player_GetWeaponMatrix() { return &combat_Fake.viewWeaponMatrix; }
