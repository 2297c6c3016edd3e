// Until the HUD exists it is never hidden. On its own, so that a fake can
// record it.
#include "hud/hud.h"

int32_t hud_IsHidden() { return 0; }
