// Shared by the NetSock fuzz targets: a socket of the fuzzing process on
// 127.0.0.1 that what NetSock sends lands in, so that nothing an input
// makes leaves the process, and NetSock opened there, driven, in a scratch
// folder.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

#include "fuzz_support.h"
#include "net/netsock.h"

inline const uint32_t kFuzzLoopback = htonl(INADDR_LOOPBACK);

struct FuzzUdpSink {
    int socket = -1;
    uint16_t port = 0;
    FuzzUdpSink() {
        socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = kFuzzLoopback;
        socklen_t n = sizeof a;
        fuzz_Check(socket >= 0 && ::bind(socket, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                   ::getsockname(socket, reinterpret_cast<sockaddr*>(&a), &n) == 0);
        port = ntohs(a.sin_port);
    }
    // What landed, thrown away.
    void drain() const {
        uint8_t b[65536];
        while (::recv(socket, b, sizeof b, 0) > 0) {
        }
    }
};

// NetSock initialised and opened on 127.0.0.1 at a port of the system's
// choice, sending to gamePort, with no thread of its own.
inline void fuzz_OpenNetSock(uint16_t gamePort) {
    netsock_SetDriven(1);
    fuzz_Check(netsock_Init() == kNetSockOk && netsock_SetPorts(0, gamePort) == kNetSockOk &&
               netsock_SetSocketMode(1) == kNetSockOk && netsock_Open("127.0.0.1") == kNetSockOk);
}
