// Until the world renderer exists there are no optics views, and the entry
// points do nothing.
#include "render/render.h"

#include <cstdio>

#include "runtime/defread.h"
#include "runtime/file_extension.h"
#include "runtime/file.h"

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

// The environment keeps no values yet: only the terrain's handler reads the
// two files.
uint32_t env_VertexRgb = 0;
uint32_t env_InverseTerrainRgb = 0x808080;
EnvFlicker env_Flicker;

// No view is set up yet: nothing lies in front of it. Without a visibility
// table every object counts as visible.
RenderView render_View;
int32_t render_TestVisibleBit(const DCB*, int32_t) { return 1; }

// The shared draw buffer is not built yet: nothing is drawn.
void wake_DrawPrimitive(int32_t, const WakeVertex*, int32_t) {}
void env_SetDefaults() {}

static int32_t env_ReadOne(const char* base, const char* extension, EnvTerrainLineHandler handler) {
    char name[260];
    std::snprintf(name, sizeof name, "%s", base);
    if (!file_SetExtension(name, sizeof name, extension) || !file_Exists(name)) return -1;
    def_ReadKeywordFile(name, handler, 0);
    return 0;
}

int32_t env_ReadTerrainEnvFiles(const char* terrainBase, const char* environmentBase, EnvTerrainLineHandler handler) {
    int32_t result = env_ReadOne(terrainBase, "trn", handler);
    if (environmentBase != nullptr && environmentBase[0] != '\0' && env_ReadOne(environmentBase, "env", handler) != 0)
        result = -1;
    return result;
}
// Until the waveform tables are built every shape is flat at 0.
WaveTable wave_Shared;
int32_t wave_Sample(const WaveTable*, uint32_t, int32_t) { return 0; }
