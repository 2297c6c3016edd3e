// The local player's set-up at mission start, the models of the clients'
// characters, and its slot block: restocked from the loadout, kept for a
// re-entry.
#include <cmath>
#include <cstring>

#include "combat/charattr.h"
#include "combat/player.h"
#include "frontend/frontend.h"
#include "mission/mission.h"
#include "net/net.h"
#include "runtime/errlog.h"
#include "session/session.h"
#include "sound/sndtrig.h"
#include "sound/sndtrig_game.h"
#include "world/dcb_manage.h"

namespace {

// Sets up the local player's state and decides which WeaponSet it uses: the client record's if
// there is one, otherwise player_WeaponSet. The set is either stocked from the loadout or refilled
// from slots kept earlier. player_KeepWeaponBlock must run before player_initPlayer for a
// re-entry, because the latter clears player_State and with it the pointer to the old set.
constexpr uint32_t kMissionNightFlag = 0x100000;
constexpr int32_t kMapScaleMin = 0x1000;  // 0.0625
constexpr int32_t kMapScaleMax = 0x10000;
constexpr int32_t kAimHeight = 0xB333;    // 0.7 units
constexpr uint32_t kItemMpCharacter = 5304;
constexpr uint32_t kItemMpCharacterAlt = 5307;
constexpr int32_t kCharattrLookItem = 10;  // 10..12 by the mission's character variant

// The first of the people in play as a player with the object id.
DCB* findPlayerObject(uint32_t objectId) {
    for (int32_t i = 0; i < kDcbPeople; ++i) {
        DCB* d = &dcb_People[i];
        // A defIndex of 0 marks an entry not in play, whatever its other fields still hold.
        if (d->defIndex != 0 && (d->flags & DCB_PLAYER) != 0 && d->objectId == objectId) return d;
    }
    return nullptr;
}

// The block's starting rounds and clip states, mirrored into the record.
void stockBlock(WeaponSet* set, DcbRef owner, int32_t character) {
    // The order matters: the slots are emptied, then loaded, then the ammunition is worked out
    // from them, and the clip states come from the finished slots.
    wpnslots_ClearAll(set->slots, owner);
    wpnslots_loadall(set->slots, owner, &player_State.loadout);
    wpnslots_StartAmmoByClass(set->slots, set->pools, character);
    wpnslots_UpdateClipStates(set->clips, set->slots, owner);
    // The sizes are those of the player_State copies, so these arrays must match the set's in type
    // and length.
    std::memcpy(player_State.startRounds, set->pools, sizeof player_State.startRounds);
    std::memcpy(player_State.clipStates, set->clips, sizeof player_State.clipStates);
}

void enableItem(uint32_t itemId) {
    const int32_t index = item_IndexOfId(itemId);
    // item_IndexOfId answers 0 for an id it does not find, so index 0 cannot be told from a miss
    // and is not enabled.
    if (index > 0) dcb_EnableItemType(index);
}

}  // namespace

