// The PCX readers and the PCX writer. The 128-byte header: byte 3 bits per
// pixel, bytes 4-11 xmin, ymin, xmax, ymax (little-endian 16-bit), byte 65
// planes, bytes 66-67 bytes per scan line per plane. Width = xmax - xmin +
// 1, height = ymax - ymin + 1. Run-length coded data follows: a byte with
// its top two bits set is a run of its low six bits' count of the next
// byte, any other byte one value; runs never carry into the next scan line.
// Three planes are red, green and blue lines; one plane is palette
// indices, the 256 RGB colours in the file's last 768 bytes behind a marker
// byte (not checked), where the data ends.
#include <cstring>

#include "gfx/image.h"
#include "gfx/image_local.h"
#include "runtime/file.h"
#include "runtime/mem.h"

namespace {

constexpr uint32_t kPcxHeaderBytes = 128;
constexpr uint32_t kPcxPaletteBytes = 768;
constexpr uint32_t kPcxMinPaletteFile = kPcxHeaderBytes + kPcxPaletteBytes;
constexpr uint32_t kPcxMaxPlaneBytes = 2048;  // of a 24-bit line
constexpr size_t kPcxShortRun = 8;

struct PcxHeader {
    uint32_t bitsPerPixel, planes, lineBytes;
    int64_t width, height;
};

PcxHeader pcx_ParseHeader(const uint8_t* h) {
    auto u16 = [h](int at) { return static_cast<int64_t>(h[at] | h[at + 1] << 8); };
    return PcxHeader{h[3], h[65], static_cast<uint32_t>(u16(66)), u16(8) - u16(4) + 1, u16(10) - u16(6) + 1};
}

// kImgOk, or why the readers do not take the file.
int32_t pcx_Check(const PcxHeader& h, int32_t fileSize, bool paletteImage) {
    if (h.bitsPerPixel != 8) return kImgUnsupported;
    if (h.width <= 0 || h.height <= 0 || h.lineBytes < h.width) return kImgUnsupported;
    if (paletteImage) return fileSize < static_cast<int32_t>(kPcxMinPaletteFile) ? kImgUnsupported : kImgOk;
    return h.lineBytes > kPcxMaxPlaneBytes ? kImgUnsupported : kImgOk;
}

// One scan line of lineBytes values from data[*at] on (from value x on,
// the values before it decoded already), of which the first keep are
// kept: fill(x, k, value, room) for each run's kept part, room being what
// the kept line has from x on; what reaches past the line is dropped. The
// values the data held.
template <class Fill>
size_t pcx_DecodeLine(const uint8_t* data, size_t size, size_t* at, size_t lineBytes, size_t keep, Fill fill,
                      size_t x = 0) {
    size_t i = *at;
    while (x < lineBytes && i < size) {
        uint8_t b = data[i++];
        size_t run = 1;
        if ((b & 0xC0) == 0xC0) {
            if (i == size) break;
            run = b & 0x3Fu;
            b = data[i++];
        }
        if (run > lineBytes - x) run = lineBytes - x;
        if (x < keep) fill(x, run < keep - x ? run : keep - x, b, keep - x);
        x += run;
    }
    *at = i;
    return x;
}

// Where the decoders put their rows: At(y) is where row y (width pixels)
// is decoded, Done(y, row) is told when it is whole.
template <class T>
struct PcxImageRows {
    T* out;
    size_t width;
    T* At(size_t y) const { return out + y * width; }
    void Done(size_t, T*) const {}
};

// Rows decoded in turn into two row buffers and given to a target.
struct PcxTargetRows {
    uint32_t* ring;
    size_t stride;
    const ImgRowTarget* target;
    uint32_t* At(size_t y) const { return ring + (y % 2) * stride; }
    void Done(size_t y, uint32_t* row) const { target->row(target->context, static_cast<int32_t>(y), row); }
};

// Rows of lineBytes indices decoded straight into the rows' pixels of
// width, each index through value(); pixels the data does not reach are
// zero.
template <class T, class Rows, class Value>
void pcx_DecodeIndices(const uint8_t* data, size_t size, const PcxHeader& h, const Rows& rows, Value value) {
    size_t at = 0;
    bool ended = false;
    const size_t width = static_cast<size_t>(h.width), height = static_cast<size_t>(h.height);
    for (size_t y = 0; y < height; ++y) {
        T* row = rows.At(y);
        if (ended) {
            std::memset(row, 0, width * sizeof(T));
            rows.Done(y, row);
            continue;
        }
        // While eight pixels' room is left in the row and both bytes of a
        // run are in the data, each run is written as eight at once without
        // a branch on its kind: what passes the run is written again by the
        // runs after it, or zeroed below when the data ends.
        size_t x = 0;
        if (width >= kPcxShortRun) {
            const size_t last = width - kPcxShortRun;
            while (x <= last && at + 1 < size) {
                // Two short runs one after the other, the second with its
                // eight pixels' room too, in one step.
                if (at + 3 < size && (data[at] & data[at + 2] & 0xC0) == 0xC0) {
                    const size_t first = data[at] & 0x3Fu, second = data[at + 2] & 0x3Fu;
                    if (first <= kPcxShortRun && second <= kPcxShortRun && x + first <= last) {
                        const T t0 = value(data[at + 1]), t1 = value(data[at + 3]);
                        for (size_t i = 0; i < kPcxShortRun; ++i) row[x + i] = t0;
                        for (size_t i = 0; i < kPcxShortRun; ++i) row[x + first + i] = t1;
                        x += first + second;
                        at += 4;
                        continue;
                    }
                }
                const uint8_t b = data[at];
                const bool coded = (b & 0xC0) == 0xC0;
                size_t run = coded ? b & 0x3Fu : 1;
                const T t = value(coded ? data[at + 1] : b);
                at += coded ? 2 : 1;
                if (run > h.lineBytes - x) run = h.lineBytes - x;
                for (size_t i = 0; i < kPcxShortRun; ++i) row[x + i] = t;
                if (run > kPcxShortRun) {
                    const size_t k = run < width - x ? run : width - x;
                    for (size_t i = kPcxShortRun; i < k; ++i) row[x + i] = t;
                }
                x += run;
            }
        }
        const size_t held = pcx_DecodeLine(
            data, size, &at, h.lineBytes, width,
            [&](size_t x, size_t k, uint8_t v, size_t room) {
                const T t = value(v);
                // Short runs are written as eight at once where the row has
                // room: what passes the run is written again by the runs
                // after it, or zeroed below when the data ends.
                if (k <= kPcxShortRun && room >= kPcxShortRun) {
                    for (size_t i = 0; i < kPcxShortRun; ++i) row[x + i] = t;
                    return;
                }
                for (size_t i = 0; i < k; ++i) row[x + i] = t;
            },
            x);
        if (held < h.lineBytes) {
            const size_t from = held < width ? held : width;
            std::memset(row + from, 0, (width - from) * sizeof(T));
            ended = true;
        }
        rows.Done(y, row);
    }
}

template <class Rows>
void pcx_Decode24(const uint8_t* data, size_t size, const PcxHeader& h, const Rows& rows) {
    uint8_t line[3 * kPcxMaxPlaneBytes];
    const size_t plane = h.lineBytes, width = static_cast<size_t>(h.width),
                 height = static_cast<size_t>(h.height);
    size_t at = 0;
    bool ended = false;
    for (size_t y = 0; y < height; ++y) {
        uint32_t* row = rows.At(y);
        if (ended) {
            std::memset(row, 0, width * 4);
            rows.Done(y, row);
            continue;
        }
        const size_t held =
            pcx_DecodeLine(data, size, &at, 3 * plane, 3 * plane,
                           [&](size_t x, size_t k, uint8_t v, size_t) { std::memset(line + x, v, k); });
        size_t x = 0;
        for (; x < width && 2 * plane + x < held; ++x)
            row[x] =
                0xFF000000u | uint32_t{line[x]} << 16 | uint32_t{line[plane + x]} << 8 | line[2 * plane + x];
        if (held < 3 * plane) {
            std::memset(row + x, 0, (width - x) * 4);
            ended = true;
        }
        rows.Done(y, row);
    }
}

// The current file's run-length data and, for a palette image, its
// palette as pixels: the data in a block of the current heap (freed by
// the caller) with the bytes read, or null when none can be had.
uint8_t* pcx_ReadData(const PcxHeader& h, int32_t fileSize, uint32_t palette[256], size_t* got) {
    const bool paletteImage = h.planes != 3;
    const uint32_t after = paletteImage ? kPcxPaletteBytes + 1 : 0;
    const uint32_t size = static_cast<uint32_t>(fileSize);
    const uint32_t dataBytes = size > kPcxHeaderBytes + after ? size - kPcxHeaderBytes - after : 0;
    if (paletteImage) {
        uint8_t rgb[kPcxPaletteBytes];
        img_ReadAt(fileSize - static_cast<int32_t>(kPcxPaletteBytes), rgb, sizeof rgb);
        for (uint32_t i = 0; i < 256; ++i)
            palette[i] =
                0xFF000000u | uint32_t{rgb[3 * i]} << 16 | uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
    }
    uint8_t* data = static_cast<uint8_t*>(mem_GetMemEx(dataBytes, 4, 0, "PCX Data"));
    if (data != nullptr) *got = img_ReadAt(static_cast<int32_t>(kPcxHeaderBytes), data, dataBytes);
    return data;
}

// The data decoded into the rows, as 32-bit pixels.
template <class Rows>
void pcx_Decode32(const uint8_t* data, size_t got, const PcxHeader& h, const uint32_t palette[256],
                  const Rows& rows) {
    if (h.planes != 3)
        pcx_DecodeIndices<uint32_t>(data, got, h, rows, [palette](uint8_t v) { return palette[v]; });
    else
        pcx_Decode24(data, got, h, rows);
}

// The current file's palette image or 24-bit image into the descriptor's
// pixels, from the file manager's current file.
int32_t pcx_Read32(ImageDesc* desc, const PcxHeader& h, int32_t fileSize) {
    uint32_t palette[256];
    size_t got = 0;
    uint8_t* data = pcx_ReadData(h, fileSize, palette, &got);
    if (data == nullptr) {
        img_ReleasePixels(desc);  // a failed read holds no pixels
        return kImgNoMemory;
    }
    pcx_Decode32(data, got, h, palette,
                 PcxImageRows<uint32_t>{static_cast<uint32_t*>(desc->pixels), static_cast<size_t>(h.width)});
    mem_FreeMem(data);
    return kImgOk;
}

// The header, the checks and the pixel buffer both readers start with;
// the file stays open unless the result is a failure.
int32_t pcx_Begin(ImageDesc* desc, const char* fileName, bool palettized, PcxHeader* h, int32_t* fileSize) {
    *fileSize = img_OpenFile(fileName);
    if (*fileSize < 0) return kImgNotFound;
    uint8_t head[kPcxHeaderBytes];
    img_ReadAt(0, head, sizeof head);
    *h = pcx_ParseHeader(head);
    img_ReleasePixels(desc);
    int32_t r = pcx_Check(*h, *fileSize, palettized || h->planes != 3);
    if (r == kImgOk) {
        desc->flags = 0;
        uint32_t bytes;
        if (!img_SetSize(desc, h->width, h->height, palettized ? 1 : 4, palettized ? kImgPaletteBytes : 0,
                         &bytes))
            r = kImgNoMemory;
        // The decoding writes every pixel, zero where the data ends.
        else if ((desc->pixels = mem_GetMemEx(bytes, 32, 0, "PCX Image")) == nullptr)
            r = kImgNoMemory;
    }
    if (r != kImgOk) file_Close();
    return r;
}

}  // namespace

