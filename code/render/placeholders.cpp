// Until the world renderer exists there are no optics views, and the entry
// points do nothing.
#include "render/render.h"

int32_t optics_IsActive() { return 0; }
void optics_ReleaseViews() {}
void optics_ReleaseDeviceObjects() {}
void wake_ReleaseTextures() {}
void wake_ReleaseBuffers() {}
void water_ReleaseSurface() {}
void water_ReleaseSurfaceTexture() {}
void water_ReleaseDeviceObjects() {}
void scar_Reset() {}
void scar_ReleaseDeviceObjects() {}
void sky_ResetState() {}
void weather_Step(int32_t, int32_t, int32_t) {}
void weather_ClearDrops() {}

// No view is set up yet: nothing lies in front of it. Without a visibility
// table every object counts as visible.
RenderView render_View;
int32_t render_TestVisibleBit(const DCB*, int32_t) { return 1; }

// The shared draw buffer is not built yet: nothing is drawn.
void wake_DrawPrimitive(int32_t, const WakeVertex*, int32_t) {}
