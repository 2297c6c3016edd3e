// Until the host's screens exist its status screen draws nothing.
// On its own, so that a fake can record it.
#include "session/session.h"

void server_DrawStatusScreen() {}
