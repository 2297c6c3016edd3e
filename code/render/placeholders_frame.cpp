// Until the world renderer exists the frame's world and tints draw nothing.
// On their own, so that a fake can record them.
#include "render/render.h"

void render_DrawWorld() {}
void render_DrawScreenTint(uint32_t, int32_t) {}
void optics_DrawNightView(int32_t, int32_t, int32_t) {}
