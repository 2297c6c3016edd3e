// Until the environment exists it keeps no values: only the terrain's
// handler reads the two files. On their own, so that a program whose fake
// stands in for the renderer's other entry points can still read a terrain.
#include <cstdio>

#include "render/render.h"
#include "runtime/defread.h"
#include "runtime/file_extension.h"
#include "runtime/file.h"

uint32_t env_VertexRgb = 0;
uint32_t env_InverseTerrainRgb = 0x808080;
EnvFlicker env_Flicker;
// No colours, view distance or sky height until the environment sets them.
EnvColours env_Colours;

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
