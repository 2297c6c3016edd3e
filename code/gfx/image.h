// Image readers: TGA and PCX files decoded into pixel arrays, any file the
// device layer decodes read back through a temporary texture, a file's
// bytes unchanged, and 32-bit images written as 24-bit PCX files. Every
// image of the game travels between a file and a texture in an ImageDesc.
// Files are found through the file manager (packs and loose files alike),
// pixel buffers come from the memory manager's current heap.
//
// Image files are outside input: sizes are checked in 64 bits before they
// go into the descriptor's 16- and 32-bit fields, and no read leaves the
// file. Pixels a file does not hold (cut short, a run past the data, a
// colour index past the map) are zero: transparent black.
#pragma once

#include <cstdint>

// The 32-bit form: pixelCount pixels 0xAARRGGBB (bytes blue, green, red,
// alpha), rows from the top. An in-memory record, never stored as bytes.
struct ImageDesc {
    char name[16];       // base name of the file read, NUL-terminated
    int32_t pixelCount;  // width x height; img_LoadRawFile: the file's size in bytes
    uint32_t flags;      // kImgHasIndexZero, kImgPowerOfTwo
    uint32_t widthMask;  // 2^widthLog2 - 1
    uint32_t heightMask;
    int16_t width;  // pixels a row
    int16_t height;
    uint16_t widthLog2;  // k when width = 2^k (1..14); otherwise left as it was
    uint16_t heightLog2;
    void* pixels;  // owned by the descriptor
};

// The palettized form (the *48 operations): pixelCount bytes of palette
// indices, rows from the top, then the palette in the same block.
struct ImageDescPal : ImageDesc {
    uint8_t* palette;  // 256 entries of the bytes blue, green, red, 0, right after the pixels
};

enum : uint32_t {
    kImgHasIndexZero = 0x1,  // palettized form: index 0 occurs in the image
    kImgPowerOfTwo = 0x10,   // width and height are both powers of two
};

// The readers' and the writer's results.
enum : int32_t {
    kImgOk = 0,
    kImgNotFound = 1,     // the file manager finds no such file; the writer: it cannot be written
    kImgNoMemory = 2,     // or a size no buffer can hold; the writer: no pixels to write
    kImgUnsupported = 3,  // a PCX the readers do not take; the writer: no line buffer
};

constexpr uint32_t kImgPaletteBytes = 256 * 4;  // of the palettized form

// A fresh descriptor: called before any reader.
int32_t img_InitImage(ImageDesc* desc);
int32_t img_InitImage48(ImageDescPal* desc);
// The pixel buffer (with the palette) released when set; the record zeroed.
int32_t img_FreeImage(ImageDesc* desc);
int32_t img_FreeImage48(ImageDescPal* desc);
// A zeroed width x height image in place of whatever the descriptor held;
// pixels stays null when it cannot be had.
void img_CreateBlank(ImageDesc* desc, int32_t width, int32_t height);

// The readers. The TGA and PCX readers release the pixels the descriptor
// holds first; img_LoadRawFile and img_LoadDds want a fresh descriptor.
// Every TGA is taken as stored bottom row first; types 1 (24-bit map), 2
// (24 or 32 bits), 3 (8 bits) and 10 (24 or 32 bits) are decoded, any
// other comes out all zero with the result 0.
int32_t img_LoadTga(ImageDesc* desc, const char* fileName);
// 8 bits a pixel, 3 planes (24-bit) or a 256-colour palette at the end.
int32_t img_LoadPcx(ImageDesc* desc, const char* fileName);
int32_t img_LoadPcxPalettized(ImageDescPal* desc, const char* fileName);
// Where a row reader's rows go in place of a descriptor's buffer.
struct ImgRowTarget {
    // The image's size, once, before any row and with no file open; false
    // ends the read with kImgNoMemory and no rows.
    bool (*size)(void* context, int32_t width, int32_t height);
    // Row y (0 the top) of width pixels, each row once; the target may
    // change them, and they stay readable until the next row is given.
    void (*row)(void* context, int32_t y, uint32_t* pixels);
    void* context;
};
// img_LoadTga and img_LoadPcx with each row given to the target rather
// than the whole image kept: the same results and the same pixels, with
// no descriptor's buffer.
int32_t img_ReadTgaRows(const char* fileName, const ImgRowTarget& target);
int32_t img_ReadPcxRows(const char* fileName, const ImgRowTarget& target);
// The file's bytes in pixels, its size in pixelCount; width and height untouched.
int32_t img_LoadRawFile(ImageDesc* desc, const char* fileName);
// Any file the device layer decodes (".dds"), level 0 read back as
// 0xAARRGGBB; a file it cannot decode gives kImgNoMemory and no pixels.
int32_t img_LoadDds(ImageDesc* desc, const char* fileName);
// A 24-bit, three-plane PCX of the image, made in the game folder.
int32_t img_SavePcx(const ImageDesc* desc, const char* fileName);

// What the PCX readers end with: the name, the exponents, the masks and
// the flags from the file name and the size.
void img_SetInfo(ImageDesc* desc, const char* fileName);
void img_SetInfoPalettized(ImageDescPal* desc, const char* fileName);
