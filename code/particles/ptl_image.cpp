/*
 * Fills an RgbaImage from a TGA and hands out its pixels. A load tries the path as a loose file
 * first, whose bytes go to ptl_DecodeTga; when none resolves or opens, the graphics layer reads
 * the image and its pixels are copied over. Locking sets a flag that no code here tests.
 */
#include <cstdio>
#include <cstring>

#include "gfx/image.h"
#include "particles/ptl_tga.h"
#include "runtime/file.h"

namespace {

// The file's bytes: the header alone, or all of them.
bool readLoose(const char* path, bool headerOnly, std::vector<uint8_t>* bytes) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    if (headerOnly) {
        bytes->resize(kPtlTgaHeaderSize);
        // The count read trims the buffer, so a file shorter than the header leaves just the bytes
        // it had.
        bytes->resize(std::fread(bytes->data(), 1, bytes->size(), f));
    } else {
        uint8_t chunk[65536];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes->insert(bytes->end(), chunk, chunk + n);
    }
    std::fclose(f);
    return true;
}

// The graphics layer's reader, by the name after the last separator.
bool readThroughFiles(const char* path, RgbaImage* image) {
    const char* slash = std::strrchr(path, '/');
    const char* backslash = std::strrchr(path, '\\');
    const char* cut = slash > backslash ? slash : backslash;
    // "tga/a.tga" is asked for as "a.tga"; a path with no separator, or ending in one, is refused.
    if (!cut || cut[1] == 0) return false;
    ImageDesc desc;
    img_InitImage(&desc);
    bool read = img_LoadTga(&desc, cut + 1) == kImgOk && desc.pixels != nullptr;
    const int32_t w = desc.width, h = desc.height;
    // The copy below reads w * h pixels, so both sides are bounded and the product, taken in 64
    // bits, must equal pixelCount.
    read = read && w >= 0 && h >= 0 && w <= kPtlTgaMaxSide && h <= kPtlTgaMaxSide &&
           static_cast<int64_t>(desc.pixelCount) == static_cast<int64_t>(w) * h;
    if (read) {
        const auto* pixels = static_cast<const uint32_t*>(desc.pixels);
        image->pixels.assign(pixels, pixels + static_cast<size_t>(w) * h);
        image->width = w;
        image->height = h;
        image->state = 2;
    }
    // Reached on failure too; after a success the image holds its own copy.
    img_FreeImage(&desc);
    return read;
}

}  // namespace

bool ptl_ImageLoadTga(RgbaImage* image, const char* path, bool headerOnly) {
    if (!image || !path) return false;
    char found[kPtlImageNameSize * 2];
    std::vector<uint8_t> bytes;
    bool read;
    // A loose file that opens settles the result: when its decoding fails, the other reader is not
    // tried. That other reader takes no headerOnly and always loads the pixels.
    if (file_ResolveLooseName(path, found, sizeof found) && readLoose(found, headerOnly, &bytes))
        read = ptl_DecodeTga(bytes.data(), bytes.size(), headerOnly, image);
    else
        read = readThroughFiles(path, image);
    // The name kept is the caller's path, not the resolved one, cut to the buffer; a failed load
    // leaves the name alone.
    if (read) std::snprintf(image->name, sizeof image->name, "%s", path);
    return read;
}

uint32_t* ptl_ImageLockPixels(RgbaImage* image) {
    image->locked = true;
    // The pointer holds only until the pixel vector is refilled or resized.
    return image->pixels.empty() ? nullptr : image->pixels.data();
}

void ptl_ImageUnlockPixels(RgbaImage* image) { image->locked = false; }

bool ptl_ImageGetInfo(const RgbaImage* image, int32_t* state, int32_t* width, int32_t* height,
                      const char** name) {
    if (state) *state = image->state;
    if (width) *width = image->width;
    if (height) *height = image->height;
    if (name) *name = image->name;
    return image->state != 0;
}
