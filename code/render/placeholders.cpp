// Until the world renderer exists its entry points do nothing.
#include "render/render.h"

void optics_ReleaseViews() {}
void optics_ReleaseDeviceObjects() {}
void optics_CreateDeviceObjects() {}
void water_ReleaseSurface() {}
void water_ReleaseSurfaceTexture() {}
void water_ReleaseDeviceObjects() {}
void water_CreateDeviceObjects() {}
void scar_Reset() {}
void scar_ReleaseDeviceObjects() {}
void scar_CreateDeviceObjects() {}
void shadow_ReleaseDeviceObjects() {}
void shadow_RestoreDeviceObjects() {}
SkyDome* sky_Dome = nullptr;
void sky_DomeReleaseBuffers(SkyDome*) {}
void sky_DomeCreateBuffers(SkyDome*) {}
void sky_ResetState() {}
void weather_Step(int32_t, int32_t, int32_t) {}
void weather_ClearDrops() {}

// The view distance is 0 (the terrain keeps its own far distance) until the
// environment's blend is reset at a level's start; no sky, shadows, water or
// frame lights are drawn or set.
int32_t env_ViewDistance = 0;
void render_SetupLights() {}
void sky_DrawDome() {}
void shadow_RenderCasters() {}
void water_DrawPass(int32_t) {}

// No view is set up yet: nothing lies in front of it. Without a visibility
// table every object counts as visible.
RenderView render_View;
int32_t render_TestVisibleBit(const DCB*, int32_t) { return 1; }
