// The cursor over an open mission file: the file manager's current file, a
// C-library stream, or the whole file read into memory; its size known,
// every read whole or failed.
#pragma once

#include <cstdint>
#include <cstdio>

#include "runtime/le32.h"

struct BmsStream {
    std::FILE* file;  // C-library mode; none: the file manager's current file
    int64_t size;
    int64_t position;
    int32_t open;
    const uint8_t* data;  // the whole file, read at the open; none: read as asked
};

// Files up to this size are read whole at bms_OpenWhole; longer ones (their
// counts say more than any array keeps) are read part by part.
constexpr int64_t kBmsWholeFileLimit = 8 << 20;

// 1 when the file is open; stdio opens the path with the C library ("rb").
int32_t bms_Open(BmsStream* s, const char* name, int32_t useStdio);
// As bms_Open, then the file read whole into a buffer kept for the next
// load and closed: reads are copies and bms_Take points into the buffer.
// A file longer than kBmsWholeFileLimit, or with no memory for it, stays
// open and is read as asked.
int32_t bms_OpenWhole(BmsStream* s, const char* name, int32_t useStdio);
void bms_Close(BmsStream* s);
// The whole-file buffer given back (the world's process reset).
void bms_FreeWholeBuffer();
// 1 when all count bytes were read; otherwise the stream is at its end.
int32_t bms_Read(BmsStream* s, void* buffer, int64_t count);
// 1 when the position moved by count bytes without passing the end.
int32_t bms_Skip(BmsStream* s, int64_t count);
// count bytes at the position, which moves past them: inside the file read
// whole, else read into scratch (count bytes long); none as bms_Read fails.
const uint8_t* bms_Take(BmsStream* s, uint8_t* scratch, int64_t count);
int64_t bms_Left(const BmsStream* s);
// 1 when the position is now at, which lies within the file.
int32_t bms_SeekTo(BmsStream* s, int64_t at);

// Little-endian fields of a buffer already bounds-checked by its reader.
inline uint32_t bms_U32(const uint8_t* p) { return le32_Read(p); }
inline int32_t bms_I32(const uint8_t* p) { return static_cast<int32_t>(le32_Read(p)); }
inline int16_t bms_I16(const uint8_t* p) { return static_cast<int16_t>(uint16_t{p[0]} | uint16_t{p[1]} << 8); }
