// The mission load as its table of steps, the runner over it, the Game
// Loop's enter callback, and the load's mission-lifetime words.
#include "mission/mission_load.h"

#include <cstdio>
#include <cstring>

#include "frontend/frontend.h"
#include "mission/demo.h"
#include "mission/loading.h"
#include "mission/mission.h"
#include "mission/mission_load_local.h"
#include "runtime/errlog.h"
#include "runtime/game/gameloop.h"
#include "runtime/game/replay.h"
#include "runtime/game/state_runner.h"
#include "session/session.h"

namespace {

// Runs a mission load by walking a constant table of steps in order. gameloop_OnEnter clears old
// saves, opens a requested demo and then starts a full load; a restart enters the same runner with
// a non-zero argument. The runner picks rows by the load's kind and role and ends at the first
// step that does not answer go on. mission_AbandonLoad only arranges the way out, so its caller
// must also stop.
constexpr uint32_t F = kLoadFull, R = kLoadRestart, B = kLoadBoth;
constexpr uint32_t All = kRoleAll, Hosts = kRoleHosts;

}  // namespace

// Steps 12, 13 and 24 run inside steps 11 and 18; step 31 sends a restart on
// to step 38, which the full-load rows between them do by their kinds.
const MissionLoadStep kMissionLoadTable[kMissionLoadSteps] = {
    {1, B | All, load_Step1},        {2, B | All, load_Step2},        {3, F | All, load_Step3},
    {4, B | All, load_Step4},        {5, B | All, load_Step5},        {6, F | All, load_Step6},
    {7, B | All, load_Step7},        {8, B | All, load_Step8},        {9, B | All, load_Step9},
    {10, B | All, load_Step10},      {11, B | All, load_Step11},      {12, B | All, nullptr},
    {13, B | All, nullptr},          {14, B | All, load_Step14},      {15, B | All, load_Step15},
    {16, B | All, load_Step16},      {17, B | All, load_Step17},      {18, B | All, load_Step18},
    {19, F | All, load_Step19},      {20, B | All, load_Step20},      {21, B | All, load_Step21},
    {22, B | All, load_Step22},      {23, B | All, load_Step23},      {24, B | All, nullptr},
    {25, B | All, load_Step25},      {26, F | All, load_Step26},      {27, B | All, load_Step27},
    {28, F | All, load_Step28},      {29, B | Hosts, load_Step29},    {30, B | All, load_Step30},
    {31, R | All, nullptr},          {32, F | All, load_Step32},      {33, F | All, load_Step33},
    {34, F | All, load_Step34},      {35, F | All, load_Step35},      {36, F | All, load_Step36},
    {37, F | All, load_Step37},      {38, B | All, load_Step38},      {39, B | All, load_Step39},
    {40, B | All, load_Step40},      {41, B | All, load_Step41},      {42, B | All, load_Step42},
    {43, B | All, load_Step43},      {44, F | kRoleSingle, load_Step44}, {45, B | All, load_Step45},
    {46, B | All, load_Step46},      {47, B | All, load_Step47},      {48, B | All, load_Step48},
};

uint32_t mission_LoadRole() {
    // Single play is settled first, so the host and output words count only in a multiplayer game.
    if (!mp_IsMultiplayer) return kRoleSingle;
    if (!mp_IsHost) return kRoleClient;
    return mp_LocalOutput ? kRoleHost : kRoleDedicated;
}

void Zeziza_Duzid(int32_t restart) {
    // The role is read once, so every step of this load sees the same one.
    const MissionLoad load{restart != 0 ? kLoadRestart : kLoadFull, mission_LoadRole()};
    for (const MissionLoadStep& step : kMissionLoadTable) {
        // Kind and role use separate bits and both must match. Row 29 holds 0xB3, so a client
        // (0x40) skips it; row 44 holds 0x11, so only a full load in single play runs it.
        if ((step.when & load.kind) == 0 || (step.when & load.role) == 0 || step.run == nullptr) continue;
        if (step.run(&load) != kLoadGoOn) return;
    }
}

void mission_AbandonLoad(const char* reason) {
    char line[160];
    // A reason that is too long is cut to fit the line.
    std::snprintf(line, sizeof line, "Mission load abandoned: %s", reason);
    errlog_Write(line);
    mission_EndStatus = kEndStatusLeaveMission;
    state_Switch(&fe_PostMenuState);
}

// Every saved game goes, except the one a pending load will read: it stays
// until its load has run.
void gameloop_OnEnter() {
    save_DeleteGameFilesExcept(save_PendingLoad);
    if (demo_PendingPlayback[0] != '\0') {
        char name[kDemoPlaybackNameSize];
        // Copied and cleared before the opening, so a demo that fails to open is not tried again
        // at the next enter, while the message can still name it.
        std::snprintf(name, sizeof name, "%s", demo_PendingPlayback);
        demo_PendingPlayback[0] = '\0';
        if (replay_OpenPlayback(name)) {
            // Set before the load runs, because load_Step44 reads it to pass over the continue
            // screen.
            demo_PlaybackActive = 1;
        } else {
            char reason[96];
            std::snprintf(reason, sizeof reason, "the playback %s does not open", name);
            mission_AbandonLoad(reason);
            return;
        }
    }
    Zeziza_Duzid(0);
}
