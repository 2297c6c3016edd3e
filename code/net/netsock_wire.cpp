// Building and checking NetSock's control packets.
#include <cstring>

#include "net/net_msg.h"
#include "net/netsock_wire.h"

namespace {

// Lays out NetSock's control packets and checks received ones before their fields are used. Apart
// from the relay announcement, a builder lets start write the type and total length, appends its
// fields and answers the packet's size. The length is narrowed to 16 bits, so it must not exceed
// 65535. On receipt netsock_CheckPacket comes first, using netsock_PacketMinimum, and the readers
// rely on it for the fixed fields.
MsgWriter start(uint8_t* out, uint32_t room, uint16_t type, uint32_t length) {
    MsgWriter w = msg_Writer(out, room);
    msg_PutU16(&w, type);
    msg_PutU16(&w, static_cast<uint16_t>(length));
    return w;
}

}  // namespace

// A floor, not an exact size: add-player and data packets carry more behind it. Known types give
// at least 4, which leaves 0 free to mark an unknown one.
uint32_t netsock_PacketMinimum(uint16_t type) {
    switch (type) {
        case kNetSockQuery: return kNetSockQuerySize;
        case kNetSockAnswer: return kNetSockAnswerSize;
        case kNetSockConnect: return kNetSockConnectSize;
        case kNetSockConnectReply: return kNetSockConnectReplySize;
        case kNetSockAddPlayer: return kNetSockAddPlayerSize;
        case kNetSockAddPlayerReply: return kNetSockAddPlayerReplySize;
        case kNetSockRemovePlayer:
        case kNetSockRemovePlayerReply:
        case kNetSockDisconnectReply:
        case kNetSockPlayerJoined:
        case kNetSockPlayerRemoved:
        case kNetSockSilence: return kNetSockWordSize;
        case kNetSockRelayProbe: return kNetSockRelaySize;
        case kNetSockData: return kNetSockDataOverhead;
        case kNetSockPing:
        case kNetSockDisconnect:
        case kNetSockSessionLost:
        case kNetSockUnused:
        case kNetSockRelayAnswer: return kNetSockHeaderSize;
        default: return 0;
    }
}

// out is zeroed first, so a malformed packet leaves type and length 0 there.
NetSockCheck netsock_CheckPacket(const uint8_t* bytes, uint32_t received, NetSockPacket* out) {
    *out = {};
    if (!bytes || received < kNetSockHeaderSize) return NetSockCheck::Malformed;
    const NetSockPacket p{netsock_PacketHalf(bytes, 0), netsock_PacketHalf(bytes, 2)};
    const uint32_t minimum = netsock_PacketMinimum(p.type);
    // A connect request claiming 84 bytes is malformed if 80 arrived, but passes if 100 did. An
    // unknown type must still claim at least the header.
    if (p.length > received || p.length < (minimum ? minimum : kNetSockHeaderSize)) return NetSockCheck::Malformed;
    *out = p;
    return minimum ? NetSockCheck::Ok : NetSockCheck::Unknown;
}

uint32_t netsock_BuildQuery(uint8_t* out, const uint8_t guid[16]) {
    MsgWriter w = start(out, kNetSockQuerySize, kNetSockQuery, kNetSockQuerySize);
    msg_PutBytes(&w, guid, 16);
    return w.cursor;
}

uint32_t netsock_BuildAnswer(uint8_t* out, const NetSockServerConfig* config) {
    // The writer gets room for the header only, as the config goes straight into the buffer behind
    // it; the size returned is therefore the constant, not the cursor.
    start(out, kNetSockHeaderSize, kNetSockAnswer, kNetSockAnswerSize);
    netsock_WriteConfig(config, out + kNetSockHeaderSize, true);
    return kNetSockAnswerSize;
}

uint32_t netsock_BuildConnect(uint8_t* out, const uint8_t guid[16], const char* password) {
    MsgWriter w = start(out, kNetSockConnectSize, kNetSockConnect, kNetSockConnectSize);
    msg_PutBytes(&w, guid, 16);
    uint8_t field[kNetSockPasswordSize] = {};
    // Stops at 63, so the zeroed field keeps its terminator even for an 80-character password. A
    // null password sends 64 zeros.
    const size_t n = password ? strnlen(password, kNetSockPasswordSize - 1) : 0;
    if (n) std::memcpy(field, password, n);
    msg_PutBytes(&w, field, sizeof field);
    return w.cursor;
}

uint32_t netsock_BuildConnectReply(uint8_t* out, uint16_t result, uint16_t reason, uint32_t hostPlayer) {
    MsgWriter w = start(out, kNetSockConnectReplySize, kNetSockConnectReply, kNetSockConnectReplySize);
    msg_PutU16(&w, result);
    msg_PutU16(&w, reason);
    msg_PutU32(&w, hostPlayer);
    return w.cursor;
}

