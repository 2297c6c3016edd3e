// Until the combat code exists nothing burns, no round flies, a trace meets
// no object and nobody is placed at a gun.
#include "combat/combat.h"

void burn_StepEffects() {}
int32_t round_TraceObjects(DCB*, int32_t, RoundTrace*, int32_t) { return 1; }
void ewep_PlaceUserAtGun(DCB*, DCB*) {}
