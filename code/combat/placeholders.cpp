// Until the power-ups, shared clips and display counter exist none acts.
#include "combat/combat.h"

void powerup_FreeDefs() {}
void player_StepDisplayCounter() {}
void player_ClearSharedClips() {}
void powerup_Think(DCB*) {}

void powerup_Pickup(DCB*, DCB*) {}
