// Until the local player exists its weapon is never scoped. On its own, so
// that a fake can answer it.
#include "combat/combat.h"

int32_t player_IsScoped() { return 0; }
