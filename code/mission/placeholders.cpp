// Until the missions code exists its entry points do the least their callers
// need: the restart deletes the saved games, a saved game asked for is
// remembered for the next load, and the demo header carries the mission's
// name.
#include <cstdio>

#include "mission/demo.h"
#include "mission/mission.h"
#include "mission/mission_load.h"
#include "runtime/game/replay.h"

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
void replay_WriteHeader() { demo_WriteHeaderOf(DemoHeader{}); }

int32_t replay_ReadHeader(const char* fileName) {
    DemoHeader header;
    return demo_ReadHeaderInto(fileName, &header);
}
