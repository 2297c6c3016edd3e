// UDP sockets over POSIX in the terms the transport was written for: IPv4
// addresses as a 32-bit word in network order (as a socket address holds
// it), ports in host order, and every failure as the transport's socket
// error number (kSockWouldBlock, kSockAddressInUse, kSockMessageSize ...),
// never errno. A socket is a descriptor; kPlatNoSocket is none. Any thread
// may call these; one socket may be used by several at once.
#pragma once

#include <cstdint>

constexpr int32_t kPlatNoSocket = -1;

// The socket error numbers.
constexpr int32_t kSockInterrupted = 10004;
constexpr int32_t kSockBadHandle = 10009;
constexpr int32_t kSockAccess = 10013;
constexpr int32_t kSockFault = 10014;
constexpr int32_t kSockInvalid = 10022;
constexpr int32_t kSockTooManyOpen = 10024;
constexpr int32_t kSockWouldBlock = 10035;
constexpr int32_t kSockInProgress = 10036;
constexpr int32_t kSockNotSocket = 10038;
constexpr int32_t kSockDestinationNeeded = 10039;
constexpr int32_t kSockMessageSize = 10040;
constexpr int32_t kSockNoProtocolOption = 10042;
constexpr int32_t kSockNoProtocol = 10043;
constexpr int32_t kSockNotSupported = 10045;
constexpr int32_t kSockNoFamily = 10047;
constexpr int32_t kSockAddressInUse = 10048;
constexpr int32_t kSockAddressNotAvailable = 10049;
constexpr int32_t kSockNetworkDown = 10050;
constexpr int32_t kSockNetworkUnreachable = 10051;
constexpr int32_t kSockConnectionReset = 10054;
constexpr int32_t kSockNoBuffers = 10055;
constexpr int32_t kSockNotConnected = 10057;
constexpr int32_t kSockTimedOut = 10060;
constexpr int32_t kSockConnectionRefused = 10061;
constexpr int32_t kSockNameTooLong = 10063;
constexpr int32_t kSockHostUnreachable = 10065;
// A look-up that found no address for the name.
constexpr int32_t kSockHostNotFound = 11001;

// The socket error number of an errno value; one the table lacks reads as
// kSockNetworkDown.
int32_t plat_SocketError(int error);

enum class PlatUdpBuffer { Send, Receive };

// A non-blocking IPv4 datagram socket, closed on exec.
int32_t plat_UdpCreate(int32_t* socket);
int32_t plat_UdpClose(int32_t socket);
// To any local address; port 0 lets the system choose.
int32_t plat_UdpBind(int32_t socket, uint16_t port);
// The port the socket is bound to.
int32_t plat_UdpLocalPort(int32_t socket, uint16_t* port);
int32_t plat_UdpSetBuffer(int32_t socket, PlatUdpBuffer which, int32_t size);
// The size as the system reports it (Linux reports twice what was set).
int32_t plat_UdpGetBuffer(int32_t socket, PlatUdpBuffer which, int32_t* size);
int32_t plat_UdpSetBroadcast(int32_t socket, int32_t on);
// One datagram of length bytes; a datagram the system will not carry whole
// is kSockMessageSize.
int32_t plat_UdpSendTo(int32_t socket, const uint8_t* data, uint32_t length, uint32_t address, uint16_t port);
// The next datagram into buffer, with its length and sender. Nothing
// waiting is kSockWouldBlock; a datagram longer than capacity is dropped
// with kSockMessageSize. Every out word is 0 on a failure.
int32_t plat_UdpReceiveFrom(int32_t socket, uint8_t* buffer, uint32_t capacity, uint32_t* length,
                            uint32_t* address, uint16_t* port);
// The bytes of the next waiting datagram (0 when none).
int32_t plat_UdpPending(int32_t socket, uint32_t* bytes);

// Names and addresses. A dotted IPv4 text ("10.0.0.1"): 1 with its address.
int32_t plat_ParseDotted(const char* text, uint32_t* address);
// The first IPv4 address of a host name (a look-up, which may take long):
// 0, or kSockHostNotFound.
int32_t plat_LookUpHost(const char* name, uint32_t* address);
// The host name of an address by a reverse look-up, cut to size - 1
// characters: 0, or kSockHostNotFound with buffer empty.
int32_t plat_LookUpName(uint32_t address, char* buffer, uint32_t size);
// The dotted text of an address, cut to size - 1 characters.
void plat_DottedText(uint32_t address, char* buffer, uint32_t size);
