// The local player's weapons on the ground: dropping the current one in
// front of the object, claiming one lying there, whether an object's weapon
// is drawn, and the item definition of weapons lying on the ground.
#include "combat/player.h"
#include "session/session.h"
#include "world/camera.h"
#include "world/obj_motion.h"

namespace {

// Dropping and picking up both end in a message from the client, and neither touches the lying
// object itself. A drop works out the weapon slot and a pose ahead of the player and sends them. A
// pick-up first claims a slot in the local weapon set, then queues the item's index and makes that
// slot current. The remaining functions decide whether an object's weapon shows, and prepare the
// definition and object of a weapon on the ground, where the spawn callback copies the
// definition's update into the object.
constexpr int32_t kSeatLeave = 2;
constexpr uint32_t kMessagePickUp = 25;
constexpr uint32_t kDroppedAttributes = 0x30;  // Movecb, Powerup
constexpr uint32_t kThinkNever = 0x1000000;

// Only types with kWeaponNoClipsNoDraw can be hidden this way. The count comes from ammo_GetCount
// alone, so rounds in the slot's clip do not keep the weapon in sight.
bool noRoundsToDraw(const WeaponSlot* slot, const DCB* object) {
    const WeaponType* type = slot->type;
    return (type->flags & kWeaponNoClipsNoDraw) != 0 && ammo_GetCount(type->ammoclass, object) == 0;
}

// Sets the countdown anew on each call, so a think that does run puts the next one off by another
// 16,777,216 counts.
void thinkNever(DCB* object, int32_t, int32_t) { object->thinkCountdown = kThinkNever; }

}  // namespace

// Sends the drop and returns 1, or returns 0 when there is nothing to send. The slot keeps its
// type here.
int32_t player_DropWeapon(DCB* object) {
    if (object == nullptr) return 0;
    WeaponSlot* slot = object->weapon;
    WeaponSet* set = player_State.weapons;
    // During a switch the weapon being put away is the one to drop; player_MoveWeaponModel records
    // its slot. A zero means no switch, as player_Reset leaves it, so slot 0 never overrides the
    // object's own weapon.
    if (set != nullptr && player_State.switchFromSlot > 0 && player_State.switchFromSlot < kWeaponSlots &&
        set->slots[player_State.switchFromSlot].type != nullptr)
        slot = &set->slots[player_State.switchFromSlot];
    if (slot == nullptr || slot->type == nullptr) return 0;
    if (object->vehicle != nullptr) seat_SendChange(object, object->vehicle, kSeatLeave);
    const WeaponType* type = slot->type;
    if ((type->flags & kWeaponNotDropable) != 0) return 0;
    int32_t sine = 0, cosine = 0;
    math_SinCos(object->yaw, &sine, &cosine);
    // One unit ahead along the yaw (the 2.22 values as 16.16).
    FixPose at{{object->pos.x + (cosine >> 6), object->pos.y + (sine >> 6), object->pos.z},
               object->yaw, object->pitch, object->roll};
    client_SendPlayerState(object, &at, wpn_TypeIndexOf(type), item_IndexOfId(static_cast<uint32_t>(type->powerupItemId)));
    return 1;
}

void player_DropCurrentWeapon(DCB* object) {
    if (object != nullptr && client_IsConnected() != 0) player_DropWeapon(object);
}

int32_t player_PickUpWeapon(DCB* object, DCB* item) {
    if (object == nullptr || item == nullptr || object != dcb_Resolve(player_State.object)) return 0;
    if ((object->flags & DCB_DEAD) != 0 || (item->flags & DCB_CARRIED) != 0) return 0;
    WeaponSet* set = player_State.weapons;
    if (set == nullptr) return 0;
    // The claim has to succeed before anything is sent, so a full or unsuitable set costs no
    // message.
    WeaponSlot* slot = wpnslots_ClaimForObject(set->slots, player_State.object, item);
    if (slot == nullptr) return 0;
    uint8_t message[8];
    const uint32_t global = static_cast<uint32_t>(dcb_GetIndex(item));
    const uint32_t none = 0xFFFFFFFFu;
    // Two 32-bit values, low byte first: index 0x1234 goes out as 34 12 00 00, followed by four FF
    // bytes.
    for (int32_t i = 0; i < 4; ++i) {
        message[i] = static_cast<uint8_t>(global >> (8 * i));
        message[4 + i] = static_cast<uint8_t>(none >> (8 * i));
    }
    client_QueueMessage(kMessagePickUp, 1, 0, message, sizeof message);
    player_SetCurrentWeapon(static_cast<int32_t>(slot - set->slots));
    return 1;
}

// The local player needs a typed weapon with a view model. Other objects are judged more loosely:
// one with no weapon still gives 1, but being in a vehicle gives 0.
int32_t player_CanDrawWeapon(const DCB* object) {
    if (object == nullptr) return 1;
    if ((object->flags & DCB_DEAD) != 0) return 0;
    const WeaponSlot* slot = object->weapon;
    if (object == dcb_Resolve(player_State.object)) {
        if (slot == nullptr || slot->type == nullptr) return 0;
        if (noRoundsToDraw(slot, object) || wpn_GetViewModel(slot->type) == nullptr) return 0;
        const DCB* gun = object->vehicle;
        if (gun != nullptr && gun->def != nullptr && (gun->def->attributes & ITEMDEF_EWEAP) != 0 &&
            camera_Mode != kCameraEye)
            return 0;
        return 1;
    }
    if (object->vehicle != nullptr) return 0;
    if (slot != nullptr && slot->type != nullptr && noRoundsToDraw(slot, object)) return 0;
    return 1;
}

void player_InitDroppedWeaponDef(ItemDef* definition) {
    if (definition == nullptr) return;
    // Added to the attributes already there, while the fields below are overwritten.
    definition->attributes |= kDroppedAttributes;
    definition->hitPoints = -1;
    definition->secondMax = -1;
    definition->kind = ITEMDEF_KIND_OBJECT;
    definition->model = nullptr;
    definition->update = powerup_Think;
    definition->spawn = powerup_InitObject;
    definition->powerupBaseTime = 0;
    definition->powerupAddTime = 0;
}

void powerup_InitObject(DCB* object) {
    if (object == nullptr) return;
    object->defIndex = object->def != nullptr ? static_cast<uint32_t>(item_IndexOfDef(object->def)) : 0;
    object->controlUpdate = object->def != nullptr ? object->def->update : nullptr;
    object->classThink = thinkNever;
    object->kind.building.firstDoor = -1;
}