int32_t img_LoadPcx(ImageDesc* desc, const char* fileName) {
    PcxHeader h;
    int32_t fileSize;
    int32_t r = pcx_Begin(desc, fileName, false, &h, &fileSize);
    if (r != kImgOk) return r;
    r = pcx_Read32(desc, h, fileSize);
    file_Close();
    if (r == kImgOk) img_SetInfo(desc, fileName);
    return r;
}

int32_t img_ReadPcxRows(const char* fileName, const ImgRowTarget& target) {
    // The whole file in one read: the header, the data and the palette.
    const int32_t fileSize = img_OpenFile(fileName);
    if (fileSize < 0) return kImgNotFound;
    const uint32_t size32 = static_cast<uint32_t>(fileSize);
    // Room for a header past a short file's end, read as zero.
    uint8_t* file = static_cast<uint8_t*>(
        mem_GetMemEx(size32 > kPcxHeaderBytes ? size32 : kPcxHeaderBytes, 4, 0, "PCX File"));
    if (file == nullptr) {
        file_Close();
        return kImgNoMemory;
    }
    const uint32_t got = img_ReadAt(0, file, size32);
    file_Close();
    if (size32 < kPcxHeaderBytes) std::memset(file + size32, 0, kPcxHeaderBytes - size32);
    const PcxHeader h = pcx_ParseHeader(file);
    int32_t r = pcx_Check(h, fileSize, h.planes != 3);
    ImageDesc size;
    uint32_t bytes;
    if (r == kImgOk && !img_SetSize(&size, h.width, h.height, 4, 0, &bytes)) r = kImgNoMemory;
    // Two row buffers of whole 16-byte steps.
    const size_t stride = (static_cast<size_t>(h.width) + 3) & ~size_t{3};
    uint32_t* ring = nullptr;
    if (r == kImgOk && (ring = static_cast<uint32_t*>(mem_GetMemEx(static_cast<uint32_t>(2 * stride * 4), 32,
                                                                   0, "PCX Rows"))) == nullptr)
        r = kImgNoMemory;
    if (r == kImgOk && !target.size(target.context, size.width, size.height)) r = kImgNoMemory;
    if (r == kImgOk) {
        const bool paletteImage = h.planes != 3;
        uint32_t palette[256];
        if (paletteImage) {
            const uint8_t* rgb = file + size32 - kPcxPaletteBytes;
            for (uint32_t i = 0; i < 256; ++i)
                palette[i] =
                    0xFF000000u | uint32_t{rgb[3 * i]} << 16 | uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
        }
        // The data end before the palette's marker byte, or where the read did.
        const uint32_t dataEnd = size32 - (paletteImage ? kPcxPaletteBytes + 1 : 0);
        const uint32_t end = got < dataEnd ? got : dataEnd;
        pcx_Decode32(file + kPcxHeaderBytes, end > kPcxHeaderBytes ? end - kPcxHeaderBytes : 0, h, palette,
                     PcxTargetRows{ring, stride, &target});
    }
    if (ring != nullptr) mem_FreeMem(ring);
    mem_FreeMem(file);
    return r;
}

