// Until the command and tactical maps exist the tab is only kept and the
// map draws nothing.
#include "hud/hud.h"

void cmap_SetTab(int32_t tab) { cmap_Tab = tab; }
void tacmap_DrawOverlay(const TacmapView*) {}
