// Until the tactical and command maps exist neither draws nor takes the mouse.
#include "hud/hud.h"

void tacmap_DrawOverlay(const TacmapView*) {}
void cmap_OnMouse(uint32_t) {}
