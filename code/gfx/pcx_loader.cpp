// PCX files: the bytes 0x0A, 0x05, 0x01, 0x08 first; the 128-byte header
// gives ymin (u16 at 6), ymax (u16 at 10) and bytes per line (u16 at 66),
// the width. The run-length data fills the file up to a marker byte (not
// checked) and the palette, the last 768 bytes (red, green, blue): a byte
// below 192 is one pixel, any other a run of (byte - 192) copies, at least
// one, of the next byte. A run past the data or the picture is damage.
//
// BMP files: "BM" first; width (i32 at 18), height (i32 at 22), bits per
// pixel (u16 at 28) and colours used (u32 at 46, 0 for 256); the palette's
// 4-byte entries (blue, green, red, unused) from 54, the pixels right after
// it, rows bottom-up. Only 8-bit, bottom-up pictures whose rows need no
// padding (a width that is a multiple of 4) are taken.
#include "gfx/pcx_loader.h"

#include <algorithm>
#include <cstring>

#include "gfx/image_local.h"
#include "runtime/file.h"
#include "runtime/mem.h"
#include "runtime/sys.h"

int32_t pcx_ImageWidth = 0;
int32_t pcx_ImageHeight = 0;
uint8_t pcx_Palette[256][3] = {};

void pcx_Reset() {
    pcx_ImageWidth = pcx_ImageHeight = 0;
    std::memset(pcx_Palette, 0, sizeof pcx_Palette);
}

namespace {

constexpr uint32_t kPcxMagic = 0x0801050Au;
constexpr uint32_t kBmpMagic = 0x4D42u;
constexpr int32_t kPcxHeaderBytes = 128;
constexpr int32_t kPcxPaletteBytes = 768;
constexpr int32_t kBmpHeaderBytes = 54;

uint32_t le16(const uint8_t* p) { return static_cast<uint32_t>(p[0] | p[1] << 8); }
uint32_t le32(const uint8_t* p) { return le16(p) | le16(p + 2) << 16; }

// What the header says of a picture: its size, where its pixels and
// palette are; false for a file the loader does not take.
struct Picture {
    bool pcx;
    int64_t width, height;
    int32_t colours;  // BMP palette entries
};

bool pcx_ReadHeader(const uint8_t* head, int32_t fileSize, Picture* p) {
    if (le32(head) == kPcxMagic) {
        if (fileSize < kPcxHeaderBytes + kPcxPaletteBytes) return false;
        *p = Picture{true, le16(head + 66), int64_t{le16(head + 10)} - le16(head + 6) + 1, 0};
        return p->height > 0;
    }
    if (le16(head) != kBmpMagic || fileSize < kBmpHeaderBytes) return false;
    const int32_t width = static_cast<int32_t>(le32(head + 18)),
                  height = static_cast<int32_t>(le32(head + 22));
    const uint32_t colours = le32(head + 46) == 0 ? 256 : le32(head + 46);
    if (le16(head + 28) != 8 || width <= 0 || height <= 0 || width % 4 != 0 || colours > 256) return false;
    *p = Picture{false, width, height, static_cast<int32_t>(colours)};
    return true;
}

// The PCX data into out; false when a run passes the data or the picture.
// Pixels the data does not reach stay zero.
bool pcx_Decode(const uint8_t* data, size_t size, uint8_t* out, size_t count) {
    size_t at = 0, n = 0;
    while (n < count && at < size) {
        const uint8_t b = data[at++];
        if (b < 192) {
            out[n++] = b;
            continue;
        }
        const size_t run = b == 192 ? 1 : b - 192u;
        if (at == size || run > count - n) return false;
        std::memset(out + n, data[at++], run);
        n += run;
    }
    return true;
}

// The current file's pixels and palette; false for damaged data.
bool pcx_ReadPcx(int32_t fileSize, uint8_t* out, size_t count, bool* noMemory) {
    const int32_t end = fileSize - kPcxPaletteBytes - 1;  // the marker byte is no data
    const uint32_t dataBytes = end > kPcxHeaderBytes ? static_cast<uint32_t>(end - kPcxHeaderBytes) : 0;
    uint8_t* data = static_cast<uint8_t*>(mem_GetMemEx(dataBytes, 4, 0, "PCX Work"));
    if (data == nullptr) {
        *noMemory = true;
        return false;
    }
    const uint32_t got = img_ReadAt(kPcxHeaderBytes, data, dataBytes);
    const bool ok = pcx_Decode(data, got, out, count);
    mem_FreeMem(data);
    if (!ok) return false;
    uint8_t rgb[kPcxPaletteBytes];
    img_ReadAt(fileSize - kPcxPaletteBytes, rgb, sizeof rgb);
    std::memcpy(pcx_Palette, rgb, sizeof rgb);
    return true;
}

void pcx_ReadBmp(const Picture& p, uint8_t* out) {
    uint8_t entries[256 * 4];
    img_ReadAt(kBmpHeaderBytes, entries, static_cast<uint32_t>(4 * p.colours));
    std::memset(pcx_Palette, 0, sizeof pcx_Palette);
    for (int32_t i = 0; i < p.colours; ++i) {
        pcx_Palette[i][0] = entries[4 * i + 2];
        pcx_Palette[i][1] = entries[4 * i + 1];
        pcx_Palette[i][2] = entries[4 * i];
    }
    const size_t width = static_cast<size_t>(p.width), height = static_cast<size_t>(p.height);
    img_ReadAt(kBmpHeaderBytes + 4 * p.colours, out, static_cast<uint32_t>(width * height));
    uint8_t* top = out;
    uint8_t* bottom = out + (height - 1) * width;
    for (; top < bottom; top += width, bottom -= width) std::swap_ranges(top, top + width, bottom);
}

void pcx_NoMemory() { sys_MessageBox(SysMgr.hWnd, "No Mem", "Pcx loadimage", kSysMbOk); }

}  // namespace

uint8_t* pcx_LoadImage(const char* fileName) {
    const int32_t fileSize = img_OpenFile(fileName);
    if (fileSize < 0) return nullptr;
    uint8_t head[kPcxHeaderBytes];
    img_ReadAt(0, head, sizeof head);
    Picture p;
    const bool taken = pcx_ReadHeader(head, fileSize, &p);
    const int64_t count = taken ? p.width * p.height : 0;
    if (count <= 0 || count > INT32_MAX) {
        file_Close();
        return nullptr;
    }
    uint8_t* block = static_cast<uint8_t*>(mem_GetMemEx(static_cast<uint32_t>(count), 4, 0, "PCX Image"));
    if (block == nullptr) {
        file_Close();
        pcx_NoMemory();
        return nullptr;
    }
    std::memset(block, 0, static_cast<size_t>(count));
    bool noMemory = false;
    bool ok = true;
    if (p.pcx)
        ok = pcx_ReadPcx(fileSize, block, static_cast<size_t>(count), &noMemory);
    else
        pcx_ReadBmp(p, block);
    file_Close();
    if (!ok) {
        mem_FreeMem(block);
        if (noMemory) pcx_NoMemory();
        return nullptr;
    }
    pcx_ImageWidth = static_cast<int32_t>(p.width);
    pcx_ImageHeight = static_cast<int32_t>(p.height);
    return block;
}
