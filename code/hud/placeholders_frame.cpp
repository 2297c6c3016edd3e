// Until the HUD exists the frame's HUD and overlays draw nothing.
// On their own, so that a fake can record them.
#include "hud/hud.h"

void hud_Draw() {}
void overlay_DrawAll() {}
void tacmap_DrawFullScreen() {}
