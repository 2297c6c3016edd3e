// What the layer calls of the objects that own device surfaces or screen
// tiles: images, render targets and cube maps.
#pragma once

#include <cstdint>

struct GImage {
    static void DestroyAll();
    // Destroys and frees an image; -1 for none.
    static int32_t Release(GImage* image);
};

struct GTarget {
    // Before and after a device reset: their device surfaces go and come back.
    static void ReleaseAllSurfaces();
    static void RecreateAllSurfaces();
};

struct GEnvCube {
    static void ReleaseAllSurfaces();
    static void RecreateAllSurfaces();
};
