// The front object's start-up and shutdown calls, apart from the rest so
// the program's tests can stand in for them. Only the one front object
// exists; start-up hands it in.
#include "net/net.h"

void netfront_Init(NetFront*, const uint8_t appId[16]) { net_SetAppGuid(appId); }

void netfront_Shutdown(NetFront*) { net_ShutdownTransport(); }
