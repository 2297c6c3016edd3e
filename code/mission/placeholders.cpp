// Until the missions code exists its entry points do the least their callers
// need: nothing plays back, entering the "Game Loop" loads the mission in
// place, the restart deletes the saved games, and the demo header carries the
// mission's name. A full load resolves the definitions' debris effects and
// sounds and reads the ammunition.
#include "combat/ammo.h"
#include "combat/item.h"
#include "mission/demo.h"
#include "mission/mission.h"
#include "particles/particles.h"
#include "runtime/game/replay.h"
#include "runtime/keys.h"
#include "sound/sndtrig_game.h"

void stdbox_Draw(Canvas*, int32_t, int32_t, int32_t, int32_t, const char*, int32_t) {}

void gameloop_OnEnter() { Zeziza_Duzid(0); }

void Zeziza_Duzid(int32_t reload) {
    if (reload != 0) return;
    item_ResolveDebrisEffects(particle_FindEffect);
    item_ResolveSounds(&sound_GameBank);
    ammo_LoadDefs("ammo.def", kDefReadKey);
}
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
