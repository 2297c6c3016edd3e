// Until the transports exist the front object has nothing to shut down.
#include "net/net.h"

void netfront_Shutdown(NetFront*) {}
