// The transport's UDP socket and the framing of every datagram it sends and
// receives. Addresses are IPv4 words in network order, ports in host order.
//
// Short form (socket_Send):       u32 check word, payload
// Long form (socket_SendLong):    u32 0, u32 check word, u8 flags (bit 0:
//                                 payload compressed), u8 header length 12,
//                                 2 bytes written 0 and never read, payload
// Multi-byte fields are little-endian.
//
// Check word: the CRC-32 of the payload (crc32_Compute). A payload of 32
// bytes or more carries its CRC inside: bit 0 of payload byte i (i < 32)
// holds bit i of the CRC, and the check word holds the 32 bits it
// replaced. The CRC is of the payload before the exchange.
//
// A receiver reads a first word 0 as a long form with the header length at
// byte 9; when that fails and the header length is above 4 it tries the
// datagram as a short form whose check word is 0, which is what a payload
// of 32 bytes or more with its first 32 bytes even is sent as.
//
// Every sender builds in a buffer of its own thread and the compression
// works in another, so the transport's threads and the main thread may send
// and receive at once. Opening, rebinding, closing and the ban table and
// compression settings belong to the main thread while no other uses the
// socket.
#pragma once

#include <cstdint>

#include "platform/compress/plat_compress.h"

// Results besides 0 and the socket errors of platform/net/plat_net.h.
constexpr int32_t kSocketBanned = 102;             // the sender is banned; dropped
constexpr int32_t kSocketNoComponentFile = 103;    // no compression component found
constexpr int32_t kSocketComponentWontLoad = 104;  // the component would not load
constexpr int32_t kSocketComponentNoEntry = 105;   // the component lacks an operation
constexpr int32_t kSocketNoCompression = 106;      // compression needed but none loaded
constexpr int32_t kSocketBadCheck = 10014;         // bad check word; also no buffer memory
constexpr int32_t kSocketTooBig = 10040;           // payload too big for a buffer

constexpr int32_t kSocketModeJoin = 1;  // port 0: a random port in 32,768..65,535
constexpr int32_t kSocketModeHost = 2;  // a port in use: the same + 4,096, and so on
constexpr uint16_t kSocketPortStep = 4096;
constexpr int32_t kSocketRandomTries = 32;
constexpr uint16_t kSocketRandomBase = 32768;

constexpr uint32_t kSocketShortHeader = 4;
constexpr uint32_t kSocketLongHeader = 12;
constexpr uint8_t kSocketFlagCompressed = 1;
// The socket's send and receive buffers are asked for at this size, and a
// larger size read back (Linux reports twice) counts as this.
constexpr int32_t kSocketBufferSize = 65536;
constexpr uint32_t kSocketLocalMax = kSocketLongHeader + kSocketBufferSize;
constexpr uint32_t kSocketScratchSize = 65536;
constexpr uint32_t kSocketBanMax = 256;

// A banned range of IPv4 addresses in host order: start to start + length,
// both ends included.
struct SocketBanRange {
    uint32_t start;
    uint32_t length;
};

// Connection lifetime (from socket_Open to socket_Close): the socket.
struct SocketState {
    int32_t socket;  // kPlatNoSocket when closed
    int32_t socketMode;
    uint16_t portStep;
    uint16_t localPort;  // the port bound
    uint16_t destPort;   // where socket_Send sends
    // What a datagram may take: 12 + the larger of the socket's buffer
    // sizes as read back, each capped at kSocketBufferSize.
    uint32_t localBufferSize;
    SocketBanRange banRanges[kSocketBanMax];  // ascending starts
    uint64_t banReach[kSocketBanMax];         // the highest end of the ranges up to each
    uint32_t banCount;
    const PlatCompressor* compressor;  // the loaded component, or none
    int32_t lastError;                 // the socket error of the last failed bind
};
extern SocketState socket_State;
// Process lifetime: the component socket_LoadCompression selects; none
// turns compression off. Our own LZ unless a test sets another.
extern const PlatCompressor* socket_Component;

