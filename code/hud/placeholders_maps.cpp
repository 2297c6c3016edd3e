// Until the command and tactical maps exist the map draws nothing and takes
// no mouse event.
#include "hud/hud.h"

void tacmap_DrawOverlay(const TacmapView*) {}
void cmap_OnMouse(uint32_t) {}
