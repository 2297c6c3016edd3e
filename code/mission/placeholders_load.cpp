// Until the cinematics and saved games exist their load does nothing.
// No cinematic and no saved game's header.
#include "mission/mission.h"

void cine_CreateRenderTarget(int32_t, int32_t) {}
void cine_LoadMissionCin() {}
void cine_ResetClock() {}
void cine_Skip() {}
int32_t save_ReadTaggedFile(const char*, uint8_t*) { return 0; }
void save_ShowLoadFailure() {}
