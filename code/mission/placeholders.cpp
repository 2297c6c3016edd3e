// Until the missions code exists its entry points do the least their callers
// need: entering the "Game Loop" takes a pending playback (a file that does
// not open leaves the mission, with a line in the error log) and loads the
// mission in place (its definitions only) and marks it running, the
// restart deletes the saved games, and the demo header carries the
// mission's name.
#include <cstdio>

#include "combat/combat.h"
#include "combat/item.h"
#include "mission/demo.h"
#include "mission/gameloop_draw.h"
#include "mission/mission.h"
#include "particles/particles.h"
#include "runtime/errlog.h"
#include "runtime/game/game.h"
#include "runtime/game/gameloop.h"
#include "runtime/game/replay.h"
#include "sound/sndtrig_game.h"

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

// A full load resolves the definitions' debris effects and sounds, then
// reads the ammunition and the weapons.
void Zeziza_Duzid(int32_t reload) {
    if (reload == 0) {
        item_ResolveDebrisEffects(particle_FindEffect);
        item_ResolveSounds(&sound_GameBank);
    }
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
