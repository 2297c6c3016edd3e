// Until the combat code exists nothing burns, no round flies and nobody is
// placed at a gun.
#include "combat/combat.h"

void burn_StepEffects() {}
void round_StepAll() {}
void ewep_PlaceUserAtGun(DCB*, DCB*) {}
