// There is no local player (no shared clips to clear) and no power-up
// acts; the player's mouse handler hands every
// button and wheel event to the bindings.
#include "combat/combat.h"
#include "runtime/game/input_sample.h"
#include "runtime/sys_mouse.h"

void player_MouseHandler(uint32_t event, uint32_t) {
    if (event != MOUSE_MOVE) input_MouseEventToBindings(event);
}

void powerup_FreeDefs() {}
void player_StepDisplayCounter() {}
void player_ClearSharedClips() {}
void powerup_Think(DCB*) {}
void powerup_InitObject(DCB*) {}
void player_DropCurrentWeapon(DCB*, int32_t) {}

void powerup_Pickup(DCB*, DCB*) {}
