// Until the host's flag-game messages exist none is sent.
// Its notices, broadcasts and scores send nothing, no receive flag is kept
// and a spawned player is placed nowhere.
#include "session/session.h"

void server_BroadcastSpecialObject(DCB*) {}
void server_SendCannedObjectNotice(DCB*, DCB*) {}
void mp_AnnounceFlagReturn(DCB*, DCB*, int32_t, int32_t, int32_t) {}
void mp_ScoreFlagCapture(DCB*, DCB*) {}
void server_BroadcastObjectState(DCB*) {}
void client_ClearReceiveFlags(DCB*) {}
void mp_PlaceSpawnedPlayer(MpPlayerRecord*, int32_t) {}