int32_t img_LoadPcxPalettized(ImageDescPal* desc, const char* fileName) {
    PcxHeader h;
    int32_t fileSize;
    int32_t r = pcx_Begin(desc, fileName, true, &h, &fileSize);
    if (r != kImgOk) return r;
    uint8_t* indices = static_cast<uint8_t*>(desc->pixels);
    desc->palette = indices + desc->pixelCount;
    uint8_t rgb[kPcxPaletteBytes];
    img_ReadAt(fileSize - static_cast<int32_t>(kPcxPaletteBytes), rgb, sizeof rgb);
    for (uint32_t i = 0; i < 256; ++i) {
        desc->palette[4 * i] = rgb[3 * i + 2];
        desc->palette[4 * i + 1] = rgb[3 * i + 1];
        desc->palette[4 * i + 2] = rgb[3 * i];
        desc->palette[4 * i + 3] = 0;
    }
    uint8_t* file = static_cast<uint8_t*>(mem_SysAlloc(static_cast<uint32_t>(fileSize)));
    if (file == nullptr) {
        file_Close();
        img_ReleasePixels(desc);
        desc->palette = nullptr;
        return kImgNoMemory;
    }
    const size_t got = img_ReadAt(0, file, static_cast<uint32_t>(fileSize));
    file_Close();
    // The data end before the marker byte; a file of exactly the header and
    // the palette has none.
    const size_t dataEnd = static_cast<size_t>(fileSize) - kPcxPaletteBytes - 1;
    const size_t end = got < dataEnd ? got : dataEnd;
    pcx_DecodeIndices<uint8_t>(file + kPcxHeaderBytes, end > kPcxHeaderBytes ? end - kPcxHeaderBytes : 0, h,
                               PcxImageRows<uint8_t>{indices, static_cast<size_t>(h.width)},
                               [](uint8_t v) { return v; });
    mem_SysFree(file);
    img_SetInfoPalettized(desc, fileName);
    return kImgOk;
}

