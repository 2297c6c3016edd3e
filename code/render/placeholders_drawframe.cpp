// Until the world renderer exists the draw frame's calls of it do nothing.
// Its optics passes, environment changes, marks, labels, glare and the cube
// faces' sun draw nothing, and the scope pass never renders. On their own,
// so that a fake can record them.
#include "render/render.h"

void optics_StartScopePass() {}
void optics_PrepareView(int32_t, int32_t, int32_t, int32_t) {}
int32_t optics_ScopeRenders() { return 0; }
void optics_DrawScopeOverlay() {}
void optics_DrawBinocularOverlay() {}
void sky_ApplyEnvChanges() {}
void render_MarkDecals() {}
void render_DrawLabelsAndTint() {}
void render_DrawSunGlare() {}
void sky_DrawSun() {}
