// Until the combat code exists nothing burns, no round flies, a trace meets
// no object, nobody is placed at a gun, and there is no ammunition to queue
// kill zones of.
#include "combat/combat.h"

void burn_StepEffects() {}
void round_StepAll() {}
int32_t round_TraceObjects(DCB*, int32_t, RoundTrace*, int32_t) { return 1; }
void ewep_PlaceUserAtGun(DCB*, DCB*) {}
int32_t ammo_FindByName(const char*) { return 0; }
void round_AddImpact(int32_t, const FixVec*, DCB*, int32_t) {}
