// The missions' entry points as the program's tests watch them: each records
// its call and nothing plays back. The demo header's writer writes the
// header a test gives, and its reader keeps the header it read; the restart
// deletes the saved games.
#include "fakes/mission_fake.h"

#include <cstdio>

#include "fakes/fake_log.h"
#include "mission/demo.h"
#include "mission/dlg.h"
#include "mission/gameloop_draw.h"
#include "mission/mission.h"

MissionFakeSetup mission_Fake;

void mission_ResetFake() {
    mission_Fake = MissionFakeSetup{};
    mission_Reset();
}

void stdbox_Draw(Canvas*, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const char* title, int32_t alpha) {
    fake_Record("stdbox_Draw(%i,%i,%i,%i,%i,%s)", x1, y1, x2, y2, alpha, title != nullptr ? title : "");
}

void gameloop_OnEnter() {
    fake_Record("gameloop_OnEnter");
    Zeziza_Duzid(0);
}

void Zeziza_Duzid(int32_t reload) { fake_Record("Zeziza_Duzid(%i)", reload); }
void mission_RunEndEvents() { fake_Record("mission_RunEndEvents"); }
void dlg_Update(int32_t frameDrawn) { fake_Record("dlg_Update(%i)", frameDrawn); }
void dlg_ClearQueue() { fake_Record("dlg_ClearQueue"); }
void cine_ClearEvents() { fake_Record("cine_ClearEvents"); }
void cine_ReleaseImage() { fake_Record("cine_ReleaseImage"); }
void loading_ShowReloadPicture() { fake_Record("loading_ShowReloadPicture"); }

void save_SaveGame(int32_t slot, const char* text) { fake_Record("save_SaveGame(%i,%s)", slot, text); }

void save_RequestLoad(const char* fileName) {
    fake_Record("save_RequestLoad(%s)", fileName);
    std::snprintf(mission_Fake.requestedSave, sizeof mission_Fake.requestedSave, "%s", fileName);
}

void save_DeleteAll() {
    fake_Record("save_DeleteAll");
    save_DeleteGameFiles();
}

void game_SaveScreenshot() { fake_Record("game_SaveScreenshot"); }
// The frame draws nothing (the terrain and the renderer it calls are fakes
// or absent here); the draw step around it is the real one.
void game_DrawFrame() {}
void cmap_Toggle() { fake_Record("cmap_Toggle"); }

void replay_WriteHeader() {
    fake_Record("replay_WriteHeader");
    DemoHeader header = mission_Fake.header;
    std::snprintf(header.missionName, sizeof header.missionName, "%s", mission_Name);
    replay_WriteHeaderRecord(&header);
}

int32_t replay_ReadHeader(const char* fileName) {
    fake_Record("replay_ReadHeader(%s)", fileName);
    DemoHeader header;
    if (!demo_ReadHeaderInto(fileName, &header)) return 0;
    mission_Fake.readHeader = header;
    return 1;
}

void cine_Frame() { fake_Record("cine_Frame"); }
