// Until the HUD exists it is never hidden and its message lines draw nothing.
// On their own, so that a fake can record them.
#include "hud/hud.h"

int32_t hud_IsHidden() { return 0; }
void hud_DrawMessageLines() {}
