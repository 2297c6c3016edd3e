// The network's words that the program reads and sets.
#include "net/net.h"

// Process lifetime: the front object and the command line's settings.
NetFront net_Front;
char net_GatewayHost[kNetGatewayHostSize] = "";
int32_t net_GatewayPort = kNetGatewayPort;
int32_t net_BadPacketReport = 0;

void net_Reset() {
    net_Front = NetFront{};
    net_GatewayHost[0] = '\0';
    net_GatewayPort = kNetGatewayPort;
    net_BadPacketReport = 0;
}
