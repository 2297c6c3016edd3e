// The overlays' area edge table: nothing fills it, so every entry is 0 and
// the message lines wrap at no edge of their own.
#include "hud/hud.h"

void overlay_GetAreaEdge(int32_t, int32_t* a, int32_t* b) {
    *a = 0;
    *b = 0;
}