int32_t player_initPlayer() {
    // Everything set below relies on this, and it must come before the first assignment.
    std::memset(static_cast<void*>(&player_State), 0, sizeof player_State);
    // A larger map value gives a smaller scale: 0 gives 0x10000, and 0xF800 gives 0x800, raised to
    // kMapScaleMin. The 64-bit difference cannot overflow.
    const int64_t scale = int64_t{kMapScaleMax} - mission_GetMapValue();
    const int32_t mapScale = static_cast<int32_t>(scale < kMapScaleMin ? kMapScaleMin : scale > kMapScaleMax ? kMapScaleMax : scale);
    player_State.mapScale[0] = player_State.mapScale[1] = mapScale;
    player_State.lockOnSound = sndtrig_FindEntry("LPLOCKONME", &sound_GameBank);
    player_State.dotSize = 1;
    if ((mission_GetHeaderFlags() & kMissionNightFlag) != 0) player_State.nightMode = 1;
    // Cleared before the search, so that a failed set-up leaves no pointer to an earlier mission's
    // object.
    player_LocalObject = nullptr;

    DCB* object = findPlayerObject(mission_StartRecord.playerObjectId);
    if (object == nullptr) return 0;

    const DcbRef owner = dcb_MakeRef(object);
    player_State.object = owner;
    player_LocalObject = object;
    player_State.selectedSlot = kPlayerStartSlot;
    object->playerSlot = mission_StartRecord.characterSlot;
    std::memset(object->name, 0, sizeof object->name);
    // The length is bounded by the record's field, so a name that fills it without a terminator is
    // not read past its end.
    std::memcpy(object->name, mission_StartRecord.playerName,
                strnlen(mission_StartRecord.playerName, sizeof mission_StartRecord.playerName));
    object->name[sizeof object->name - 1] = '\0';
    object->netPlayerId = transportLocalPlayerId;
    plrsave_BuildNameList(&player_State.loadout, fe_GetProfileLoadout());
    object->eyeOffset = FixVec{0, 0, kAimHeight};

    const ClientRecord* client = server_FindClientByObject(object);
    WeaponSet* set = client != nullptr ? client->weapons : nullptr;
    if (set == nullptr) {
        set = &player_WeaponSet;
        errlog_Write("player_initPlayer: not using net weapon slots");
    }
    player_State.weapons = set;

    if (player_KeepWeapons != 0) {
        // Only the slots are carried over here; the set's pools and clips are left as they are.
        if (set != &player_WeaponSet)
            for (int32_t i = 0; i < kWeaponSlots; ++i) set->slots[i] = player_WeaponSet.slots[i];
        // The kept slots still name the owner they had when saved, so they are given to the new
        // object.
        for (WeaponSlot& slot : set->slots) slot.owner = owner;
        // With -1 or an emptied slot no weapon is selected here.
        if (player_KeptSlot >= 0 && player_KeptSlot < kWeaponSlots && set->slots[player_KeptSlot].type != nullptr)
            player_SetCurrentWeapon(player_KeptSlot);
    } else {
        // Stocked first, so the selection below finds loaded slots.
        stockBlock(set, owner, mission_StartRecord.characterSlot);
        player_SelectWeaponSlot(kPlayerStartSlot);
        player_SelectWeaponCategory(kPlayerStartSlot);
        player_State.heliControlOption = mission_StartRecord.heliControlOption;
        errlog_Write("player_initplayer: loading all weapons for dev");
    }
    object->flags &= ~DCB_CARRIED;
    return 1;
}

void player_LoadClientCharacterModels() {
    if (mp_IsHost == 0) return;
    int32_t variant = mission_GetCharacterVariant();
    // An unknown variant falls back to 0, keeping the attribute within 10..12.
    if (variant < 0 || variant > 2) variant = 0;
    for (int32_t i = 0; i < kSessionClientRecords; ++i) {
        const ClientRecord* client = server_GetClientSlot(i);
        if (client == nullptr) continue;
        if (mp_IsMultiplayer != 0) {
            // In multiplayer the model depends only on flagWord; the client's character is not
            // consulted.
            enableItem(client->flagWord != 0 ? kItemMpCharacterAlt : kItemMpCharacter);
            continue;
        }
        int32_t itemId = 0;
        if (charattr_GetRawValue(client->character, kCharattrLookItem + variant, &itemId) != 0 && itemId > 0)
            enableItem(static_cast<uint32_t>(itemId));
    }
}

void player_RestockWeapons() {
    DCB* object = dcb_Resolve(player_State.object);
    const ClientRecord* client = object != nullptr ? server_FindClientByObject(object) : nullptr;
    // The set is looked up again instead of taken from player_State.weapons. Without an object or
    // a client record the local block is restocked.
    WeaponSet* set = client != nullptr && client->weapons != nullptr ? client->weapons : &player_WeaponSet;
    stockBlock(set, player_State.object, object != nullptr ? object->playerSlot : mission_StartRecord.characterSlot);
}

void player_KeepWeaponBlock() {
    WeaponSet* set = player_State.weapons;
    if (set == nullptr) return;
    // When the player already uses the local block, the slots are where they have to be.
    if (set != &player_WeaponSet)
        for (int32_t i = 0; i < kWeaponSlots; ++i) player_WeaponSet.slots[i] = set->slots[i];
    const DCB* object = dcb_Resolve(player_State.object);
    const WeaponSlot* current = object != nullptr ? object->weapon : nullptr;
    // The weapon is kept as an index because the pointer belongs to the old set. One pointing
    // outside the set's slots, or none, gives -1, which player_initPlayer takes as nothing to
    // select.
    player_KeptSlot = current != nullptr && current >= set->slots && current < set->slots + kWeaponSlots
                          ? static_cast<int32_t>(current - set->slots)
                          : -1;
}
