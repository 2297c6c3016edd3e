// The TGA reader. The 18-byte header: byte 0 ID length, byte 2 image type,
// bytes 5-6 colour-map length, byte 7 colour-map entry bits, bytes 12-13
// width, 14-15 height, byte 16 pixel depth (little-endian). Image data
// starts after the ID; a type 1 image's 24-bit colour map comes first, its
// one-byte indices after it. The origin bit is not read: every file is
// taken as stored bottom row first.
#include <cstring>

#include "gfx/image.h"
#include "gfx/image_local.h"
#include "runtime/file.h"
#include "runtime/mem.h"

namespace {

constexpr uint32_t kTgaHeaderBytes = 18;

struct TgaHeader {
    uint32_t idLength, type, mapLength, mapEntryBits, width, height, depth;
};

TgaHeader tga_ParseHeader(const uint8_t* h) {
    return TgaHeader{h[0],
                     h[2],
                     static_cast<uint32_t>(h[5] | h[6] << 8),
                     h[7],
                     static_cast<uint32_t>(h[12] | h[13] << 8),
                     static_cast<uint32_t>(h[14] | h[15] << 8),
                     h[16]};
}

uint32_t tga_Pixel(const uint8_t* p, uint32_t bytes) {
    const uint32_t alpha = bytes == 4 ? uint32_t{p[3]} << 24 : 0xFF000000u;
    return alpha | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

// Each decoder writes what the data holds of count pixels into out (zeroed
// already) and stops at the end of the data.
void tga_DecodeMapped(const uint8_t* data, size_t size, uint32_t mapLength, uint32_t* out, size_t count) {
    const size_t mapBytes = size_t{mapLength} * 3;
    if (mapBytes >= size) return;
    const uint8_t* indices = data + mapBytes;
    const size_t n = count < size - mapBytes ? count : size - mapBytes;
    for (size_t i = 0; i < n; ++i)
        if (indices[i] < mapLength) out[i] = tga_Pixel(data + size_t{indices[i]} * 3, 3);
}

void tga_DecodeTrue(const uint8_t* data, size_t size, uint32_t bytes, uint32_t* out, size_t count) {
    const size_t n = count < size / bytes ? count : size / bytes;
    for (size_t i = 0; i < n; ++i) out[i] = tga_Pixel(data + i * bytes, bytes);
}

void tga_DecodeGrey(const uint8_t* data, size_t size, uint32_t* out, size_t count) {
    const size_t n = count < size ? count : size;
    for (size_t i = 0; i < n; ++i) out[i] = 0xFF000000u | uint32_t{data[i]} * 0x010101u;
}

void tga_DecodeRle(const uint8_t* data, size_t size, uint32_t bytes, uint32_t* out, size_t count) {
    size_t at = 0, written = 0;
    while (written < count && at < size) {
        const uint8_t h = data[at++];
        size_t run = (h & 127u) + 1;
        if (run > count - written) run = count - written;
        if (h < 128) {
            const size_t whole = (size - at) / bytes;
            const size_t n = run < whole ? run : whole;
            for (size_t i = 0; i < n; ++i) out[written + i] = tga_Pixel(data + at + i * bytes, bytes);
            if (n < run) return;
            at += run * bytes;
        } else {
            if (size - at < bytes) return;
            const uint32_t v = tga_Pixel(data + at, bytes);
            for (size_t i = 0; i < run; ++i) out[written + i] = v;
            at += bytes;
        }
        written += run;
    }
}

void tga_Decode(const TgaHeader& h, const uint8_t* file, size_t fileSize, uint32_t* out, size_t count) {
    const size_t start = kTgaHeaderBytes + h.idLength;
    if (start >= fileSize) return;
    const uint8_t* data = file + start;
    const size_t size = fileSize - start;
    const bool trueDepth = h.depth == 24 || h.depth == 32;
    switch (h.type) {
        case 1:
            if (h.mapEntryBits == 24) tga_DecodeMapped(data, size, h.mapLength, out, count);
            break;
        case 2:
            if (trueDepth) tga_DecodeTrue(data, size, h.depth / 8, out, count);
            break;
        case 3:
            if (h.depth == 8) tga_DecodeGrey(data, size, out, count);
            break;
        case 10:
            if (trueDepth) tga_DecodeRle(data, size, h.depth / 8, out, count);
            break;
        default:
            break;
    }
}

void tga_FlipRows(uint32_t* pixels, size_t width, size_t height) {
    for (size_t top = 0, bottom = height - 1; top < height / 2; ++top, --bottom) {
        uint32_t* a = pixels + top * width;
        uint32_t* b = pixels + bottom * width;
        for (size_t x = 0; x < width; ++x) {
            const uint32_t t = a[x];
            a[x] = b[x];
            b[x] = t;
        }
    }
}

}  // namespace

int32_t img_LoadTga(ImageDesc* desc, const char* fileName) {
    const int32_t fileSize = img_OpenFile(fileName);
    if (fileSize < 0) return kImgNotFound;
    img_StoreName(desc->name, fileName, false);
    uint8_t head[kTgaHeaderBytes];
    img_ReadAt(0, head, sizeof head);
    const TgaHeader h = tga_ParseHeader(head);

    img_ReleasePixels(desc);
    desc->flags = 0;
    uint32_t bytes;
    if (!img_SetSize(desc, h.width, h.height, 4, 0, &bytes)) {
        file_Close();
        return kImgNoMemory;
    }
    uint32_t* pixels = static_cast<uint32_t*>(img_AllocZeroed(bytes, 32, "TGA Image"));
    desc->pixels = pixels;
    if (pixels == nullptr) {
        file_Close();
        return kImgNoMemory;
    }
    uint8_t* file = static_cast<uint8_t*>(mem_GetMemEx(static_cast<uint32_t>(fileSize), 4, 0, "TGA File"));
    if (file == nullptr) {
        file_Close();
        return kImgNoMemory;
    }
    const uint32_t got = img_ReadAt(0, file, static_cast<uint32_t>(fileSize));
    file_Close();
    tga_Decode(h, file, got, pixels, static_cast<size_t>(desc->pixelCount));
    mem_FreeMem(file);
    if (desc->height >= 2)
        tga_FlipRows(pixels, static_cast<size_t>(desc->width), static_cast<size_t>(desc->height));
    return kImgOk;
}
