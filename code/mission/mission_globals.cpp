// The mission's words that the program reads and sets.
#include <cstring>

#include "mission/demo.h"
#include "mission/dlg.h"
#include "mission/events.h"
#include "mission/history.h"
#include "mission/gameloop_draw.h"
#include "mission/loading.h"
#include "mission/mission.h"
#include "mission/mission_passes.h"
#include "mission/mission_load.h"
#include "mission/overlay.h"

// Process lifetime: the command line's switches.
int32_t loadscreen_BarOn = 0;
int32_t demo_RecordRequested = 0;
char demo_PendingPlayback[kDemoPlaybackNameSize] = "";

// Mission lifetime: the mission, its result, its switches, its load screen
// and whether it plays back a demo.
int32_t demo_PlaybackActive = 0;
char mission_Name[kMissionNameSize] = "";
int32_t mission_Result = 0;
uint32_t mission_SwitchBits = 0;
int32_t loadscreen_NoReload = 0;
GImage* loadscreen_Image = nullptr;
int32_t mission_EndState = 0;
int32_t save_LoadPending = 0;
uint8_t mission_PartStates[kMissionPartStates] = {};
MissionStartRecord mission_StartRecord;

void mission_Reset() {
    mission_StartRecord = MissionStartRecord{};
    loadscreen_BarOn = 0;
    demo_RecordRequested = 0;
    demo_PendingPlayback[0] = '\0';
    demo_PlaybackActive = 0;
    mission_Name[0] = '\0';
    mission_Result = 0;
    mission_SwitchBits = 0;
    loadscreen_NoReload = 0;
    loadscreen_Image = nullptr;
    mission_EndState = 0;
    save_LoadPending = 0;
    std::memset(mission_PartStates, 0, sizeof mission_PartStates);
    screenshot_Reset();
    loading_Reset();
    gameloop_ResetDraw();
    mission_ResetLoad();
    events_Reset();
    history_ClearAll();
    dlg_Reset();
}
