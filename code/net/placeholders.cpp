// Until the transports exist the front object only keeps what it is given.
#include <cstring>

#include "net/net.h"
#include "runtime/game/placeholders.h"

NetFront net_Front;
char net_GatewayHost[kNetGatewayHostSize] = "";
int32_t net_GatewayPort = kNetGatewayPort;
int32_t net_BadPacketReport = 0;

void netfront_Init(NetFront* front, const uint8_t appId[16]) {
    placeholder_Record("netfront_Init");
    std::memcpy(front->appId, appId, sizeof front->appId);
}

void netfront_Shutdown(NetFront*) { placeholder_Record("netfront_Shutdown"); }
