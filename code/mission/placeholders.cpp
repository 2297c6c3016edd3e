// Until the missions code exists its entry points do the least their callers
// need: the restart deletes the saved games, a saved game asked for is
// remembered for the next load.
#include <cstdio>

#include "mission/mission.h"
#include "mission/mission_load.h"

void mission_RunEndEvents() {}
void dlg_StepMission(int32_t) {}
void dlg_ClearQueue() {}
void cine_ClearEvents() {}
void cine_ReleaseImage() {}
void save_SaveGame(int32_t, const char*) {}
void save_RequestLoad(const char* fileName) {
    std::snprintf(save_PendingLoad, sizeof save_PendingLoad, "%s", fileName != nullptr ? fileName : "");
}
void save_DeleteAll() { save_DeleteGameFiles(); }
