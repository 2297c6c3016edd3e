// Until the session code exists its part of the mission load does nothing.
// Nothing is released or sent, and every join stage goes on.
#include "session/session.h"

void client_FreeLists() {}
void server_ResetMissionLists() {}
void server_SetMissionRunning(int32_t) {}
void client_FlushSends() {}
void score_ResetRecord() {}
void client_SizeHostPlayerList() {}
void server_ClearCachePlayerWeapons() {}
int32_t client_EnterStage3() { return 0; }
int32_t client_EnterStage5() { return 0; }
void client_SendMissionLoadout() {}
void client_ResetOverlayState() {}
void server_ClearHostCounters() {}
void client_SendMissionCheck() {}
// The level start: the mission's events are stepped from its 16th server
// frame on.
void server_StartMission() { server_EventFrames = 0; }
void client_ClearPendingRecord() {}
void server_CacheAllPlayerWeapons() {}
void server_CountMissionUnits() {}
void server_BuildSpawnLists() {}
void client_RequestLoadGame() {}
