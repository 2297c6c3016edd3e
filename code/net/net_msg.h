// Message payloads and the small helpers the multiplayer code shares: the
// bounded field writers, the payload cursor every builder and handler uses,
// the 16-bit packing of large signed values, text helpers of the typed
// network commands, the session join block, the growable number array, the
// log and text-file helpers and the traffic counters.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/math_fixed.h"

struct DCB;

// Bounded field writers: each answers the length of its whole record and
// writes a field only when the room reaches past the field's last byte
// (room strictly greater than the field's end offset), so a short buffer
// gets a truncated record but the caller still learns the full length.
// Integers are little-endian.
uint32_t net_WriteU16(uint8_t* buffer, uint32_t room, uint16_t value);
uint32_t net_WriteTwoU32(uint8_t* buffer, uint32_t room, uint32_t a, uint32_t b);
// The object's index in the world's object block (persons first).
uint32_t client_WriteObjectIndex(uint8_t* buffer, uint32_t room, const DCB* object);
// The text (none: empty) cut to the room and terminated; its copied length
// + 1, or 0 when the room is 0.
uint32_t net_WriteString(uint8_t* buffer, uint32_t room, const char* text);
// u16 tag, the name cut to the room left, then x, y, z (16.16): 2 + the
// name's length + 1 + 12.
uint32_t client_WriteNamedPoint(uint8_t* buffer, uint32_t room, uint16_t tag, const char* name,
                                const FixVec& position);
// Copies only when a buffer is given; the count.
uint32_t net_WriteBytes(uint8_t* buffer, uint32_t room, const void* bytes, uint32_t count);

// A payload being written: a field that does not fit sets failed and is
// not written, and nothing is written after it. A failed payload is never
// queued (que_QueueWriter).
struct MsgWriter {
    uint8_t* data;
    uint32_t room;
    uint32_t cursor;
    bool failed;
};
MsgWriter msg_Writer(uint8_t* data, uint32_t room);
void msg_PutU8(MsgWriter* w, uint8_t value);
void msg_PutU16(MsgWriter* w, uint16_t value);
void msg_PutU32(MsgWriter* w, uint32_t value);
void msg_PutBytes(MsgWriter* w, const void* bytes, uint32_t count);
// The text and its terminator; a text longer than the room fails.
void msg_PutString(MsgWriter* w, const char* text);

// A payload being read: reading past its end sets failed and gives 0 (an
// empty text), and every later read fails too.
struct MsgReader {
    const uint8_t* data;
    uint32_t size;
    uint32_t cursor;
    bool failed;
};
// Inline: every record of every datagram goes through them.
inline MsgReader msg_Reader(const uint8_t* data, uint32_t size) { return MsgReader{data, data ? size : 0, 0, false}; }
inline uint32_t msg_Left(const MsgReader* r) { return r->failed ? 0 : r->size - r->cursor; }
// count bytes, or null (and failed) when fewer are left.
inline const uint8_t* msg_GetBytes(MsgReader* r, uint32_t count) {
    if (r->failed || count > r->size - r->cursor) {
        r->failed = true;
        return nullptr;
    }
    const uint8_t* p = r->data + r->cursor;
    r->cursor += count;
    return p;
}
inline uint8_t msg_GetU8(MsgReader* r) {
    const uint8_t* p = msg_GetBytes(r, 1);
    return p ? *p : 0;
}
inline uint16_t msg_GetU16(MsgReader* r) {
    const uint8_t* p = msg_GetBytes(r, 2);
    return p ? static_cast<uint16_t>(p[0] | p[1] << 8) : 0;
}
inline uint32_t msg_GetU32(MsgReader* r) {
    const uint8_t* p = msg_GetBytes(r, 4);
    return p ? static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
                   static_cast<uint32_t>(p[3]) << 24
             : 0;
}
// A terminated text of at most size - 1 characters into out; a text with no
// terminator before the end fails and gives "".
void msg_GetString(MsgReader* r, char* out, uint32_t size);

