// NetSock's control packets: the payloads of its short-form datagrams
// (net_socket.h). Each starts with {u16 type, u16 length}, the length
// counting the whole packet; every field is little-endian, addresses as the
// socket gives them, ports in host order.
//
//   type  packet                 after type and length                        length
//   4112  session query          application GUID[16]                         20
//   4113  session answer         the host's server config[256] (its password  260
//                                all zero when the session needs one)
//   4114  ping                   never sent; no effect                        4
//   4128  connect request        GUID[16], password[64], terminated, zeros    84
//                                after the terminator
//   4129  connect reply          u16 result (1 accepted, 2 refused), u16      12 + data
//                                reason (0; 1 password, 2 GUID, 3 joining not
//                                allowed or no room), u32 the host's own
//                                player (none: 0xFFFFFFFF), connect data
//   4144  add-player request     u32 request number (odd), description[152],  160 + data
//                                the description's user data
//   4145  add-player reply       u32 result (0 added, 1 refused), u32 player  12
//   4146  remove-player request  u32 player                                   8
//   4147  remove-player reply    u32 result (0 removed, 1 not found)          8
//   4160  disconnect request     -                                            4
//   4161  disconnect reply       u32 result (0 done, 1 not connected)         8
//   4176  player joined          u32 player (a notice on a ring, sender 0)    8
//   4177  player removed         u32 player (a notice)                        8
//   4178  session lost           - (host to its clients, and a notice)        4
//   4179  silence                u32 seconds without the host (a notice)      8
//   4192  -                      ignored by the host                          4
//   4209  relay probe            u32 address, u16 port, 2 bytes, u32 relay    48
//                                id, 32 bytes
//   4210  relay probe answer     -                                            4
//   4224  data                   u32 1, the payload, 4 bytes 0                payload + 12
//
// A datagram whose first 32 payload bytes are all even has the check word 0,
// which a receiver takes for a long form and, for most of them, drops
// (net_socket.h). Where a packet has words the receiver ignores, one of its
// first 32 bytes is made odd: the data packet's leading word is 1, and the
// add-player request numbers run 1, 3, 5 ...
//
// The relay announcement is no typed packet: u32 0, u16 64, u16 peer port,
// u32 peer address, u32 relay id, 32 zero bytes (48).
//
// A received packet is checked before any field is read: it needs its 4
// header bytes, a length field no larger than what arrived and no smaller
// than its type's size; the bytes behind the length field are ignored.
#pragma once

#include <cstdint>

#include "net/netsock.h"

constexpr uint16_t kNetSockQuery = 4112;
constexpr uint16_t kNetSockAnswer = 4113;
constexpr uint16_t kNetSockPing = 4114;
constexpr uint16_t kNetSockConnect = 4128;
constexpr uint16_t kNetSockConnectReply = 4129;
constexpr uint16_t kNetSockAddPlayer = 4144;
constexpr uint16_t kNetSockAddPlayerReply = 4145;
constexpr uint16_t kNetSockRemovePlayer = 4146;
constexpr uint16_t kNetSockRemovePlayerReply = 4147;
constexpr uint16_t kNetSockDisconnect = 4160;
constexpr uint16_t kNetSockDisconnectReply = 4161;
constexpr uint16_t kNetSockPlayerJoined = 4176;
constexpr uint16_t kNetSockPlayerRemoved = 4177;
constexpr uint16_t kNetSockSessionLost = 4178;
constexpr uint16_t kNetSockSilence = 4179;
constexpr uint16_t kNetSockUnused = 4192;
constexpr uint16_t kNetSockRelayProbe = 4209;
constexpr uint16_t kNetSockRelayAnswer = 4210;
constexpr uint16_t kNetSockData = 4224;

