// Until the client runs its respawn waits they are read as it keeps them.
#include "session/session.h"

int32_t client_GetPenaltyTimer() { return client_RespawnTimers.penalty; }
int32_t client_GetPspRespawnTimer() { return client_RespawnTimers.pspRespawn; }
int32_t client_GetMedicTimer() { return client_RespawnTimers.medic; }
