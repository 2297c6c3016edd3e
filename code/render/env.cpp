// The environment's values and their defaults, and its two keyword files,
// which only the terrain's handler reads: the values keep their defaults
// whatever the files say. On their own, so that a program whose fake stands
// in for the renderer's other entry points can still read a terrain.
#include <cstdio>

#include "render/render.h"
#include "runtime/defread.h"
#include "runtime/file_extension.h"
#include "runtime/file.h"

uint32_t env_VertexRgb = 0;
uint32_t env_InverseTerrainRgb = 0x808080;
EnvFlicker env_Flicker;
EnvColours env_Colours;

namespace {

// The environment's own defaults: a white terrain under a warm sun, a grey
// ambient, the sky fog's colour behind everything and the sky 200 (16.16)
// high.
constexpr uint32_t kDefaultTerrainRgb = 0xFFFFFF;
constexpr uint32_t kDefaultSun = 0x646440;
constexpr uint32_t kDefaultAmbient = 0x202020;
constexpr uint32_t kDefaultSkyFog = 0xC0C0FF;
constexpr int32_t kDefaultSkyHeight = 200;

}  // namespace

void env_SetDefaults() {
    env_Colours.terrainRgb = kDefaultTerrainRgb;
    env_Colours.sun = kDefaultSun;
    env_Colours.ambient = kDefaultAmbient;
    env_Colours.skyHeight = kDefaultSkyHeight;
    env_ClearColour = kDefaultSkyFog;
}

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