// Packed value: bits 4-15 mantissa, bits 1-3 shift code k (shift 2k + 1),
// bit 0 sign; a negative value travels as its ones' complement. The value
// comes back with its low shift + 4 bits cleared.
uint16_t net_PackValue16(int32_t value);
int32_t net_UnpackValue16(uint16_t packed);

// At most n - 1 characters and the terminator; nothing for no destination
// or n < 1; a null source gives "".
void net_StrCopyBounded(char* destination, const char* source, int32_t n);
// 1 when equal ignoring ASCII case, 0 otherwise or when either is null.
int32_t net_StrEqualNoCase(const char* a, const char* b);
// Splits the line into terminated words in out (outSize bytes) at blanks; a
// double quote toggles quoting and is not copied. At most maxWords words
// are kept, the rest of the line is dropped; the count kept.
int32_t net_SplitArgs(const char* line, char* out, uint32_t outSize, char** words, int32_t maxWords);

// The session join block handed to the transport's join: the 32-byte
// description and an identity blob the online-service login left.
constexpr uint32_t kNetJoinBlobMax = 2048;
constexpr uint32_t kNetJoinOptionBlob = 0x400;
constexpr uint32_t kNetJoinOptionNoBlob = 0x800;
struct SessionJoinBlock {
    uint32_t description[8];
    uint16_t blobLength;
    uint8_t blob[kNetJoinBlobMax];
};
// Connection lifetime: the block, its total length (34 + blob) and the two
// blobs the front end stored from the login.
extern SessionJoinBlock net_JoinBlock;
extern uint32_t net_JoinBlockLength;
struct NetLoginBlob {
    uint16_t length;
    uint8_t bytes[kNetJoinBlobMax];
};
extern NetLoginBlob net_LoginBlobs[2];
// With option 0x400 and not 0x800 the first blob (bit 0 set) or the second.
void net_SetSessionJoinData(const uint8_t description[32], uint32_t options);

// Growable u32 array: the host's lists of numbers.
struct QueArray {
    uint32_t step = 64;
    uint32_t capacity = 0;
    uint32_t* entries = nullptr;
    uint32_t count = 0;
};
void que_ArrayInit(QueArray* a, int32_t step);
int32_t que_ArrayResize(QueArray* a, int32_t n);  // 0, or -1 (n < 0, no memory)
void que_ArrayFree(QueArray* a);
// The entry holding the value, appended when missing; null when growing fails.
uint32_t* que_ArrayAddUnique(QueArray* a, uint32_t value);
int32_t que_ArrayGet(const QueArray* a, int32_t i, uint32_t* value);  // 0, or -2 (value 0)

// Appends the text and CR LF to the file (created when missing) while no
// one else holds it; CR and LF inside the text become blanks, and a text
// longer than the 2,048-byte line is cut.
constexpr uint32_t kNetLogLineSize = 2048;
void net_AppendLogLine(const char* path, const char* text);
// Text files of the host's lists: mode 1 reads, mode 2 writes at the end; a
// missing file is created. 0 with the handle, or -1.
int32_t que_OpenTextFile(const char* path, int32_t* handle, int32_t mode);
void que_WriteLine(int32_t handle, const char* text);
void que_CloseFile(int32_t handle);
// 1 when the name or pattern matches exactly one entry and it is no folder.
int32_t file_IsSingleFile(const char* path);

// The byte and datagram counters of one link, this period and the last.
struct TrafficRecord {
    uint32_t bytesSent, bytesReceived, lastBytesSent, lastBytesReceived;
    uint32_t datagramsSent, datagramsReceived, lastDatagramsSent, lastDatagramsReceived;
};
void net_CountTraffic(TrafficRecord* r, uint32_t bytes);
void net_RateAddSample(TrafficRecord* r, uint32_t bytes);
void net_RateRollPeriod(TrafficRecord* r);  // the current counters are kept
void net_RateReset(TrafficRecord* r);
// "S: %ld    C:%ld" in a session with /BADPACKETS: the transport's counts.
void net_DrawTrafficCounters();
