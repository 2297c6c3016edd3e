// Until the client's sends exist a drop request goes nowhere.
// Single play is connected to its own host.
#include "session/session.h"

void client_SendPlayerState(DCB*, const FixPose*, int32_t, int32_t) {}
int32_t client_IsConnected() { return 1; }
