// The mission load (Zeziza_Duzid in mission.h): a table of 48 numbered steps,
// each run by the kinds of load and the roles its row names, between them
// the loading screen's progress, the window and network pumps and three
// escape checks. A step that abandons the load has set the end status and
// the next state, and the rest of the table is not run. Main thread only.
#pragma once

#include <cstdint>

// Which loads run a row: the full load (0), the restart in place (1).
constexpr uint32_t kLoadFull = 0x1;
constexpr uint32_t kLoadRestart = 0x2;
constexpr uint32_t kLoadBoth = kLoadFull | kLoadRestart;
// Which roles run a row: single play, a listen host, a multiplayer client,
// a dedicated host (no local output).
constexpr uint32_t kRoleSingle = 0x10;
constexpr uint32_t kRoleHost = 0x20;
constexpr uint32_t kRoleClient = 0x40;
constexpr uint32_t kRoleDedicated = 0x80;
constexpr uint32_t kRoleHosts = kRoleSingle | kRoleHost | kRoleDedicated;
constexpr uint32_t kRoleAll = kRoleHosts | kRoleClient;

// One load in progress: its kind and role bits.
struct MissionLoad {
    uint32_t kind;
    uint32_t role;
};
// A step's answer: go on, or the load has ended (abandoned, or started over).
constexpr int32_t kLoadGoOn = 0;
constexpr int32_t kLoadStop = 1;
struct MissionLoadStep {
    int32_t number;  // 1..48
    uint32_t when;   // kinds | roles
    int32_t (*run)(const MissionLoad* load);  // none: the step runs inside another
};
constexpr int32_t kMissionLoadSteps = 48;
extern const MissionLoadStep kMissionLoadTable[kMissionLoadSteps];
// The role of this game from the session's words.
uint32_t mission_LoadRole();

// The load's fixed values.
constexpr uint32_t kLoadSeedStream1 = 0x1A10101A;
constexpr uint32_t kLoadSeedStream2 = 0x10101010;
constexpr uint32_t kLoadSeedStream4 = 0x5ADEADA5;
constexpr int32_t kCountdownFramesPerMinute = 3720;
constexpr uint32_t kMissionStringModule = 0x3000;
constexpr uint32_t kLoadMinFreeHeap = 0xC00000;
constexpr uint32_t kCriticalTextColour = 0xFFFFFF7F;
constexpr int32_t kCriticalTextX = 64, kCriticalTextY = 172, kCriticalTextLine = 24;
constexpr int32_t kCriticalWaits = 10;
constexpr uint32_t kCriticalWaitMs = 500;
constexpr int32_t kHudColours = 9;
extern const uint32_t kHudColourTable[kHudColours];

// Mission lifetime: the countdown in game frames (-1 none); the saves the
// mission allows and those left (1..9); the HUD's current colour and its
// three further words; set when the load was abandoned for critical
// errors (the teardown shows no reload picture then).
extern int32_t mission_Countdown;
extern uint8_t save_SavesAllowed;
extern uint8_t save_SavesLeft;
extern uint32_t hud_Colour;
extern uint32_t hud_Words[3];
// The player settings the load reads: the HUD colour 0..8, the time of day
// (0 the mission's sun, 1 noon, 2 random), the model detail 0..2, the
// input-device option, the cached-weapons flag.
struct MissionLoadSettings {
    int32_t hudColour;
    int32_t timeOfDay;
    int32_t detail = 2;
    int32_t inputDevices;
    int32_t cachedWeapons;
};
extern MissionLoadSettings mission_LoadSettings;
// The multiplayer game's time limit in minutes (0 none).
extern int32_t mp_TimeLimit;
// The pending saved game's file name ("" none), kept until its load has run.
extern char save_PendingLoad[32];
// Back to the values at program start.
void mission_ResetLoad();

// Saves allowed from the mission header's byte: 0 counts as 1, above 9 as 9.
uint8_t mission_SavesFromHeader(uint8_t byte);
// The countdown a multiplayer game starts with; -1 outside one, in game
// type 2 or without a limit.
int32_t mission_StartCountdown(int32_t multiplayer, int32_t gameType, int32_t minutes);
// The HUD colour table's entry for the option (out of range: 0).
uint32_t mission_HudColourFor(int32_t option);
// The graphics features the mission switches off (the capability mask of
// the scene and the model manager): vertex and pixel shaders when the
// configuration's "disable_shaders" is set, else none.
constexpr uint32_t kFeaturesNoShaders = 0x6;
uint32_t mission_FeatureMask(int32_t disableShaders);
// The model manager's texture detail for the detail setting: 2 (the
// highest) full size, 1 half, 0 quarter; out of range counts as the
// nearest.
int32_t mission_ModelDetailFor(int32_t detail);

// An outside name as a mission name: a terminated bare name of the game
// folder (no separators, not "." or ".."), found by the file manager,
// copied into out (kMissionNameSize). 0, with out empty, otherwise.
int32_t mission_TakeOutsideName(const char* field, int32_t fieldSize, char* out);
// The mission string table's name: the mission's own ".bin" when it
// exists, else "medmssn.bin" (out of kMissionNameSize).
void mission_StringTableName(const char* mission, char* out);
// Abandons the load: end status 1, "Post Menu" next, the reason in the
// error log.
void mission_AbandonLoad(const char* reason);
// The mission file's fatal errors, behind one call: 0 the check failed, 1
// the reload failed.
constexpr int32_t kLoadFatalCheck = 0;
constexpr int32_t kLoadFatalReload = 1;
[[noreturn]] void mission_LoadFatal(int32_t which);
const char* mission_LoadFatalText(int32_t which);
