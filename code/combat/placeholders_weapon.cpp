// Until a weapon type's models and sounds are resolved it has no model,
// sound or heat; a mounted weapon's pose is the gun's own; the first-person weapon
// matrix is the identity.
#include "combat/weapon.h"
#include "world/dcb.h"

namespace {
constexpr FixMatrix kIdentity{{{kFixOne, 0, 0, 0}, {0, kFixOne, 0, 0}, {0, 0, kFixOne, 0}, {0, 0, 0, kFixOne}}};
}  // namespace

int32_t wpn_GetHoldKind(const WeaponType*) { return 0; }
ModelRecord* wpn_GetWorldModel(const WeaponType*) { return nullptr; }
ModelRecord* wpn_GetViewModel(const WeaponType*) { return nullptr; }
int32_t wpn_GetViewNode(const WeaponType*) { return 0; }
const SoundEntry* wpn_GetHeadSound(const WeaponType*) { return nullptr; }
int32_t wpn_GetHeatIncrement(const WeaponType*) { return 0; }

void wpn_GetAttachMatrix(FixPose* pose, int32_t, FixMatrix* matrix, DCB* gun, WeaponSlot*, int32_t) {
    if (gun == nullptr) return;
    if (pose != nullptr) *pose = FixPose{gun->pos, gun->yaw, gun->pitch, gun->roll};
    if (matrix != nullptr) *matrix = gun->matrix;
}

void player_UpdateWeaponMatrix() {}
const FixMatrix* player_GetWeaponMatrix() { return &kIdentity; }
