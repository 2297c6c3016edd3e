// Until the transports exist the front object only keeps what it is given.
#include <cstring>

#include "net/net.h"

void netfront_Init(NetFront* front, const uint8_t appId[16]) {
    std::memcpy(front->appId, appId, sizeof front->appId);
}

void netfront_Shutdown(NetFront*) {}
