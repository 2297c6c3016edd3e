// What actions do when they run: the default action function, the control
// register pulses, the sounds and the particle effect from a weapon's point.
#include <cstring>

#include "combat/combat.h"
#include "combat/weapon.h"
#include "gfx/model_file.h"
#include "sound/sndtrig_game.h"
#include "world/action.h"
#include "world/attach.h"
#include "world/ctrlreg.h"
#include "world/skeleton.h"
#include "world/world.h"

namespace {

// Carries out an action's effects on the game. action_Null queues the follow-up, starts the
// register pulse, plays the sounds, emits the particle effect and heats a firing weapon. A pulse
// outlives that call: action_StartPulse fills an entry in action_Words, and action_StepPulses
// moves it on and writes its value to the control register. For particles, action_SpawnParticle
// has action_GetEmitterPoint work out the place and direction, with the object's own position as
// the fallback.
constexpr int32_t kPulseTop = 65535;

bool inTable(int32_t index) { return index >= 0 && index < kActionRecords; }

}  // namespace

int32_t action_Null(ActionRecord* action, WeaponSlot* slot, DCB* object, int32_t) {
    if (action == nullptr) return 0;
    action_QueueDelayed(action, slot);
    if (action->ctrlReg != 0) action_StartPulse(action, slot, object);
    if (object != nullptr) {
        action_PlaySound(action, slot, object, &object->pos);
        // A replayed network state had its closing sound from the sender.
        if (slot == nullptr || slot->phase != kWeaponPhaseNetwork) action_PlaySound2(action, slot, object, &object->pos);
        if (action->particle != 0) action_SpawnParticle(action, slot, object, 0);
    }
    if (slot != nullptr && slot->currentState == kWeaponStateFire) {
        // Only a cold weapon plays the head sound, so this must come before the heat is added
        // below.
        if (slot->heat == 0 && object != nullptr) {
            const SoundEntry* head = wpn_GetHeadSound(slot->type);
            if (head != nullptr) sound_PlayAtObject(head, &object->pos, object);
        }
        // Summed in 64 bits so that a large increment cannot overflow before the cap. An increment
        // of 100 with countdown 0x105 adds 100 + 5 + 4 = 109.
        const int64_t added = int64_t{wpn_GetHeatIncrement(slot->type)} + static_cast<uint8_t>(slot->countdown & 0xFF) + 4;
        slot->heat = wpn_AddHeat(slot->heat, static_cast<int32_t>(added < kWeaponHeatMax ? added : kWeaponHeatMax));
    }
    return 0;
}

void action_StartPulse(ActionRecord* action, WeaponSlot* slot, DCB*) {
    // A step of 0 or less would never leave 0..65535 and so never end.
    if (action == nullptr || action->ctrlReg <= 0 || action->ctrlReg >= kCtrlRegCount || action->ctrlRegInc <= 0)
        return;
    // A pulse keeps the index, not the pointer, so only a record of the table can have one.
    const int32_t index = static_cast<int32_t>(action - action_Words.records);
    if (!inTable(index)) return;
    for (ActionPulse& p : action_Words.pulses) {
        // Takes the first free entry without looking for the same action, so one action can have
        // several pulses running. With no entry free the request is dropped.
        if (p.action != 0) continue;
        // Above the top, a slot's pulse writes 65535 on its first step and
        // turns.
        p = ActionPulse{index + 1, 1, slot != nullptr ? kPulseTop + 1 : 0, action->ctrlRegInc};
        return;
    }
}

// With step 8192 a slot's pulse writes 65535, 57343 and so on down to 8191, then ends on the ninth
// call. Without a slot it first climbs 8192 to 57344, then 65535, before the same fall.
void action_StepPulses() {
    for (ActionPulse& p : action_Words.pulses) {
        if (p.action == 0) continue;
        if (!inTable(p.action - 1)) continue;
        const ActionRecord& a = action_Words.records[p.action - 1];
        const int64_t sum = static_cast<int64_t>(p.value) + p.step;
        if (sum < 0) {
            // action_StartPulse gives one round, so the first fall below 0 frees the entry, and
            // nothing is written to the register on that step. With rounds left it would turn at 0
            // and rise again.
            if (--p.rounds <= 0) {
                p = ActionPulse{};
                continue;
            }
            p.value = 0;
            p.step = -p.step;
        } else if (sum > kPulseTop) {
            p.value = kPulseTop;
            p.step = -p.step;
        } else {
            p.value = static_cast<int32_t>(sum);
        }
        // The register is read from the record at each step, so a record changed during a pulse
        // redirects it, and one without a register lets it run out unwritten.
        if (a.ctrlReg > 0 && a.ctrlReg < kCtrlRegCount) ctrlreg_Values[a.ctrlReg] = p.value;
    }
}

