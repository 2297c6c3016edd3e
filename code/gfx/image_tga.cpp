// The TGA reader. The 18-byte header: byte 0 ID length, byte 2 image type,
// bytes 5-6 colour-map length, byte 7 colour-map entry bits, bytes 12-13
// width, 14-15 height, byte 16 pixel depth (little-endian). Image data
// starts after the ID; a type 1 image's 24-bit colour map comes first, its
// one-byte indices after it. The origin bit is not read: every file is
// taken as stored bottom row first, and decoded straight into its row.
#include <bit>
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

// The pixel buffer in file order: the file's rows come bottom first, so
// file row r is row height - 1 - r of the image.
struct TgaRows {
    uint32_t* pixels;
    size_t width, height;

    uint32_t* Row(size_t r) const { return pixels + (height - 1 - r) * width; }

    // The first n pixels in file order, row by row: put(row, first, k)
    // writes the k pixels from file pixel first on into row.
    template <class Put>
    void Fill(size_t n, Put put) const {
        for (size_t r = 0, first = 0; first < n; ++r, first += width)
            put(Row(r), first, n - first < width ? n - first : width);
    }

    // Zero from file pixel n on: what the data did not hold.
    void ZeroFrom(size_t n) const {
        if (width == 0 || n >= width * height) return;
        const size_t r = n / width, x = n % width;
        std::memset(Row(r) + x, 0, (width - x) * 4);
        std::memset(pixels, 0, (height - 1 - r) * width * 4);
    }
};

// Each decoder writes what the data holds of the image's pixels in file
// order, stopping at the end of the data, and gives how many it wrote.
size_t tga_DecodeMapped(const uint8_t* data, size_t size, uint32_t mapLength, const TgaRows& out) {
    const size_t mapBytes = size_t{mapLength} * 3;
    if (mapBytes >= size) return 0;
    const uint8_t* indices = data + mapBytes;
    const size_t count = out.width * out.height;
    const size_t n = count < size - mapBytes ? count : size - mapBytes;
    out.Fill(n, [&](uint32_t* row, size_t first, size_t k) {
        for (size_t x = 0; x < k; ++x) {
            const uint8_t i = indices[first + x];
            row[x] = i < mapLength ? tga_Pixel(data + size_t{i} * 3, 3) : 0;
        }
    });
    return n;
}

size_t tga_DecodeTrue(const uint8_t* data, size_t size, uint32_t bytes, const TgaRows& out) {
    const size_t count = out.width * out.height;
    const size_t n = count < size / bytes ? count : size / bytes;
    out.Fill(n, [&](uint32_t* row, size_t first, size_t k) {
        const uint8_t* p = data + first * bytes;
        if (bytes == 4 && std::endian::native == std::endian::little) {
            std::memcpy(row, p, k * 4);  // stored as the words themselves
            return;
        }
        for (size_t x = 0; x < k; ++x) row[x] = tga_Pixel(p + x * bytes, bytes);
    });
    return n;
}

size_t tga_DecodeGrey(const uint8_t* data, size_t size, const TgaRows& out) {
    const size_t count = out.width * out.height;
    const size_t n = count < size ? count : size;
    out.Fill(n, [&](uint32_t* row, size_t first, size_t k) {
        for (size_t x = 0; x < k; ++x) row[x] = 0xFF000000u | uint32_t{data[first + x]} * 0x010101u;
    });
    return n;
}

size_t tga_DecodeRle(const uint8_t* data, size_t size, uint32_t bytes, const TgaRows& out) {
    const size_t count = out.width * out.height;
    size_t at = 0, written = 0;
    // The packet's pixels go to the current row, running on into the next.
    size_t r = 0, x = 0;
    uint32_t* row = count > 0 ? out.Row(0) : nullptr;
    const auto advance = [&](size_t k) {
        x += k;
        written += k;
        if (x == out.width && written < count) {
            row = out.Row(++r);
            x = 0;
        }
    };
    while (written < count && at < size) {
        const uint8_t h = data[at++];
        size_t run = (h & 127u) + 1;
        if (run > count - written) run = count - written;
        if (h < 128) {
            const size_t whole = (size - at) / bytes;
            const size_t n = run < whole ? run : whole;
            for (size_t done = 0; done < n;) {
                const size_t k = n - done < out.width - x ? n - done : out.width - x;
                for (size_t i = 0; i < k; ++i) row[x + i] = tga_Pixel(data + at + (done + i) * bytes, bytes);
                done += k;
                advance(k);
            }
            if (n < run) return written;
            at += run * bytes;
        } else {
            if (size - at < bytes) return written;
            const uint32_t v = tga_Pixel(data + at, bytes);
            for (size_t done = 0; done < run;) {
                const size_t k = run - done < out.width - x ? run - done : out.width - x;
                for (size_t i = 0; i < k; ++i) row[x + i] = v;
                done += k;
                advance(k);
            }
            at += bytes;
        }
    }
    return written;
}