constexpr uint32_t kNetSockHeaderSize = 4;
constexpr uint32_t kNetSockQuerySize = 20;
constexpr uint32_t kNetSockAnswerSize = 260;
constexpr uint32_t kNetSockConnectSize = 84;
constexpr uint32_t kNetSockConnectReplySize = 12;
constexpr uint32_t kNetSockAddPlayerSize = 160;  // + the user data
constexpr uint32_t kNetSockAddPlayerReplySize = 12;
constexpr uint32_t kNetSockWordSize = 8;  // a packet of one u32
constexpr uint32_t kNetSockRelaySize = 48;
constexpr uint32_t kNetSockDataMark = 1;       // a data packet's leading word
constexpr uint32_t kNetSockDataPayload = 8;    // where a data packet's payload starts
constexpr uint32_t kNetSockDataOverhead = 12;  // a data packet's bytes besides its payload
constexpr uint32_t kNetSockPacketMax = 65535;  // what the length field holds

// Connect reply results and reasons.
constexpr uint16_t kNetSockAccepted = 1;
constexpr uint16_t kNetSockRefusedReply = 2;
constexpr uint16_t kNetSockReasonPassword = 1;
constexpr uint16_t kNetSockReasonGuid = 2;
constexpr uint16_t kNetSockReasonNoRoom = 3;

struct NetSockPacket {
    uint16_t type;
    uint16_t length;  // the packet's extent, checked against what arrived
};
enum class NetSockCheck { Ok, Malformed, Unknown };
// The least length of a type NetSock knows; 0 for any other.
uint32_t netsock_PacketMinimum(uint16_t type);
// The header of length received bytes: Malformed for under 4 bytes or a
// length field above them or below the type's size, Unknown for a type
// NetSock does not know (its length field checked against the bytes only).
NetSockCheck netsock_CheckPacket(const uint8_t* bytes, uint32_t received, NetSockPacket* out);

// Builders: each writes its packet into out and answers its length.
uint32_t netsock_BuildQuery(uint8_t* out, const uint8_t guid[16]);
uint32_t netsock_BuildAnswer(uint8_t* out, const NetSockServerConfig* config);
// At most 63 characters of the password, terminated, zeros after.
uint32_t netsock_BuildConnect(uint8_t* out, const uint8_t guid[16], const char* password);
uint32_t netsock_BuildConnectReply(uint8_t* out, uint16_t result, uint16_t reason, uint32_t hostPlayer);
// 160 + the description's user size, or 0 (nothing written) when that is
// more than room or than the length field holds.
uint32_t netsock_BuildAddPlayer(uint8_t* out, uint32_t room, uint32_t number, const NetSockPlayerDesc* d);
uint32_t netsock_BuildTwoWords(uint8_t* out, uint16_t type, uint32_t a, uint32_t b);  // 12
uint32_t netsock_BuildWord(uint8_t* out, uint16_t type, uint32_t value);               // 8
uint32_t netsock_BuildEmpty(uint8_t* out, uint16_t type);                              // 4
uint32_t netsock_BuildRelayProbe(uint8_t* out, uint32_t address, uint16_t port, uint32_t relayId);
uint32_t netsock_BuildRelayAnnounce(uint8_t* out, uint16_t peerPort, uint32_t peerAddress, uint32_t relayId);
// out holds length + 12 bytes.
uint32_t netsock_BuildData(uint8_t* out, const uint8_t* payload, uint32_t length);

// Readers of a packet that passed netsock_CheckPacket.
uint32_t netsock_PacketWord(const uint8_t* packet, uint32_t offset);
uint16_t netsock_PacketHalf(const uint8_t* packet, uint32_t offset);
// The password field copied; false when it has no terminator.
bool netsock_ReadConnectPassword(const uint8_t* packet, char password[kNetSockPasswordSize]);
// The request's description and where its user data lies; false when a
// text is unterminated or the data reaches past the packet's length.
bool netsock_ReadAddPlayer(const uint8_t* packet, const NetSockPacket& header, NetSockPlayerDesc* d,
                           const uint8_t** data);
