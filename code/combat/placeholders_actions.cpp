// Until the helicopter's weapons and power-ups exist their actions answer 0.
#include "combat/weapon.h"

int32_t wrhk_fire(ActionRecord*, WeaponSlot*, DCB*, int32_t) { return 0; }
int32_t wrhk_fireflare(ActionRecord*, WeaponSlot*, DCB*, int32_t) { return 0; }
int32_t powerup_pickup(ActionRecord*, WeaponSlot*, DCB*, int32_t) { return 0; }
int32_t powerup_respawn(ActionRecord*, WeaponSlot*, DCB*, int32_t) { return 0; }