// Every pixel of out written: decoded, or zero where the data or the
// kind gives none.
void tga_Decode(const TgaHeader& h, const uint8_t* file, size_t fileSize, const TgaRows& out) {
    const size_t start = kTgaHeaderBytes + h.idLength;
    size_t written = 0;
    if (start < fileSize) {
        const uint8_t* data = file + start;
        const size_t size = fileSize - start;
        const bool trueDepth = h.depth == 24 || h.depth == 32;
        switch (h.type) {
            case 1:
                if (h.mapEntryBits == 24) written = tga_DecodeMapped(data, size, h.mapLength, out);
                break;
            case 2:
                if (trueDepth) written = tga_DecodeTrue(data, size, h.depth / 8, out);
                break;
            case 3:
                if (h.depth == 8) written = tga_DecodeGrey(data, size, out);
                break;
            case 10:
                if (trueDepth) written = tga_DecodeRle(data, size, h.depth / 8, out);
                break;
            default:
                break;
        }
    }
    out.ZeroFrom(written);
}

}  // namespace

int32_t img_ReadTgaRows(const char* fileName, const ImgRowTarget& target) {
    const int32_t fileSize = img_OpenFile(fileName);
    if (fileSize < 0) return kImgNotFound;
    // The whole file in one read, placed so that image data after a header
    // with no ID starts on a 16-byte step and 32-bit rows can be given from
    // the file as they are; room for a header past a short file's end.
    const uint32_t size32 = static_cast<uint32_t>(fileSize);
    const uint32_t room = (size32 > kTgaHeaderBytes ? size32 : kTgaHeaderBytes) + 16;
    uint8_t* block = static_cast<uint8_t*>(mem_GetMemEx(room, 16, 0, "TGA File"));
    if (block == nullptr) {
        file_Close();
        return kImgNoMemory;
    }
    uint32_t lead = 16 - kTgaHeaderBytes % 16;
    uint8_t* file = block + lead;
    const uint32_t got = img_ReadAt(0, file, size32);
    file_Close();
    if (size32 < kTgaHeaderBytes) std::memset(file + size32, 0, kTgaHeaderBytes - size32);
    const TgaHeader h = tga_ParseHeader(file);
    const uint32_t start = kTgaHeaderBytes + h.idLength;
    if ((lead + start) % 16 != 0) {
        lead = (16 - start % 16) % 16;
        std::memmove(block + lead, file, size32);
        file = block + lead;
    }
    ImageDesc size;
    uint32_t bytes;
    if (!img_SetSize(&size, h.width, h.height, 4, 0, &bytes)) {
        mem_FreeMem(block);
        return kImgNoMemory;
    }
    const size_t count = static_cast<size_t>(size.pixelCount);
    const size_t width = static_cast<size_t>(size.width), height = static_cast<size_t>(size.height);
    const bool asStored = h.type == 2 && h.depth == 32 && std::endian::native == std::endian::little &&
                          got >= start && (got - start) / 4 >= count;
    uint32_t* pixels = nullptr;
    if (!asStored) {
        // Any other kind decoded whole first, as img_LoadTga does.
        pixels = static_cast<uint32_t*>(mem_GetMemEx(bytes, 32, 0, "TGA Image"));
        if (pixels == nullptr) {
            mem_FreeMem(block);
            return kImgNoMemory;
        }
        tga_Decode(h, file, got, TgaRows{pixels, width, height});
        mem_FreeMem(block);
        block = nullptr;
    }
    int32_t r = kImgOk;
    if (!target.size(target.context, size.width, size.height)) {
        r = kImgNoMemory;
    } else if (asStored) {
        // File row r is row height - 1 - r; given in the file's order.
        uint32_t* rows = reinterpret_cast<uint32_t*>(file + start);
        for (size_t fileRow = 0; fileRow < height; ++fileRow)
            target.row(target.context, static_cast<int32_t>(height - 1 - fileRow), rows + fileRow * width);
    } else {
        for (size_t y = 0; y < height; ++y)
            target.row(target.context, static_cast<int32_t>(y), pixels + y * width);
    }
    if (pixels != nullptr) mem_FreeMem(pixels);
    if (block != nullptr) mem_FreeMem(block);
    return r;
}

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
    // Every pixel is written by the decoding, zero where the file has none.
    uint32_t* pixels = static_cast<uint32_t*>(mem_GetMemEx(bytes, 32, 0, "TGA Image"));
    desc->pixels = pixels;
    if (pixels == nullptr) {
        file_Close();
        return kImgNoMemory;
    }
    const TgaRows rows{pixels, static_cast<size_t>(desc->width), static_cast<size_t>(desc->height)};
    uint8_t* file = static_cast<uint8_t*>(mem_GetMemEx(static_cast<uint32_t>(fileSize), 4, 0, "TGA File"));
    if (file == nullptr) {
        file_Close();
        img_ReleasePixels(desc);  // a failed read holds no pixels
        return kImgNoMemory;
    }
    const uint32_t got = img_ReadAt(0, file, static_cast<uint32_t>(fileSize));
    file_Close();
    tga_Decode(h, file, got, rows);
    mem_FreeMem(file);
    return kImgOk;
}
