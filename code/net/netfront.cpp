// The network front object: it keeps the program's application identifier.
#include <cstring>

#include "net/net.h"

void netfront_Init(NetFront* front, const uint8_t appId[16]) {
    std::memcpy(front->appId, appId, sizeof front->appId);
}
