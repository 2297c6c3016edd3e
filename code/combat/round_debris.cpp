// No debris ammunition is ever configured: a blast's flying pieces make no
// round.
#include "combat/round.h"

int32_t round_SpawnDebrisRound(const FixPose*, DCB*, int32_t) { return 0; }
