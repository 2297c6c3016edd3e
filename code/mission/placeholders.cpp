// Until the missions code exists its entry points do the least their callers
// need: nothing plays back, entering the "Game Loop" loads the mission in
// place (its weapon definitions only), the restart deletes the saved games, and the demo header carries the
// mission's name.
#include "combat/combat.h"
#include "mission/demo.h"
#include "mission/mission.h"
#include "runtime/game/game.h"
#include "runtime/game/replay.h"

void stdbox_Draw(Canvas*, int32_t, int32_t, int32_t, int32_t, const char*, int32_t) {}

void gameloop_OnEnter() { Zeziza_Duzid(0); }

void Zeziza_Duzid(int32_t reload) { wpn_LoadMission(reload, game_Shell.defReadKey); }
void mission_RunEndEvents() {}
void dlg_StepMission(int32_t) {}
void dlg_ClearQueue() {}
void cine_ClearEvents() {}
void cine_ReleaseImage() {}
void loadscreen_ShowReload() {}
void save_SaveGame(int32_t, const char*) {}
void save_RequestLoad(const char*) {}
void save_DeleteAll() { save_DeleteGameFiles(); }
void game_SaveScreenshot() {}
void cmap_Toggle() {}
void replay_WriteHeader() { demo_WriteHeaderOf(DemoHeader{}); }

int32_t replay_ReadHeader(const char* fileName) {
    DemoHeader header;
    return demo_ReadHeaderInto(fileName, &header);
}
