// Any image file the device layer decodes (".dds" files), read back as
// 32-bit pixels through a temporary texture. The texture is found by name
// while it lives, so it is released on every path: a later load must never
// be served a stale one.
#include "gfx/glib2/ghw.h"
#include "gfx/glib2/gtexture.h"
#include "gfx/image.h"
#include "gfx/image_local.h"
#include "runtime/mem.h"

namespace {

constexpr char kDdsTextureName[] = "DXTTEMP";

// Level 0 of the texture into the descriptor; kImgNoMemory and no pixels
// when any step fails.
int32_t dds_ReadBack(ImageDesc* desc, GTexture* texture) {
    int32_t width = 0, height = 0;
    uint32_t bytes;
    if (GTexture::GetSize(texture, &width, &height) != kGhwOk || width <= 0 || height <= 0 ||
        !img_SetSize(desc, width, height, 4, 0, &bytes))
        return kImgNoMemory;
    uint32_t* pixels = static_cast<uint32_t*>(mem_GetMemEx(bytes, 16, 0, "DDS Image"));
    if (pixels != nullptr && GTexture::ReadPixels(texture, pixels, 0) == kGhwOk) {
        desc->pixels = pixels;
        return kImgOk;
    }
    mem_FreeMem(pixels);
    img_SetSize(desc, 0, 0, 4, 0, &bytes);
    return kImgNoMemory;
}

}  // namespace

int32_t img_LoadDds(ImageDesc* desc, const char* fileName) {
    void* file;
    uint32_t size;
    const int32_t read = img_ReadWholeFile(fileName, 4, "DDS File", &file, &size);
    if (read != kImgOk) return read;
    GTexture* texture = GTexture::CreateFromMemory(kDdsTextureName, file, size, 0, GTF_NATIVE | GTF_SYSMEM);
    mem_FreeMem(file);
    if (texture == nullptr) return kImgNoMemory;
    const int32_t r = dds_ReadBack(desc, texture);
    GTexture::Release(texture);
    return r;
}
