// Mission events: the table of events, triggers and actions a mission file
// carries after its zones. The host evaluates a quarter of the normal
// events every 16th server frame, so each is stepped once every 64 server
// frames; an event fires when its trigger list holds, runs its actions at
// once or after a delay, and may re-arm. Start events run once at the
// load, end events once at the mission's end. The outcome is kept in win
// and lose masks. Main thread only.
//
// The file's events part, little-endian: u32 event, trigger and action
// counts, then the events (24 bytes), the triggers (32) and the actions
// (32), each field at its offset as the records below lay them out. Every
// count comes from outside: the part must lie inside the file (the
// mission file loader refuses the file otherwise), and an event whose
// trigger or action range leaves its array is never stepped.
#pragma once

#include <cstdint>

#include "mission/mission.h"
#include "world/group.h"

constexpr int32_t kEventBytes = 24;
constexpr int32_t kTriggerBytes = 32;
constexpr int32_t kActionBytes = 32;

// Event flags.
constexpr uint8_t kEventRearm = 0x1;
constexpr uint8_t kEventStart = 0x2;
constexpr uint8_t kEventEnd = 0x4;

// An event as the file lays it out, the first trigger and first action as
// indices into their arrays. Countdowns and delays count server frames and
// are compared as signed 16-bit values.
struct MissionEvent {
    uint8_t flags;
    uint8_t reserved1[3];
    uint32_t firstTrigger;
    uint32_t firstAction;
    uint16_t rearmCountdown;
    uint16_t rearmDelay;
    uint16_t actionCountdown;
    uint16_t actionDelay;
    uint8_t fired;
    int8_t triggerCount;
    int8_t actionCount;
    uint8_t reserved23;
};
static_assert(sizeof(MissionEvent) == kEventBytes);

// Trigger flags: negate; combine with the next trigger by OR, else by XOR,
// else by AND; test the zone's height range too (set at the load).
constexpr uint32_t kTriggerNegate = 0x1;
constexpr uint32_t kTriggerOr = 0x2;
constexpr uint32_t kTriggerXor = 0x4;
constexpr uint32_t kTriggerUseZ = 0x8;

// A trigger: kind 0-7 (0 disabled), its code and three parameters (an
// in-zone code's p2 is the zone's id in the file and its index once
// loaded).
struct MissionTrigger {
    uint32_t flags;
    uint32_t kind;
    uint32_t code;
    uint32_t p1, p2, p3;
    uint8_t reserved[8];
};
static_assert(sizeof(MissionTrigger) == kTriggerBytes);

// An action is the world's MissionAction (world/group.h), whose words are
// the file's: 1 the action code (1-40, 0 disabled), 2 the sub-code, 3..5
// the parameters; a zone command (codes 12, 13) keeps its zone's x minimum
// in word 3, y minimum in word 5, x maximum in word 6, y maximum in word 7.
static_assert(sizeof(MissionAction) == kActionBytes);
constexpr int32_t kActionCode = 1;
constexpr int32_t kActionSubCode = 2;
constexpr int32_t kActionP1 = 3;
constexpr int32_t kActionP2 = 4;
constexpr int32_t kActionP3 = 5;
constexpr int32_t kActionZoneMinX = 3;
constexpr int32_t kActionZoneMinY = 5;
constexpr int32_t kActionZoneMaxX = 6;
constexpr int32_t kActionZoneMaxY = 7;

// Mission lifetime: the three arrays ("Events", "Triggers", "Actions"; none
// while empty) and their counts; beside them, one byte an event, 1 when its
// ranges keep to their arrays (its bytes stay as loaded, for saved games).
struct MissionEventTables {
    MissionEvent* events;
    MissionTrigger* triggers;
    MissionAction* actions;
    uint32_t eventCount, triggerCount, actionCount;
    uint8_t* usable;
};
extern MissionEventTables mission_EventTables;

// Mission lifetime: the outcome masks (bit n by win or lose condition n),
// the directive masks of actions 35 and 36, the quarter stepped next (0-3)
// and the trigger list's working copy of the pending signals.
struct MissionOutcome {
    uint32_t winMask, loseMask;
    uint32_t winDirectives, loseDirectives;
    uint32_t quarter;
    uint32_t workingSignals;
};
extern MissionOutcome mission_Outcome;
// Mission lifetime: the signal bits the player's commands set (26, 27, 28
// among them) and the helicopter's pilot action bits (10 to 22 and 29),
// consumed by the events that fire on them; the squad-command lock (1: the
// squad command menu is unavailable), cleared at every load.
extern uint32_t mission_PendingSignals;
extern uint32_t mission_SquadLock;
// Process lifetime: 1 at start, inverted at every load of events.
extern uint32_t mission_LoadToggle;
// Every word above back to its value at program start (the arrays are
// forgotten, not freed).
void events_Reset();

// The mission file's header fields the events read (offsets of the 616
// header bytes): the win and lose message numbers of condition n at 187 + n
// and 195 + n, the lenient flag, the objective bits (bit n - 1 for
// condition n) and the win points of condition n at 555 + n.
constexpr int32_t kHeaderWinMessage = 187;
constexpr int32_t kHeaderLoseMessage = 195;
constexpr int32_t kHeaderLenient = 251;
constexpr int32_t kHeaderWinObjectives = 262;
constexpr int32_t kHeaderLoseObjectives = 263;
constexpr int32_t kHeaderWinPoints = 555;
constexpr uint32_t kMissionConditions = 8;

// The server frame's quarter: the normal events from q x chunk up to
// min(q x chunk + chunk, n), chunk = (n + 7) >> 2; then the next quarter.
void mission_RunEventsQuarter();
// One event stepped (below); its trigger list's value (0 or 1, the pending
// signals left alone); one trigger's value; one action done.
void mission_StepEvent(MissionEvent* event);
int32_t mission_EvalConditions(const MissionEvent* event);
int32_t mission_EvalCondition(const MissionTrigger* trigger);
void mission_DoAction(const MissionAction* action);
// An event of the loaded table whose ranges keep to their arrays.
bool mission_IsEventUsable(const MissionEvent* event);
// The masks, for saved games and the objectives overlay.
void mission_GetWinLoseMasks(uint32_t* win, uint32_t* lose);
void mission_GetObjectiveMasks(uint32_t* win, uint32_t* lose);
// The particle effect named by each target marker (item 6088) of marker
// number n spawned at its place, unmoving.
void mission_SpawnEffectsAtMarkers(int32_t n);
// Which events may be stepped, from their ranges: at the load, and again
// whenever a saved game writes the event records back.
void mission_CheckEventRanges();