void action_PlaySound(ActionRecord* action, WeaponSlot*, DCB* object, const FixVec* position) {
    if (action != nullptr && action->startSound != nullptr && position != nullptr)
        sound_PlayAtObject(action->startSound, position, object);
}

void action_PlaySound2(ActionRecord* action, WeaponSlot*, DCB* object, const FixVec* position) {
    if (action != nullptr && action->endSound != nullptr && position != nullptr)
        sound_PlayAtObject(action->endSound, position, object);
}

void action_SpawnParticle(ActionRecord* action, WeaponSlot* slot, DCB* object, int32_t keep) {
    if (action == nullptr || action->particle == 0) return;
    WeaponType* type = slot != nullptr ? slot->type : nullptr;
    // Without a slot, the weapon type comes from the object's own weapon index.
    if (type == nullptr && object != nullptr) type = wpn_GetType(object->weaponIndex);
    ParticleEmitterRec emitter;
    // Zeroed because action_GetEmitterPoint can return early with most fields unset.
    std::memset(&emitter, 0, sizeof emitter);
    action_GetEmitterPoint(&emitter, object, action, type);
    // Set here as well because the fallback paths of action_GetEmitterPoint leave the effect
    // unset.
    emitter.effect = action->particle;
    emitter.object = object;
    emitter.keep = keep;
    emitter.slot = slot;
    ParticleSystem* system = particle_SpawnEffect(&emitter, 0);
    if (keep != 0 && slot != nullptr) {
        // The slot remembers both the system and the state it was started in.
        slot->attachedSystem = system;
        slot->attachedState = slot->currentState;
    }
}

const uint8_t* action_GetEmitterPoint(ParticleEmitterRec* emitter, DCB* object, ActionRecord* action,
                                      WeaponType* type) {
    if (emitter == nullptr) return nullptr;
    if (object == nullptr || action == nullptr) return nullptr;
    // First person means the local player's object, camera mode 0 and no optics in use.
    const int32_t firstPerson =
        object == player_LocalObject && camera_Mode == 0 && (object->flags & DCB_OPTICS) == 0 ? 1 : 0;
    ModelRecord* world = wpn_GetWorldModel(type);
    const uint8_t* point = nullptr;
    const ModelRecord* pointModel = nullptr;
    if (world != nullptr) {
        // User points are 1-based in the record, hence the minus 1; 0, for none, becomes -1.
        point = model_GetAttachPoint(world, action->userPoint - 1);
        pointModel = world;
    }
    int32_t fromView = 0;
    if (firstPerson != 0) {
        ModelRecord* view = wpn_GetViewModel(type);
        const uint8_t* fp = view != nullptr ? model_GetAttachPoint(view, action->fpUserPoint - 1) : nullptr;
        // The view model's point replaces the world model's only when it exists. The model has to
        // change with it, since the pose below is worked out from the pair.
        if (fp != nullptr) {
            point = fp;
            pointModel = view;
            fromView = 1;
        }
    }
    // A world model is required even when the view model supplied a point.
    if (point == nullptr || world == nullptr) {
        emitter->pos = object->pos;
        return nullptr;
    }
    FixPose pose{};
    FixVec direction{};
    FixMatrix matrix;
    // On a vehicle the position comes from the mount, not from the user point, unless the view
    // model's point is in use.
    if (object->vehicle != nullptr && fromView == 0) {
        // The mount's forward axis.
        wpn_GetAttachMatrix(&pose, 0, &matrix, object->vehicle, object->weapon, 0);
        const FixVec ahead{kFixOne, 0, 0};
        math_FixRotateVector(&matrix, &ahead, &direction);
    } else {
        // The weapon as held is the type's, in the object's slot or alone.
        WeaponSlot alone{};
        alone.type = type;
        // The object's slot is used only if it holds this very type; otherwise a zeroed
        // stand-alone slot carries the type, so that another weapon's state does not shape the
        // pose.
        WeaponSlot* held = object->weapon != nullptr && object->weapon->type == type ? object->weapon : &alone;
        org_GetWeaponPose(object, held, &matrix, &pose, firstPerson);
        model_GetAttachPointPose(&pose, &matrix, &direction, object, point, pointModel);
    }
    // Only this path sets the mode, as only here has a direction been worked out.
    emitter->mode = kEmitterAtPoint;
    emitter->effect = action->particle;
    emitter->pos = pose.pos;
    emitter->dir = direction;
    return point;
}
