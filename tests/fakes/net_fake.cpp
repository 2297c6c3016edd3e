// The network's entry points as the program's tests watch them: each records
// its call, and the front object keeps what it is given.
#include <cstring>

#include "fakes/fake_log.h"
#include "net/net.h"

void netfront_Init(NetFront* front, const uint8_t appId[16]) {
    fake_Record("netfront_Init");
    std::memcpy(front->appId, appId, sizeof front->appId);
}

void netfront_Shutdown(NetFront*) { fake_Record("netfront_Shutdown"); }
