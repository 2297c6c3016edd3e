// Destroying an object with everything attached to it, resetting a
// person's state, and moving an object back to its stored pose.
#include <cstring>

#include "ai/ai.h"
#include "combat/combat.h"
#include "gfx/face.h"
#include "gfx/light.h"
#include "hud/hud.h"
#include "mission/mission.h"
#include "particles/particles.h"
#include "render/render.h"
#include "session/session.h"
#include "sound/sound_emit.h"
#include "world/animmap.h"
#include "world/bms.h"
#include "world/dcb_manage.h"
#include "world/los.h"
#include "world/obj_hull.h"
#include "world/obj_motion.h"
#include "world/person_ext.h"
#include "world/world.h"

namespace {

// Takes an object out of the world by undoing its ties to other systems one at a time and then
// zeroing its slot. The order matters: the steps that read the object's fields come before
// dcb_FreeSlot, and those after it use only its address. The other two functions keep objects
// alive: one resets a person's animation state and makes others drop him as a target, the other
// puts an object back at its stored pose and finds its support again.
constexpr int32_t kSupportAbove = 0x8000;    // 0.5
constexpr int32_t kSupportBelow = 0xA0000;   // 10.0

bool HasAttribute(const DCB* d, uint32_t bits) { return d->def != nullptr && (d->def->attributes & bits) != 0; }

bool IsPerson(const DCB* d) { return d->def != nullptr && d->def->kind == ITEMDEF_KIND_PERSON; }

// The mounted weapons attached at load share their owner's event number.
// The loop skips empty slots, so the recursion ends at the freed ones.
void DestroyEventMates(DCB* owner) {
    const uint8_t event = owner->eventId;
    for (int32_t i = 0; i < dcb_ItemCount; ++i) {
        DCB* d = &dcb_Items[i];
        if (d == owner || d->defIndex == 0 || d->eventId != event) continue;
        // Only mounted weapons are destroyed, and dcb_Destroy starts no scan for those, so the
        // nesting goes one level deep.
        if (HasAttribute(d, ITEMDEF_EWEAP)) dcb_Destroy(d);
    }
}

}  // namespace

void dcb_RemoveScars(DCB* object) {
    if (object != nullptr) scar_RemoveObject(object);
}

void dcb_Destroy(DCB* object) {
    if (!dcb_IsLive(object)) return;
    if (object->anim != nullptr) {
        animmap_FreeObjectAnim(object);
        object->anim = nullptr;
    }
    if (object->face != 0) {
        face_Free(object->face);
        object->face = 0;
    }
    if (hud_KeptObject == object) hud_KeptObject = nullptr;

    if (IsPerson(object)) {
        // Dropping reads the carrier's position, angles and floor contacts, so it has to happen
        // while the record is still filled.
        dcb_DropCarried(object);
        if (mission_EndState != kMissionEndStateEnded && !save_LoadPending && object->vehicle != nullptr)
            seat_DetachRider(object, object->vehicle);
    }

    dcb_RemoveScars(object);
    if (object->particles != nullptr) particle_DetachFromObject(object);
    shadow_RemoveCaster(object);
    object->shadow = 0;
    if (object->light != 0) {
        light_Free(object->light);
        object->light = 0;
    }
    ai_ForgetObject(object);
    object->brain = nullptr;

    if (object->flags & DCB_PLAYER) client_ClearReceiveFlags(object);

    ai_ReleaseController(object);
    if (object->person != nullptr) {
        // The extension record is wiped in place and then unlinked; it is not released to the heap
        // here.
        std::memset(static_cast<void*>(object->person), 0, sizeof(PersonExt));
        object->person = nullptr;
    }

    // Destroying a mounted weapon by itself leaves its owner and the owner's other weapons
    // standing.
    if (object->eventId != 0 && !HasAttribute(object, ITEMDEF_EWEAP)) {
        DestroyEventMates(object);
        object->eventId = 0;
    }

    if ((object->flags & DCB_CARRIED) && HasAttribute(object, ITEMDEF_NOHUD)) {
        if (DCB* carrier = dcb_Carrier(object)) seat_DetachRider(carrier, object);
    }

    object->changed = 0;
    dcb_FreeSlot(object);
    sound_RemoveObjectEmitters(object);
    // The crosshair link is a plain pointer without a generation, so it would go on pointing at
    // the emptied slot if it were not cleared here.
    if (player_LocalObject != nullptr && player_LocalObject->crosshairObject() == object)
        player_LocalObject->crosshairObject() = nullptr;
}

void dcb_ResetPersonState(DCB* person, int32_t state) {
    if (person == nullptr) return;
    person->animState = state;
    person->animRequest = 0;
    person->animState2 = 0;
    person->reviving = 0;
    for (int32_t i = 0; i < dcb_PeopleCount; ++i) {
        DCB* d = &dcb_People[i];
        if (d == person || d->defIndex == 0 || d->person == nullptr) continue;
        // A stale target resolves to null, never equals person, and is left as it is.
        if (dcb_Resolve(d->person->target) != person) continue;
        d->person->target = DcbRef{};
        d->person->aiFlags &= ~PEXT_SPOTTED_DEAD;
    }
    obj_RelinkAll();
}

int32_t dcb_ApplyStoredPosition(DCB* object) {
    if (object == nullptr || object->person == nullptr) return 0;
    const PersonExt* p = object->person;
    // An object already at exactly this position and yaw counts as not moved: the result is 0 and
    // nothing is broadcast.
    if (p->storedPos.x == object->pos.x && p->storedPos.y == object->pos.y && p->storedPos.z == object->pos.z &&
        p->storedYaw == object->yaw)
        return 0;
    object->pos = p->storedPos;
    object->yaw = p->storedYaw;
    dcb_BuildMatrix(object);
    // The search line is vertical: for an object at height 5.0 it runs from 5.5 down to -5.0.
    const FixVec start{object->pos.x, object->pos.y, object->pos.z + kSupportAbove};
    const FixVec end{object->pos.x, object->pos.y, object->pos.z - kSupportBelow};
    object->support = dcb_MakeRef(los_NearestStructure(object, &start, &end));
    obj_FindSupport(object);
    if (mp_IsMultiplayer && mp_IsHost) server_BroadcastObjectState(object);
    return 1;
}
