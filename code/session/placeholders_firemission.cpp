// Until the host's fire-mission handler exists no grant is kept.
// On its own, so that a test can put its recording version in its place.
#include "session/session.h"

void server_SetFireMissionCount(int32_t, int32_t) {}
