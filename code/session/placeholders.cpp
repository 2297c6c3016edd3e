// The session's flags until the session code exists: single play.
#include "session/session.h"

int32_t mp_IsMultiplayer = 0;
int32_t mp_IsHost = 1;
