// The session's flags until the session code exists: single play. The host
// operations only count their calls.
#include "session/placeholders.h"

#include "session/session.h"

int32_t mp_IsMultiplayer = 0;
int32_t mp_IsHost = 1;
SessionPlaceholderCalls session_PlaceholderCalls;

void server_WritePuntLog() { ++session_PlaceholderCalls.writePuntLog; }
