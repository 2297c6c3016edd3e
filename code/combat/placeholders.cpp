// There are no shared clips to clear and no power-up acts.
#include "combat/combat.h"

void powerup_FreeDefs() {}
void player_StepDisplayCounter() {}
void player_ClearSharedClips() {}
void powerup_Think(DCB*) {}

void powerup_Pickup(DCB*, DCB*) {}
