// Inside the image readers: what the TGA, PCX, raw and device readers share.
#pragma once

#include <cstdint>

#include "gfx/image.h"

// The largest side the descriptor's 16-bit fields hold.
constexpr int64_t kImgMaxSide = 0x7FFF;

// Makes the file current through the file manager: its size, or -1 when
// it is found nowhere; where it stands in the file is left undefined
// (img_ReadAt seeks). The caller closes it with file_Close.
int32_t img_OpenFile(const char* fileName);
// Up to count bytes from offset on of the current file; what the file does
// not hold is zero. The bytes read.
uint32_t img_ReadAt(int32_t offset, void* buffer, uint32_t count);

// The whole file in a block of the current heap: kImgOk with the block and
// the bytes read, or kImgNotFound or kImgNoMemory.
int32_t img_ReadWholeFile(const char* fileName, uint32_t align, const char* blockName, void** block,
                          uint32_t* size);

// Releases the pixel buffer when set (the palette goes with it).
void img_ReleasePixels(ImageDesc* desc);
// Sets width, height and pixelCount when the size fits the fields and a
// buffer of bytesPerPixel a pixel plus extra bytes can be asked for (the
// byte count in *bytes); otherwise clears them and gives false.
bool img_SetSize(ImageDesc* desc, int64_t width, int64_t height, uint32_t bytesPerPixel, uint32_t extra,
                 uint32_t* bytes);
// A zeroed buffer of the current heap, or null.
void* img_AllocZeroed(uint32_t bytes, uint32_t align, const char* name);

// The base name after the last "\" or "/": up to the first "." and at most
// 8 characters, or (whole) all of it, cut to 15.
void img_StoreName(char (&out)[16], const char* fileName, bool whole);
