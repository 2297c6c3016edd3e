// The command map's tab, kept as it is set.
#include "hud/hud.h"

void cmap_SetTab(int32_t tab) { cmap_Tab = tab; }
