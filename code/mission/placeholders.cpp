// Until the missions code exists its entry points do the least their callers
// need: nothing plays back, entering the "Game Loop" loads the mission in
// place, the restart deletes the saved games, and the demo header carries the
// mission's name.
#include "mission/demo.h"
#include "mission/mission.h"
#include "runtime/game/replay.h"

void gameloop_OnEnter() { Zeziza_Duzid(0); }

void Zeziza_Duzid(int32_t) {}
void mission_RunEndEvents() {}
void dlg_StepMission(int32_t) {}
void dlg_ClearQueue() {}
void cine_ClearEvents() {}
void cine_ReleaseImage() {}
void save_SaveGame(int32_t, const char*) {}
void save_RequestLoad(const char*) {}
void save_DeleteAll() { save_DeleteGameFiles(); }
void replay_WriteHeader() { demo_WriteHeaderOf(DemoHeader{}); }

int32_t replay_ReadHeader(const char* fileName) {
    DemoHeader header;
    return demo_ReadHeaderInto(fileName, &header);
}
