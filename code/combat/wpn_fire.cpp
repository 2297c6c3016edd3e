// The shot: the fire state's check and its work (the round sent to round
// creation, the clip, the burst, the noise the AI hears, the heat), and
// rounds fired without a slot.
#include "combat/ammo.h"
#include "combat/combat.h"
#include "combat/weapon_types.h"
#include "combat/wpn_state.h"
#include "combat/wpn_std.h"
#include "combat/wpnslots.h"
#include "particles/particles.h"
#include "render/render.h"
#include "runtime/game_flags.h"
#include "session/session.h"
#include "sound/sndtrig_game.h"
#include "world/action.h"
#include "world/dcb_effects.h"
#include "world/world.h"

namespace {

// The AI hears a shot as far as its sound carries.
void postShotNoise(ActionRecord* action, DCB* owner) {
    if (action->startSound == nullptr) return;
    int64_t range = sound_GetRange(action->startSound);
    // The event takes a 32-bit range, so a larger value is clamped rather than cut to its low
    // bits.
    if (range == 0) return;
    if (range > INT32_MAX) range = INT32_MAX;
    if (range < INT32_MIN) range = INT32_MIN;
    dcb_AddTimedAreaEvent(&owner->pos, static_cast<int32_t>(range), owner->team, kWeaponAreaEventKind, 0, owner,
                          kWeaponAreaEventShot);
}

}  // namespace

// Returns 1 when the slot may fire. Otherwise it returns 0 and, if the slot has a type, also
// requests the state to go to instead, so it is not a pure query.
int32_t wpn_CheckFire(WeaponSlot* slot, DCB* owner) {
    if (slot == nullptr || slot->type == nullptr) return 0;
    const WeaponType* type = slot->type;
    if (owner != nullptr && int64_t{owner->pos.z} < int64_t{env_WaterLevel} - kWeaponWaterMargin &&
        (type->flags & kWeaponUnderwater) == 0) {
        slot->requestedState = kWeaponStateEmpty;
        return 0;
    }
    if (type->clipsize == -1) {
        const int32_t count = ammo_GetCount(type->ammoclass, owner);
        // Without a clip, each shot needs unitsPerRound from the carried store. A negative count
        // does not block the shot.
        if ((game_Flags & kGameFlagInfiniteAmmo) == 0 && count >= 0 && count < type->unitsPerRound) {
            slot->requestedState = kWeaponStateEmptyIdle;
            return 0;
        }
        return 1;
    }
    if (wpn_IsLoaded(slot, owner) != 0) return 1;
    // The clip cannot fire: with ammunition still carried the weapon goes to recoil, with none to
    // empty idle.
    slot->requestedState = ammo_GetCount(type->ammoclass, owner) <= 0 ? kWeaponStateEmptyIdle : kWeaponStateRecoil;
    return 0;
}

int32_t wpn_std_fire(ActionRecord* action, WeaponSlot* slot, DCB* owner, int32_t) {
    if (owner == nullptr || slot == nullptr || action == nullptr) return 0;
    // The check comes first in the condition, so it runs on each step and may replace the
    // requested state even after the shot. Only a freshly entered state is abandoned here.
    if (wpn_CheckFire(slot, owner) == 0 && slot->phase == kWeaponPhaseEntered) {
        slot->phase = kWeaponPhaseDone;
        slot->countdown = 0;
        return 0;
    }
    WeaponType* type = slot->type;
    // The done phase keeps one entry into the fire state to one shot; until the countdown ends
    // only the animation runs.
    if (slot->countdown != 0 || type == nullptr || slot->phase == kWeaponPhaseDone) {
        wpn_PresentAnimOnly(action, slot, owner);
        return 0;
    }
    LaunchPose pose{};
    dcb_GetLaunchPose(&pose, owner, slot);
    client_SendFiredRound(&pose, owner, 0, 2, owner->weaponIndex, slot->fireParameter);
    if (type->clipsize != -1) wpn_ConsumeRound(slot, owner);
    // Counts 0, 2, 1, 0, so three shots complete a cycle.
    if ((type->flags & kWeaponBurst) != 0) slot->burstCounter = slot->burstCounter == 0 ? 2 : slot->burstCounter - 1;
    // Must precede wpn_Present: seen from outside, a state already shown spawns its particle only
    // at countdown 0 with recoil requested. The countdown is therefore also set later.
    slot->requestedState = kWeaponStateRecoil;
    wpn_Present(action, slot, owner, 1);
    postShotNoise(action, owner);
    // The head sound plays only on a shot from zero heat, so this test must come before the heat
    // is added.
    if (slot->heat == 0) {
        const SoundEntry* head = wpn_GetHeadSound(type);
        if (head != nullptr) sound_PlayAtObject(head, &owner->pos, owner);
    }
    slot->heat = wpn_AddHeat(slot->heat, wpn_GetHeatIncrement(type) + slot->countdown + 4);
    slot->countdown = action->delay;
    if (slot->phase == kWeaponPhaseShown) action_PlaySound2(action, slot, owner, &owner->pos);
    slot->phase = kWeaponPhaseDone;
    return 0;
}

// Gives a unit vector: at yaw and pitch 0 both cosines are 2^22, and their product 2^44 shifted by
// 28 is 65536, or 1.0. The product needs 64 bits.
FixVec wpn_AimDirection(BinAngle yaw, BinAngle pitch) {
    int32_t sy = 0, cy = 0, sp = 0, cp = 0;
    math_SinCos(yaw, &sy, &cy);
    math_SinCos(pitch, &sp, &cp);
    // 2.22 products to 16.16.
    return FixVec{static_cast<int32_t>((int64_t{cy} * cp) >> 28), static_cast<int32_t>((int64_t{sy} * cp) >> 28),
                  static_cast<int32_t>(sp >> 6)};
}

void wpn_FireAmmo(LaunchPose* pose, DCB* object, int32_t ammo) {
    if (pose == nullptr) return;
    // Sent before the index is checked; a bad index only skips the launch sound and effect.
    client_SendFiredRound(pose, object, 0, 1, ammo, 0);
    if (ammo < 0 || ammo >= ammo_Count) return;  // no round was made either
    const AMMODEFS* a = ammo_GetDef(ammo);
    if (a == nullptr) return;
    if (a->ai_launch != nullptr) sound_PlayAtDelayed(a->ai_launch, &pose->pos, object);
    if (a->ai_launcheffect != 0) {
        // The effect takes its direction from a source object's velocity.
        DCB aim{};
        aim.velocity = wpn_AimDirection(pose->yaw, pose->pitch);
        aim.pos = pose->pos;
        particle_SpawnEffectAt(object, &aim, &pose->pos, a->ai_launcheffect);
    }
}
