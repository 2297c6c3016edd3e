// Until the missions code exists its entry points record their calls and
// nothing plays back. The demo header's writer and reader go through the
// journal's own record and file handling with the header a test gives;
// the restart's deletion of the saved games is the narrow one the game
// needs, so that a restart never touches anything else: regular "*.bmx"
// files of the game folder, the extension matched ignoring case.
#include "mission/placeholders.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "mission/demo.h"
#include "mission/mission.h"
#include "runtime/ascii.h"
#include "runtime/game/gameloop.h"
#include "runtime/game/placeholders.h"
#include "runtime/game/replay.h"

int32_t demo_PlaybackActive = 0;
int32_t loadscreen_BarOn = 0;
char mission_Name[kMissionNameSize] = "";
int32_t mission_Result = 0;
uint32_t mission_SwitchBits = 0;
int32_t loadscreen_NoReload = 0;
GImage* loadscreen_Image = nullptr;
MissionPlaceholderSetup mission_Placeholder;

void mission_ResetPlaceholder() {
    mission_Placeholder = MissionPlaceholderSetup{};
    demo_PlaybackActive = 0;
    mission_Name[0] = '\0';
    mission_Result = 0;
    mission_SwitchBits = 0;
    loadscreen_NoReload = 0;
    loadscreen_Image = nullptr;
}

void stdbox_Draw(Canvas*, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const char* title, int32_t alpha) {
    placeholder_Record("stdbox_Draw(%i,%i,%i,%i,%i,%s)", x1, y1, x2, y2, alpha, title);
}

void gameloop_OnEnter() {
    placeholder_Record("gameloop_OnEnter");
    Zeziza_Duzid(0);
}

// Every pass: counted, not recorded.
void game_LoopOnDraw() {
    ++gameloop_DrawnFrames;
    gameloop_DrawnSinceStep = 1;
}

void Zeziza_Duzid(int32_t reload) { placeholder_Record("Zeziza_Duzid(%i)", reload); }
void mission_RunEndEvents() { placeholder_Record("mission_RunEndEvents"); }
void dlg_StepMission(int32_t drawnSinceStep) { placeholder_Record("dlg_StepMission(%i)", drawnSinceStep); }
void dlg_ClearQueue() { placeholder_Record("dlg_ClearQueue"); }
void cine_ClearEvents() { placeholder_Record("cine_ClearEvents"); }
void cine_ReleaseImage() { placeholder_Record("cine_ReleaseImage"); }
void loadscreen_ShowReload() { placeholder_Record("loadscreen_ShowReload"); }

void save_SaveGame(int32_t slot, const char* text) { placeholder_Record("save_SaveGame(%i,%s)", slot, text); }

void save_RequestLoad(const char* fileName) {
    placeholder_Record("save_RequestLoad(%s)", fileName);
    std::snprintf(mission_Placeholder.requestedSave, sizeof mission_Placeholder.requestedSave, "%s",
                  fileName);
}

namespace {

bool save_IsSavedGameName(const char* name) {
    const size_t n = std::strlen(name);
    return n >= 4 && ascii_SameIgnoringCase(name + n - 4, ".bmx");
}

}  // namespace

void save_DeleteAll() {
    placeholder_Record("save_DeleteAll");
    DIR* folder = opendir(".");
    if (folder == nullptr) return;
    while (const dirent* e = readdir(folder)) {
        struct stat st;
        if (!save_IsSavedGameName(e->d_name) || lstat(e->d_name, &st) != 0 || !S_ISREG(st.st_mode)) continue;
        unlink(e->d_name);
    }
    closedir(folder);
}

void game_SaveScreenshot() { placeholder_Record("game_SaveScreenshot"); }
void cmap_Toggle() { placeholder_Record("cmap_Toggle"); }

void replay_WriteHeader() {
    placeholder_Record("replay_WriteHeader");
    DemoHeader header = mission_Placeholder.header;
    std::snprintf(header.missionName, sizeof header.missionName, "%s", mission_Name);
    replay_WriteHeaderRecord(&header);
}

int32_t replay_ReadHeader(const char* fileName) {
    placeholder_Record("replay_ReadHeader(%s)", fileName);
    DemoHeader header;
    if (!replay_OpenPlaybackFile(fileName, &header)) return 0;
    mission_Placeholder.readHeader = header;
    std::snprintf(mission_Name, sizeof mission_Name, "%s", header.missionName);
    replay_StartPlayback();
    return 1;
}
