// Until the session's scoring exists a destroyed target scores nothing.
#include "session/session.h"

void server_AwardTargetScore(DCB*, DCB*, float) {}
void server_CountTargetDestroyed(DCB*, DCB*) {}
