// Until the session's screens exist the statistics page draws nothing.
// On its own, so that a fake can record it.
#include "session/session.h"

void client_DrawPlayerStats() {}