int32_t img_SavePcx(const ImageDesc* desc, const char* fileName) {
    if (file_Create(fileName) == -1) return kImgNotFound;
    const int64_t width = desc->width, height = desc->height;
    if (desc->pixels == nullptr || width <= 0 || height <= 0 || desc->pixelCount < width * height) {
        file_Close();
        return kImgNoMemory;
    }
    const uint32_t plane = static_cast<uint32_t>(width + 1) & ~1u;
    uint8_t head[kPcxHeaderBytes] = {10, 5, 1, 8};
    auto put16 = [&head](int at, uint32_t v) {
        head[at] = static_cast<uint8_t>(v);
        head[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    put16(8, static_cast<uint32_t>(width - 1));
    put16(10, static_cast<uint32_t>(height - 1));
    put16(12, 75);
    put16(14, 75);
    head[65] = 3;
    put16(66, plane);
    put16(68, 1);
    bool written = file_WriteRaw(head, sizeof head) == sizeof head;

    // The three planes of a line, then their coding: at most two bytes a value.
    const uint32_t lineBytes = 3 * plane;
    uint8_t* line = static_cast<uint8_t*>(mem_SysAlloc(3 * lineBytes));
    if (line == nullptr) {
        file_Close();
        return kImgUnsupported;
    }
    uint8_t* coded = line + lineBytes;
    std::memset(line, 0, lineBytes);
    const uint32_t* pixels = static_cast<const uint32_t*>(desc->pixels);
    for (int64_t y = 0; y < height && written; ++y) {
        const uint32_t* row = pixels + y * width;
        for (int64_t x = 0; x < width; ++x) {
            line[x] = static_cast<uint8_t>(row[x] >> 16);
            line[plane + x] = static_cast<uint8_t>(row[x] >> 8);
            line[2 * plane + x] = static_cast<uint8_t>(row[x]);
        }
        uint32_t n = 0;
        for (uint32_t i = 0; i < lineBytes;) {
            const uint8_t c = line[i];
            uint32_t run = 1;
            while (run < 63 && i + run < lineBytes && line[i + run] == c) ++run;
            if (run > 1 || (c & 0xC0) == 0xC0) coded[n++] = static_cast<uint8_t>(0xC0 | run);
            coded[n++] = c;
            i += run;
        }
        written = file_WriteRaw(coded, n) == n;
    }
    mem_SysFree(line);
    file_Close();
    return written ? kImgOk : kImgNotFound;
}