// Binds (socket_Bind) with portStep 4,096, writes the bound port back,
// keeps the mode and destination port, then socket_CommonInit. 0, or the
// socket error; a socket open already is closed first, and a failed open
// leaves none.
int32_t socket_Open(int32_t mode, uint16_t* localPort, uint16_t destPort);
// A new non-blocking socket bound to any local address, by the mode's port
// rule; 0 with the port bound written back, or 1 with the last port tried
// there (the socket error in socket_State.lastError). Join mode tries a random port from three
// successive tick readings up to 32 times, taking the next port up
// (wrapping within 32,768..65,535) where one repeats; host mode steps by
// portStep while the port is in use and stays at or below 65,535.
int32_t socket_Bind(int32_t mode, uint16_t* port);
// Both buffers at 64 KB, broadcasting on, the sizes read back into
// localBufferSize, this thread's buffers made, the ban table emptied. 0,
// the socket error, or kSocketBadCheck for no memory.
int32_t socket_CommonInit();
// 0, or the socket error (and nothing more is done); frees this thread's
// buffers and unloads the compression.
int32_t socket_Close();
// With a bound port: a new socket bound to the same mode and port, with the
// settings of the one it replaces. 0 or the socket error.
int32_t socket_Rebind();

// 0, kSocketTooBig (nothing sent) or the socket error; a length of 0 sends
// nothing. socket_Send goes to destPort, socket_SendTo to port.
int32_t socket_Send(const uint8_t* payload, uint32_t length, uint32_t address);
int32_t socket_SendTo(const uint8_t* payload, uint32_t length, uint32_t address, uint16_t port);
int32_t socket_SendLong(const uint8_t* payload, uint32_t length, uint32_t address, uint32_t compressed);
// Through the loaded component: the long compressed form when it saves
// more than 8 bytes, else the short form. kSocketNoCompression (nothing
// sent) without one.
int32_t socket_SendCompressed(const uint8_t* payload, uint32_t length, uint32_t address);
int32_t socket_SendCompressedTo(const uint8_t* payload, uint32_t length, uint32_t address, uint16_t port);

// The next datagram's payload into destination: 0 with length 0 when
// nothing waits, 0 with the payload, or kSocketBanned, kSocketTooBig,
// kSocketBadCheck, kSocketNoCompression or a socket error with every out
// word 0. Counts into net_Front's receive counters.
int32_t socket_Receive(uint8_t* destination, uint32_t capacity, uint32_t* address, uint16_t* port,
                       uint32_t* length);
// The bytes of the next waiting datagram; 0 on error.
uint32_t socket_Pending();

// The framing as functions of bytes, for every sender and receiver of this
// datagram format. Each writer fills out with the framed datagram (length +
// its header) and answers that size.
uint32_t socket_FrameShort(const uint8_t* payload, uint32_t length, uint8_t* out);
uint32_t socket_FrameLong(const uint8_t* payload, uint32_t length, uint8_t flags, uint8_t* out);
// What socket_Decode found.
struct SocketDecoded {
    uint32_t length;        // payload bytes written to the destination
    uint32_t headerLength;  // 4 for a short form
    uint32_t compressed;    // 1: a long form with its compressed flag
};
// Undoes the framing of a received datagram into destination, reading
// nothing outside the datagram and writing nothing past capacity. 0,
// kSocketBadCheck or kSocketTooBig; out is all 0 on a failure.
int32_t socket_Decode(const uint8_t* datagram, uint32_t length, uint8_t* destination, uint32_t capacity,
                      SocketDecoded* out);

// A dotted address, or "255.255.255.255" (0xFFFFFFFF), or with look-up
// allowed a host name's first address; 0 otherwise.
uint32_t socket_Resolve(const char* text, int32_t lookUp);
// The host name (by name) or dotted text of an address, cut to size - 1
// characters; "" when the look-up fails; NULL for no buffer or size 0.
char* socket_AddressText(uint32_t address, char* buffer, uint32_t size, int32_t byName);

// 1 when the address falls in a banned range.
int32_t socket_IsBanned(uint32_t address);
// Fills the ban table (nothing in the game does); the ranges are sorted
// here. 0, or 1 with the table unchanged for more than kSocketBanMax.
int32_t socket_SetBanRanges(const SocketBanRange* ranges, uint32_t count);

// With no name, selects socket_Component: 0, kSocketNoComponentFile when
// compression is turned off, kSocketComponentNoEntry when it lacks an
// operation. No library is ever loaded from a file: a name gives
// kSocketComponentWontLoad.
int32_t socket_LoadCompression(const char* name);
void socket_UnloadCompression();

// The socket closed and the state back to program start.
void socket_Reset();
