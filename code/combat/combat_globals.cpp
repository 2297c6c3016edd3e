// The combat words that the program reads and sets.
#include "combat/combat.h"

#include "combat/charattr.h"
#include "combat/player.h"
#include "combat/round.h"
#include "combat/weapon_types.h"
#include "combat/wpn_view.h"
#include "combat/wpnslots.h"
#include "world/action.h"

// Process lifetime: the item definitions, read at start-up.
ItemDef itemdef_Table[kItemDefMax];
int32_t itemdef_Count = 0;
// Process lifetime: the characters, read at start-up, and the host's
// switches.
CharAttr charattr_Table[kCharAttrSlots];
uint8_t charattr_Off[kCharAttrCodes];

// Mission lifetime: the local player.
DCB* player_LocalObject = nullptr;
int32_t& player_BinocularsView = player_State.binocularView;
int32_t player_ReviveWord = 0;
int32_t player_KeepWeapons = 0;
int32_t player_ViewFlag = 1;
int32_t item_ObjectIdsUsed = 0;
// Mission lifetime: the host's player count.
int32_t mp_PlayerCount = 0;
// Mission lifetime: the weapon types, the maximum carry, the parser state
// of weapon.def and the states' fallback action records.
WeaponType wpn_Types[kWeaponTypes];
int32_t wpn_MaxCarry[kAmmoClasses];
WeaponParse wpn_Parse;
uint64_t wpn_FreshTypes = 0;
WeaponNameIndex wpn_TypeNames;
namespace {
ActionRecord g_fallbackActions[kWeaponActions];
}  // namespace
ActionRecord* wpn_FallbackActions = g_fallbackActions;
WeaponModelParts wpn_ModelParts[kWeaponTypes];
const AMMODEFS* wpn_KnownAmmo[kWeaponKnownAmmos];
// Process lifetime: the power-up items of the weapons.
WeaponPowerupWords wpn_Powerups{kWeaponPowerupBase, false};

// Mission lifetime: the local player's weapon set and the emplaced weapons.
WeaponSet player_WeaponSet;
EwepWeapon ewep_Weapons[kDcbItems];

// Mission lifetime: the local player's weapon view.
WeaponView wpn_View;

void wpn_ResetView() { wpn_View = WeaponView{}; }

void wpnslots_Reset() {
    player_WeaponSet = WeaponSet{};
    for (EwepWeapon& e : ewep_Weapons) e = EwepWeapon{};
}

void wpn_Reset() {
    for (WeaponType& w : wpn_Types) w = WeaponType{};
    for (int32_t& m : wpn_MaxCarry) m = 0;
    wpn_Parse = WeaponParse{};
    wpn_FreshTypes = 0;
    wpn_TypeNames = WeaponNameIndex{};
    for (ActionRecord& a : g_fallbackActions) a = ActionRecord{};
    for (WeaponModelParts& p : wpn_ModelParts) p = WeaponModelParts{};
    for (const AMMODEFS*& a : wpn_KnownAmmo) a = nullptr;
    wpn_Powerups = WeaponPowerupWords{kWeaponPowerupBase, false};
}

void combat_Reset() {
    item_ResetTable();
    for (CharAttr& r : charattr_Table) r = CharAttr{};
    for (uint8_t& off : charattr_Off) off = 0;
    player_LocalObject = nullptr;
    player_BinocularsView = 0;
    player_ReviveWord = 0;
    player_KeepWeapons = 0;
    player_ViewFlag = 1;
    item_ObjectIdsUsed = 0;
    round_ResetAll();
    mp_PlayerCount = 0;
    wpn_Reset();
    wpnslots_Reset();
    player_Reset();
    wpn_ResetView();
}
