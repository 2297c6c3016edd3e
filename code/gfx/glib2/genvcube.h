// GEnvCube, a cube map of six faces.
#pragma once

#include <cstdint>

struct GEnvCube {
    // Before and after a device reset: their device surfaces go and come back.
    static void ReleaseAllSurfaces();
    static void RecreateAllSurfaces();
};
