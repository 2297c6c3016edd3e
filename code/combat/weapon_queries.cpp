// What the world's actions and the person skeleton read of a weapon type:
// its hold, models, head sound and the heat one shot adds.
#include "combat/weapon.h"
#include "combat/weapon_types.h"
#include "world/action.h"

int32_t wpn_GetHoldKind(const WeaponType* type) { return type != nullptr ? type->special_hold : 0; }
ModelRecord* wpn_GetWorldModel(const WeaponType* type) { return type != nullptr ? type->gfx3 : nullptr; }
ModelRecord* wpn_GetViewModel(const WeaponType* type) { return type != nullptr ? type->gfx1 : nullptr; }
const SoundEntry* wpn_GetHeadSound(const WeaponType* type) { return type != nullptr ? type->soundHead : nullptr; }

// The recoil action's two timings.
int32_t wpn_GetHeatIncrement(const WeaponType* type) {
    const ActionRecord* recoil = type != nullptr ? type->actions[3] : nullptr;
    if (recoil == nullptr) return 0;
    const int64_t sum = int64_t{recoil->delayStart} + recoil->delay;
    return sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : static_cast<int32_t>(sum);
}
