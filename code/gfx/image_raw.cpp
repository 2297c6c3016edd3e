// A file's bytes unchanged, as an image's pixel buffer.
#include "gfx/image.h"
#include "gfx/image_local.h"

int32_t img_LoadRawFile(ImageDesc* desc, const char* fileName) {
    void* bytes;
    uint32_t size;
    const int32_t r = img_ReadWholeFile(fileName, 32, "Raw Image", &bytes, &size);
    if (r != kImgOk) return r;
    desc->pixels = bytes;
    desc->pixelCount = static_cast<int32_t>(size);
    return kImgOk;
}
