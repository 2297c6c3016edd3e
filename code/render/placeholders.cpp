// Until the world renderer exists there are no optics views, and the entry
// points only record their calls.
#include "render/placeholders.h"

#include "render/render.h"
#include "runtime/game/placeholders.h"

RenderPlaceholderSetup render_Placeholder;
int32_t optics_AnyView = 0;

void render_ResetPlaceholder() {
    render_Placeholder = RenderPlaceholderSetup{};
    optics_AnyView = 0;
}

int32_t optics_IsActive() { return render_Placeholder.opticsActive; }
void optics_ReleaseViews() { placeholder_Record("optics_ReleaseViews"); }
void optics_ReleaseDeviceObjects() { placeholder_Record("optics_ReleaseDeviceObjects"); }
void wake_ReleaseTextures() { placeholder_Record("wake_ReleaseTextures"); }
void wake_ReleaseBuffers() { placeholder_Record("wake_ReleaseBuffers"); }
void water_ReleaseSurface() { placeholder_Record("water_ReleaseSurface"); }
void water_ReleaseSurfaceTexture() { placeholder_Record("water_ReleaseSurfaceTexture"); }
void water_ReleaseDeviceObjects() { placeholder_Record("water_ReleaseDeviceObjects"); }
void scar_Reset() { placeholder_Record("scar_Reset"); }
void scar_ReleaseDeviceObjects() { placeholder_Record("scar_ReleaseDeviceObjects"); }
void sky_ResetState() { placeholder_Record("sky_ResetState"); }
void weather_Step(int32_t x, int32_t y, int32_t z) { placeholder_Record("weather_Step(%i,%i,%i)", x, y, z); }
void weather_ClearDrops() { placeholder_Record("weather_ClearDrops"); }
