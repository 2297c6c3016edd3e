// Until the combat code exists its part of the mission load does little.
// No FARP, no debris slots, and powerup.def reads as present.
#include "combat/combat.h"

void farp_LoadLayout() {}
void farp_LoadIcons() {}
void burn_Reset() {}
int32_t powerup_LoadDefs() { return 1; }
void powerup_BindObjects() {}
