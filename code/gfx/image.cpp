// Image descriptors: their life, their info fields, and what the readers
// share.
#include <cstring>

#include "gfx/image.h"
#include "gfx/image_local.h"
#include "runtime/file.h"
#include "runtime/mem.h"

// Manages image descriptors and gives the format readers their shared steps: opening and reading
// files, checking sizes, allocating pixels and filling in the info fields. A descriptor starts
// zeroed, gets its size from img_SetSize, then its pixels, and last its name, exponents and masks
// from img_SetInfo. The file functions work on the file manager's one current file, so
// img_OpenFile comes before img_ReadAt.
int32_t img_InitImage(ImageDesc* desc) {
    *desc = ImageDesc{};
    return 0;
}

int32_t img_InitImage48(ImageDescPal* desc) {
    *desc = ImageDescPal{};
    return 0;
}

int32_t img_FreeImage(ImageDesc* desc) {
    img_ReleasePixels(desc);
    *desc = ImageDesc{};
    return 0;
}

int32_t img_FreeImage48(ImageDescPal* desc) {
    // The palette lies in the same block, so this one release covers both.
    img_ReleasePixels(desc);
    *desc = ImageDescPal{};
    return 0;
}

void img_CreateBlank(ImageDesc* desc, int32_t width, int32_t height) {
    img_FreeImage(desc);
    uint32_t bytes;
    if (!img_SetSize(desc, width, height, 4, 0, &bytes)) return;
    // When the allocation fails the size stays set, so callers must test pixels, not width.
    desc->pixels = img_AllocZeroed(bytes, 32, "Blank Image");
}

void img_SetInfo(ImageDesc* desc, const char* fileName) {
    img_StoreName(desc->name, fileName, false);
    // 256 x 64 gives exponents 8 and 6, masks 255 and 63, and the flag. On a fresh descriptor 640
    // x 480 matches nothing: the exponents stay 0, the masks are 0 and no flag is set.
    for (uint16_t k = 1; k <= 14; ++k) {
        if (desc->width == 1 << k) desc->widthLog2 = k;
        if (desc->height == 1 << k) desc->heightLog2 = k;
    }
    const int32_t w = 1 << desc->widthLog2, h = 1 << desc->heightLog2;
    if (w == desc->width && h == desc->height) desc->flags |= kImgPowerOfTwo;
    desc->widthMask = static_cast<uint32_t>(w - 1);
    desc->heightMask = static_cast<uint32_t>(h - 1);
}

void img_SetInfoPalettized(ImageDescPal* desc, const char* fileName) {
    img_SetInfo(desc, fileName);
    // Replaces the short name just stored by img_SetInfo with the longer form, extension included.
    img_StoreName(desc->name, fileName, true);
    const uint8_t* indices = static_cast<const uint8_t*>(desc->pixels);
    // The search stops at pixelCount, before the palette's own zero bytes.
    if (indices != nullptr && std::memchr(indices, 0, static_cast<size_t>(desc->pixelCount)) != nullptr)
        desc->flags |= kImgHasIndexZero;
}

int32_t img_OpenFile(const char* fileName) {
    if (file_OpenEx(fileName) == -1) return -1;
    const int32_t size = file_Seek(0, 2);
    // A failed seek counts as an empty file, so -1 means only that the file was not found.
    return size < 0 ? 0 : size;
}

uint32_t img_ReadAt(int32_t offset, void* buffer, uint32_t count) {
    uint32_t got = 0;
    if (file_Seek(offset, 0) == offset) got = file_Read(buffer, count);
    // Keeps count - got from wrapping below zero. If 100 bytes are asked for and 60 come, the last
    // 40 are zeroed; a failed seek zeroes them all.
    if (got > count) got = count;
    std::memset(static_cast<uint8_t*>(buffer) + got, 0, count - got);
    return got;
}

int32_t img_ReadWholeFile(const char* fileName, uint32_t align, const char* blockName, void** block,
                          uint32_t* size) {
    // A short read still gives kImgOk, with the smaller byte count. The caller frees the block;
    // when the file is not found, neither output is written.
    const int32_t fileSize = img_OpenFile(fileName);
    if (fileSize < 0) return kImgNotFound;
    *block = mem_GetMemEx(static_cast<uint32_t>(fileSize), align, 0, blockName);
    *size = *block != nullptr ? img_ReadAt(0, *block, static_cast<uint32_t>(fileSize)) : 0;
    file_Close();
    return *block != nullptr ? kImgOk : kImgNoMemory;
}

void img_ReleasePixels(ImageDesc* desc) {
    if (desc->pixels != nullptr) mem_FreeMem(desc->pixels);
    desc->pixels = nullptr;
}

bool img_SetSize(ImageDesc* desc, int64_t width, int64_t height, uint32_t bytesPerPixel, uint32_t extra,
                 uint32_t* bytes) {
    // Cleared first, so every refusal leaves an empty size; the byte count is written only on
    // success.
    desc->width = desc->height = 0;
    desc->pixelCount = 0;
    if (width < 0 || height < 0 || width > kImgMaxSide || height > kImgMaxSide) return false;
    // The largest image, 32767 x 32767, has 1073676289 pixels, which still fits pixelCount.
    const int64_t count = width * height;
    const int64_t total = count * bytesPerPixel + extra;
    if (total > int64_t{UINT32_MAX}) return false;
    desc->width = static_cast<int16_t>(width);
    desc->height = static_cast<int16_t>(height);
    desc->pixelCount = static_cast<int32_t>(count);
    *bytes = static_cast<uint32_t>(total);
    return true;
}

void* img_AllocZeroed(uint32_t bytes, uint32_t align, const char* name) {
    void* p = mem_GetMemEx(bytes, align, 0, name);
    if (p != nullptr) std::memset(p, 0, bytes);
    return p;
}

void img_StoreName(char (&out)[16], const char* fileName, bool whole) {
    const char* base = fileName;
    for (const char* p = fileName; *p != '\0'; ++p)
        if (*p == '\\' || *p == '/') base = p + 1;
    // At most 15 characters are copied into 16 zeroed bytes, so the name always ends in NUL.
    // "gfx/wall_stone.tga" gives "wall_sto", or "wall_stone.tga" when whole. fileName must not
    // point into out, which is cleared before the copy.
    const size_t limit = whole ? 15 : 8;
    size_t n = 0;
    while (n < limit && base[n] != '\0' && (whole || base[n] != '.')) ++n;
    std::memset(out, 0, sizeof out);
    std::memcpy(out, base, n);
}
