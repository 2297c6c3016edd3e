// Until the weapon state machine and the power-ups exist their action
// functions do nothing and answer 0.
#include "combat/weapon.h"

int32_t wpn_std_null(ActionRecord*, WeaponSlot*, DCB*, int32_t) { return 0; }
int32_t wpn_std_idle(ActionRecord*, WeaponSlot*, DCB*, int32_t) { return 0; }
int32_t wpn_std_emptyidle(ActionRecord*, WeaponSlot*, DCB*, int32_t) { return 0; }
int32_t wpn_std_fire(ActionRecord*, WeaponSlot*, DCB*, int32_t) { return 0; }
int32_t wpn_std_recoil(ActionRecord*, WeaponSlot*, DCB*, int32_t) { return 0; }
int32_t wpn_std_reload(ActionRecord*, WeaponSlot*, DCB*, int32_t) { return 0; }
int32_t wpn_std_empty(ActionRecord*, WeaponSlot*, DCB*, int32_t) { return 0; }
int32_t wpn_std_switchto(ActionRecord*, WeaponSlot*, DCB*, int32_t) { return 0; }
int32_t wpn_std_switchfrom(ActionRecord*, WeaponSlot*, DCB*, int32_t) { return 0; }
int32_t wpn_std_switchrank(ActionRecord*, WeaponSlot*, DCB*, int32_t) { return 0; }
int32_t wrhk_fire(ActionRecord*, WeaponSlot*, DCB*, int32_t) { return 0; }
int32_t wrhk_fireflare(ActionRecord*, WeaponSlot*, DCB*, int32_t) { return 0; }
int32_t powerup_pickup(ActionRecord*, WeaponSlot*, DCB*, int32_t) { return 0; }
int32_t powerup_respawn(ActionRecord*, WeaponSlot*, DCB*, int32_t) { return 0; }
