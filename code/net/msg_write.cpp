// The bounded field writers and the payload cursors.
#include <cstring>

#include "net/net_msg.h"
#include "runtime/le32.h"
#include "world/world.h"

namespace {

// A field of size bytes at offset is written only when the room reaches
// past its last byte.
bool fits(uint32_t room, uint32_t offset, uint32_t size) { return room > offset + size; }

void putU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace

// Returns 2 whether or not the value was written, so callers can add up sizes. The test is strict:
// with a room of 2 nothing is written, with 3 both bytes are.
uint32_t net_WriteU16(uint8_t* buffer, uint32_t room, uint16_t value) {
    if (fits(room, 0, 2)) putU16(buffer, value);
    return 2;
}

// Each value is tested on its own: a room of 5 to 8 takes a and leaves b out, and the answer is 8
// either way.
uint32_t net_WriteTwoU32(uint8_t* buffer, uint32_t room, uint32_t a, uint32_t b) {
    if (fits(room, 0, 4)) le32_Write(buffer, a);
    if (fits(room, 4, 4)) le32_Write(buffer + 4, b);
    return 8;
}

uint32_t client_WriteObjectIndex(uint8_t* buffer, uint32_t room, const DCB* object) {
    if (fits(room, 0, 4)) le32_Write(buffer, static_cast<uint32_t>(dcb_GetIndex(object)));
    return 4;
}

// Unlike the fixed-size fields, this counts what really landed in the buffer: the length after any
// cut plus the terminator, or 0 without room.
uint32_t net_WriteString(uint8_t* buffer, uint32_t room, const char* text) {
    if (room < 1) return 0;
    // The copy takes a signed size, so a larger room is capped before it could turn negative.
    const int32_t n = room > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int32_t>(room);
    char* out = reinterpret_cast<char*>(buffer);
    net_StrCopyBounded(out, text, n);
    return static_cast<uint32_t>(std::strlen(out)) + 1;
}

// Lays out the tag, the terminated name, then x, y and z. The name "ab" takes 3 bytes, so the
// coordinates start at 5, 9 and 13 and the answer is 17. With a room of 2 they are placed from 3
// and the answer is 15, though none is written.
uint32_t client_WriteNamedPoint(uint8_t* buffer, uint32_t room, uint16_t tag, const char* name,
                                const FixVec& position) {
    if (fits(room, 0, 2)) putU16(buffer, tag);
    const uint32_t nameLength = room > 2 ? net_WriteString(buffer + 2, room - 2, name) : 0;
    // With no room for the name its terminator still counts.
    const uint32_t at = 2 + (nameLength ? nameLength : 1);
    const int32_t xyz[3] = {position.x, position.y, position.z};
    for (uint32_t i = 0; i < 3; ++i)
        if (fits(room, at + 4 * i, 4)) le32_Write(buffer + at + 4 * i, static_cast<uint32_t>(xyz[i]));
    return at + 12;
}

// The room plays no part here: count alone sets how much is copied. A null pointer on either side
// copies nothing but still counts.
uint32_t net_WriteBytes(uint8_t* buffer, uint32_t, const void* bytes, uint32_t count) {
    if (buffer && bytes && count) std::memcpy(buffer, bytes, count);
    return count;
}

// Null data gets a room of 0, so the first put of a byte or more fails instead of writing.
MsgWriter msg_Writer(uint8_t* data, uint32_t room) { return MsgWriter{data, data ? room : 0, 0, false}; }

// Failure sticks: after one put that does not fit, later smaller ones are refused too, so the data
// never has a gap. An exact fit is accepted here.
static uint8_t* take(MsgWriter* w, uint32_t count) {
    // The cursor never passes the room, so the subtraction cannot wrap, as adding count to the
    // cursor could.
    if (w->failed || count > w->room - w->cursor) {
        w->failed = true;
        return nullptr;
    }
    uint8_t* p = w->data + w->cursor;
    w->cursor += count;
    return p;
}

void msg_PutU8(MsgWriter* w, uint8_t value) {
    if (uint8_t* p = take(w, 1)) *p = value;
}

void msg_PutU16(MsgWriter* w, uint16_t value) {
    if (uint8_t* p = take(w, 2)) putU16(p, value);
}

void msg_PutU32(MsgWriter* w, uint32_t value) {
    if (uint8_t* p = take(w, 4)) le32_Write(p, value);
}

void msg_PutBytes(MsgWriter* w, const void* bytes, uint32_t count) {
    if (count && !bytes) {
        w->failed = true;
        return;
    }
    // A count of zero can succeed with null data, so both the pointer and the count are tested
    // before the copy.
    if (uint8_t* p = take(w, count); p && count) std::memcpy(p, bytes, count);
}

// The string goes in whole with its terminator or not at all. Null is written as an empty string,
// one zero byte.
void msg_PutString(MsgWriter* w, const char* text) {
    const char* t = text ? text : "";
    msg_PutBytes(w, t, static_cast<uint32_t>(std::strlen(t)) + 1);
}

// A terminator must lie within the bytes left, else the reader fails and out is empty. The cursor
// passes the whole string even when out is too small: "hello" into a size of 4 gives "hel" and
// moves it by 6.
void msg_GetString(MsgReader* r, char* out, uint32_t size) {
    if (size) out[0] = 0;
    const uint32_t left = msg_Left(r);
    const uint8_t* start = r->failed ? nullptr : r->data + r->cursor;
    const void* end = start ? std::memchr(start, 0, left) : nullptr;
    if (!end) {
        r->failed = true;
        return;
    }
    const uint32_t length = static_cast<uint32_t>(static_cast<const uint8_t*>(end) - start);
    r->cursor += length + 1;
    if (!size) return;
    const uint32_t n = length < size - 1 ? length : size - 1;
    std::memcpy(out, start, n);
    out[n] = 0;
}
