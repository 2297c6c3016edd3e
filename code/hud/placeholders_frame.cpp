// Until the HUD exists the frame's HUD shows only its message lines, and the
// overlays draw nothing. On their own, so that a fake can record them.
#include "hud/hud.h"

void hud_Draw() { hud_DrawMessageLines(); }
void overlay_DrawAll() {}
void tacmap_DrawFullScreen() {}
