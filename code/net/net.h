// Network transport: what the program shell uses of the network front
// object and the online service's gateway.
#pragma once

#include <cstdint>

constexpr int32_t kNetGatewayHostSize = 64;
constexpr int32_t kNetGatewayPort = 7597;

// Process lifetime: the front object of the transports.
struct NetFront {
    uint8_t appId[16];  // the program's application identifier
    int (*pump)();      // keeps the window alive while the network waits
};
extern NetFront net_Front;
// The online service's gateway, where players log in.
extern char net_GatewayHost[kNetGatewayHostSize];
extern int32_t net_GatewayPort;
extern int32_t net_BadPacketReport;  // "/BADPACKETS"

void netfront_Init(NetFront* front, const uint8_t appId[16]);
void netfront_Shutdown(NetFront* front);

// Every network word back to its value at program start.
void net_Reset();
