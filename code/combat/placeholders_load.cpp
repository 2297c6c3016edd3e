// The combat code's part of the mission load not built yet: no FARP, no
// debris slots, and powerup.def reads as present.
#include "combat/combat.h"

void farp_LoadLayout() {}
void farp_LoadIcons() {}
void burn_Reset() {}
int32_t powerup_LoadDefs() { return 1; }
void powerup_BindObjects() {}
