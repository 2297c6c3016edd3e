// Until the command and tactical maps exist the tab is only kept, the map
// draws nothing and takes no mouse event.
#include "hud/hud.h"

void cmap_SetTab(int32_t tab) { cmap_Tab = tab; }
void tacmap_DrawOverlay(const TacmapView*) {}
void cmap_OnMouse(uint32_t) {}