uint32_t netsock_BuildAddPlayer(uint8_t* out, uint32_t room, uint32_t number, const NetSockPlayerDesc* d) {
    // Summed in 64 bits: a user size of 0xFFFFFFFF would wrap to 159 in 32 bits and pass the room
    // check.
    const uint64_t length = uint64_t{kNetSockAddPlayerSize} + d->userSize;
    if (length > room || length > kNetSockPacketMax || (d->userSize && !d->userData)) return 0;
    MsgWriter w = start(out, room, kNetSockAddPlayer, static_cast<uint32_t>(length));
    msg_PutU32(&w, number);
    netsock_WriteDescription(d, out + w.cursor);
    // The description bypassed the writer, so the cursor is moved by hand from 8 to 160, where the
    // user data belongs.
    w.cursor += kNetSockDescriptionSize;
    msg_PutBytes(&w, d->userData, d->userSize);
    return w.cursor;
}

uint32_t netsock_BuildTwoWords(uint8_t* out, uint16_t type, uint32_t a, uint32_t b) {
    MsgWriter w = start(out, kNetSockAddPlayerReplySize, type, kNetSockAddPlayerReplySize);
    msg_PutU32(&w, a);
    msg_PutU32(&w, b);
    return w.cursor;
}

uint32_t netsock_BuildWord(uint8_t* out, uint16_t type, uint32_t value) {
    MsgWriter w = start(out, kNetSockWordSize, type, kNetSockWordSize);
    msg_PutU32(&w, value);
    return w.cursor;
}

uint32_t netsock_BuildEmpty(uint8_t* out, uint16_t type) {
    return start(out, kNetSockHeaderSize, type, kNetSockHeaderSize).cursor;
}

uint32_t netsock_BuildRelayProbe(uint8_t* out, uint32_t address, uint16_t port, uint32_t relayId) {
    // The fields fill only 16 bytes; this clears the 32 behind them, which are sent as well.
    std::memset(out, 0, kNetSockRelaySize);
    MsgWriter w = start(out, kNetSockRelaySize, kNetSockRelayProbe, kNetSockRelaySize);
    msg_PutU32(&w, address);
    msg_PutU16(&w, port);
    msg_PutU16(&w, 0);
    msg_PutU32(&w, relayId);
    return kNetSockRelaySize;
}

// Has no type header, so start is not used. netsock_CheckPacket would read type 0 and length 0 and
// call it malformed.
uint32_t netsock_BuildRelayAnnounce(uint8_t* out, uint16_t peerPort, uint32_t peerAddress, uint32_t relayId) {
    std::memset(out, 0, kNetSockRelaySize);
    MsgWriter w = msg_Writer(out, kNetSockRelaySize);
    msg_PutU32(&w, 0);
    msg_PutU16(&w, 64);
    msg_PutU16(&w, peerPort);
    msg_PutU32(&w, peerAddress);
    msg_PutU32(&w, relayId);
    return kNetSockRelaySize;
}

// A payload of 100 bytes makes a packet of 112, with the payload at offset 8. The length must be
// at most 65523 to fit the length field.
uint32_t netsock_BuildData(uint8_t* out, const uint8_t* payload, uint32_t length) {
    const uint32_t total = length + kNetSockDataOverhead;
    MsgWriter w = start(out, total, kNetSockData, total);
    msg_PutU32(&w, kNetSockDataMark);
    msg_PutBytes(&w, payload, length);
    msg_PutU32(&w, 0);
    return w.cursor;
}

// The offset is not checked here; all four bytes from it must lie within the packet.
uint32_t netsock_PacketWord(const uint8_t* packet, uint32_t offset) {
    MsgReader r = msg_Reader(packet + offset, 4);
    return msg_GetU32(&r);
}

uint16_t netsock_PacketHalf(const uint8_t* packet, uint32_t offset) {
    MsgReader r = msg_Reader(packet + offset, 2);
    return msg_GetU16(&r);
}

bool netsock_ReadConnectPassword(const uint8_t* packet, char password[kNetSockPasswordSize]) {
    const uint8_t* field = packet + kNetSockHeaderSize + 16;
    // Checked before copying, so true means a terminated password and false leaves the caller's
    // buffer untouched.
    if (!std::memchr(field, 0, kNetSockPasswordSize)) return false;
    std::memcpy(password, field, kNetSockPasswordSize);
    return true;
}

bool netsock_ReadAddPlayer(const uint8_t* packet, const NetSockPacket& header, NetSockPlayerDesc* d,
                           const uint8_t** data) {
    *data = nullptr;
    if (!netsock_ReadDescription(packet + 8, d)) return false;
    // Measured against the packet's own length, not the bytes received: 40 bytes of user data need
    // a length of at least 200. The data pointer refers into the packet and lasts only as long as
    // its buffer.
    if (uint64_t{kNetSockAddPlayerSize} + d->userSize > header.length) return false;
    *data = packet + kNetSockAddPlayerSize;
    return true;
}
