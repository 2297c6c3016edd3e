// GTarget, a render target: a texture the device draws into.
#pragma once

#include <cstdint>

struct GTarget {
    // Before and after a device reset: their device surfaces go and come back.
    static void ReleaseAllSurfaces();
    static void RecreateAllSurfaces();
};
