// GImage, a picture shown on screen as tiles of textures.
#pragma once

#include <cstdint>

struct GImage {
    static void DestroyAll();
    // Destroys and frees an image; -1 for none.
    static int32_t Release(GImage* image);
};
