// Until the FARP exists its mission start makes nothing ready.
#include "combat/combat.h"

void farp_SetupItems() {}
