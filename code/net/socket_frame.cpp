// The datagram framing: the check word with its hidden CRC, both forms,
// and the two readings of a received datagram.
#include <cstring>

#include "net/net_socket.h"
#include "runtime/crc32.h"
#include "runtime/le32.h"

namespace {

constexpr uint32_t kHiddenBytes = 32;
constexpr uint32_t kFlagsAt = 8;
constexpr uint32_t kHeaderLengthAt = 9;

// The check word of a payload, its CRC hidden in the payload (changed in
// place) when it is long enough.
uint32_t frame_Hide(uint8_t* payload, uint32_t length) {
    const uint32_t crc = crc32_Compute(payload, static_cast<int32_t>(length));
    if (length < kHiddenBytes) return crc;
    uint32_t check = 0;
    for (uint32_t i = 0; i < kHiddenBytes; ++i) {
        check |= (payload[i] & 1u) << i;
        payload[i] = static_cast<uint8_t>((payload[i] & 0xFE) | ((crc >> i) & 1));
    }
    return check;
}

// One reading: the payload copied to destination with its hidden bits put
// back; true when its CRC matches. An empty payload never does.
bool frame_Accept(const uint8_t* payload, uint32_t length, uint32_t check, uint8_t* destination) {
    if (length == 0) return false;
    std::memcpy(destination, payload, length);
    uint32_t crc = check;
    if (length >= kHiddenBytes) {
        crc = 0;
        for (uint32_t i = 0; i < kHiddenBytes; ++i) {
            crc |= (destination[i] & 1u) << i;
            destination[i] = static_cast<uint8_t>((destination[i] & 0xFE) | ((check >> i) & 1));
        }
    }
    return crc32_Compute(destination, static_cast<int32_t>(length)) == crc;
}

int32_t frame_Taken(uint32_t length, uint32_t header, uint32_t compressed, SocketDecoded* out) {
    out->length = length;
    out->headerLength = header;
    out->compressed = compressed;
    return 0;
}

}  // namespace

uint32_t socket_FrameShort(const uint8_t* payload, uint32_t length, uint8_t* out) {
    uint8_t* body = out + kSocketShortHeader;
    if (length) std::memcpy(body, payload, length);
    le32_Write(out, frame_Hide(body, length));
    return length + kSocketShortHeader;
}

uint32_t socket_FrameLong(const uint8_t* payload, uint32_t length, uint8_t flags, uint8_t* out) {
    uint8_t* body = out + kSocketLongHeader;
    if (length) std::memcpy(body, payload, length);
    le32_Write(out, 0);
    le32_Write(out + 4, frame_Hide(body, length));
    out[kFlagsAt] = flags;
    out[kHeaderLengthAt] = kSocketLongHeader;
    out[10] = out[11] = 0;
    return length + kSocketLongHeader;
}

int32_t socket_Decode(const uint8_t* datagram, uint32_t length, uint8_t* destination, uint32_t capacity,
                      SocketDecoded* out) {
    *out = SocketDecoded{};
    if (!datagram || length < kSocketShortHeader) return kSocketBadCheck;
    const uint32_t first = le32_Read(datagram);
    if (first != 0) {
        const uint32_t n = length - kSocketShortHeader;
        if (capacity < n) return kSocketTooBig;
        if (frame_Accept(datagram + kSocketShortHeader, n, first, destination))
            return frame_Taken(n, kSocketShortHeader, 0, out);
        return kSocketBadCheck;
    }
    if (length <= kHeaderLengthAt) return kSocketBadCheck;
    // A long reading whose header length lies outside the datagram fails
    // without reading its payload; the short reading below still runs.
    const uint32_t header = datagram[kHeaderLengthAt];
    if (header >= kSocketLongHeader && header <= length) {
        const uint32_t n = length - header;
        if (capacity < n) return kSocketTooBig;
        if (frame_Accept(datagram + header, n, le32_Read(datagram + 4), destination))
            return frame_Taken(n, header, datagram[kFlagsAt] & kSocketFlagCompressed, out);
    }
    // A short form whose check word is 0: its first 32 payload bytes were
    // all even.
    if (header <= kSocketShortHeader) return kSocketBadCheck;
    const uint32_t n = length - kSocketShortHeader;
    if (capacity < n) return kSocketTooBig;
    if (frame_Accept(datagram + kSocketShortHeader, n, 0, destination))
        return frame_Taken(n, kSocketShortHeader, 0, out);
    return kSocketBadCheck;
}
