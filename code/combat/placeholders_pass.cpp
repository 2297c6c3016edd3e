// Until the combat code exists nothing burns and nobody is placed at a gun.
#include "combat/combat.h"

void burn_StepEffects() {}
void ewep_PlaceUserAtGun(DCB*, DCB*) {}
