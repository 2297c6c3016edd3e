// Until the missions code exists its entry points do the least their callers
// need: entering the "Game Loop" takes a pending playback (a file that does
// not open leaves the mission, with a line in the error log) and loads the
// mission in place (its weapon definitions only) and marks it running, the
// restart deletes the saved games, and the demo header carries the
// mission's name.
#include <cstdio>

#include "combat/combat.h"
#include "mission/demo.h"
#include "mission/gameloop_draw.h"
#include "mission/mission.h"
#include "runtime/errlog.h"
#include "runtime/game/game.h"
#include "runtime/game/gameloop.h"
#include "runtime/game/replay.h"

void gameloop_OnEnter() {
    if (demo_PendingPlayback[0] != '\0') {
        char name[kDemoPlaybackNameSize];
        std::snprintf(name, sizeof name, "%s", demo_PendingPlayback);
        demo_PendingPlayback[0] = '\0';
        if (replay_OpenPlayback(name)) {
            demo_PlaybackActive = 1;
        } else {
            char line[96];
            std::snprintf(line, sizeof line, "Playback: cannot open %s", name);
            errlog_Write(line);
            mission_EndStatus = kEndStatusLeaveMission;
        }
    }
    Zeziza_Duzid(0);
}

void Zeziza_Duzid(int32_t reload) {
    wpn_LoadMission(reload, game_Shell.defReadKey);
    gameloop_Draw.missionRunning = 1;
}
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
