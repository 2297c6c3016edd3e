// One mission action, by its code: the world's commands on groups and
// objects, the outcome, texts, dialogs and the HUD. A parameter outside its
// table (a group of 64 or more, an event number past the loaded ones, a bit
// of 32 or more, a light element outside 0..3) does nothing.
#include <cstdio>
#include <initializer_list>

#include "combat/combat.h"
#include "hud/hud.h"
#include "mission/events.h"
#include "mission/history.h"
#include "mission/overlay.h"
#include "particles/particles.h"
#include "runtime/text.h"
#include "session/session.h"
#include "sound/sound_radio.h"
#include "world/bms.h"
#include "world/objclass.h"

namespace {

// Carries out one mission action by switching on its code word and passing the parameter words to
// world, dialog, text and HUD calls. The helpers serve the codes that need more than one call,
// such as a rearranged copy of the action or a search through the objects. Outcomes collect in the
// masks of mission_Outcome, while the switch bits, the pending signals and an event's fired byte
// feed back into later trigger tests. Win and lose texts and points come from the mission header,
// which must be loaded before such an action runs.
constexpr int32_t kDoorOpen = 7;
constexpr int32_t kDoorClose = 8;
constexpr uint32_t kLightElements = 4;

// A negative value becomes a huge one, so a single upper bound rejects both ends: -1 turns into
// 4294967295, which is not below 64.
uint32_t u(int32_t v) { return static_cast<uint32_t>(v); }

const uint8_t* header() { return mission_World.header.bytes; }

// A win or lose condition's text ("STRWINMSG%03i" of the header's message
// number) from the mission's string table.
const char* conditionText(const char* format, const char* section, int32_t headerAt, uint32_t n) {
    // The number is one byte, so it has at most three digits, and the longest key, STRLOSEMSG255,
    // takes 14 bytes with its terminator. Win condition 1 reads header byte 188; message 7 there
    // gives STRWINMSG007.
    char key[24];
    std::snprintf(key, sizeof key, format, static_cast<int>(header()[headerAt + n]));
    return text_GetMissionById(section, key);
}

// n must be 1 to 8, which both callers check first, because 0 would wrap the shift count.
// Condition 3 tests bit 2.
bool objectiveBit(int32_t headerAt, uint32_t n) { return (header()[headerAt] >> (n - 1) & 1) != 0; }

// Win condition n: its bit once, its points, its directive while the
// mission runs and its objective text when the header asks.
void win(uint32_t n) {
    MissionOutcome& o = mission_Outcome;
    // A bit already set ends the call, so the points are given once however many events name the
    // condition. The bound keeps the shift below 32.
    if (n >= 32 || (o.winMask >> n & 1)) return;
    o.winMask |= 1u << n;
    // Conditions 0 and 9 to 31 keep their mask bit but have no header fields, so they bring no
    // points or text.
    if (n < 1 || n > kMissionConditions) return;
    score_AddMissionPoints(static_cast<int32_t>(n), header()[kHeaderWinPoints + n] * 100);
    if (!mp_MissionOver) overlay_ShowDirective(conditionText("STRWINMSG%03i", "WinConditions", kHeaderWinMessage, n), 1);
    if (objectiveBit(kHeaderWinObjectives, n))
        overlay_SetObjectiveText(conditionText("STRWINMSG%03i", "WinConditions", kHeaderWinMessage, n), 1);
}

// Lose condition n: its bit and its directive every time.
void lose(uint32_t n) {
    if (n >= 32) return;
    mission_Outcome.loseMask |= 1u << n;
    if (n < 1 || n > kMissionConditions) return;
    if (!mp_MissionOver)
        overlay_ShowDirective(conditionText("STRLOSEMSG%03i", "LoseConditions", kHeaderLoseMessage, n), 0);
    if (objectiveBit(kHeaderLoseObjectives, n))
        overlay_SetObjectiveText(conditionText("STRLOSEMSG%03i", "LoseConditions", kHeaderLoseMessage, n), 1);
}

void setBit(uint32_t* word, uint32_t bit, int32_t value) {
    if (bit >= 32) return;
    if (value != 0)
        *word |= 1u << bit;
    else
        *word &= ~(1u << bit);
}

void directive(uint32_t* mask, int32_t n, int32_t kind, int32_t show) {
    if (u(n) >= 32) return;
    setBit(mask, u(n), show);
    overlay_DirectiveMessage(n, kind, show);
}

// The people of the team inside the zone's rectangle, as the world's box
// action reads it: x from word 3 to 5, y from word 6 to 7.
void zoneCommand(const MissionAction* a, int32_t team) {
    const int32_t* w = a->words;
    if (w[kActionSubCode] == 0) return;
    // Working on a copy leaves the loaded action intact for its next firing and lets word 5 change
    // from y minimum to x maximum. A zone of x 10 to 20 and y 30 to 40 arrives as 10, 30, 20, 40
    // in words 3, 5, 6, 7 and leaves as 10, 20, 30, 40.
    MissionAction box = *a;
    box.words[kActionCode] = team == 2 ? kActionTargetBoxTeam2 : kActionTargetBoxTeam1;
    box.words[3] = w[kActionZoneMinX];
    box.words[5] = w[kActionZoneMaxX];
    box.words[6] = w[kActionZoneMinY];
    box.words[7] = w[kActionZoneMaxY];
    mission_ApplyBoxAction(&box);
}

void doors(int32_t group, int32_t command) {
    if (group < 1 || group >= kMissionGroups) return;
    for (DCB* array : {dcb_Decorations, dcb_Items}) {
        const int32_t count = array == dcb_Items ? dcb_ItemCount : dcb_DecorationCount;
        for (int32_t i = 0; array != nullptr && i < count; ++i) {
            DCB* d = &array[i];
            // The think function is what tells a door from other objects of the group; slots with
            // defIndex 0 are passed over.
            if (d->defIndex != 0 && d->group == group && d->classThink == obj_DoorCommand)
                obj_DoorCommand(d, command, 0);
        }
    }
}

void variant28(int32_t sub, int32_t p1, int32_t p2) {
    switch (sub) {
        case 37: hud_SetPanelFlag(p1, p2); break;
        case 38: mission_PendingSignals = 0; break;
        // The parameter is inverted: 0 locks the squad menu and any other value unlocks it.
        case 39: mission_SquadLock = p1 == 0 ? 1 : 0; break;
        default: break;
    }
}

}  // namespace

void mission_DoAction(const MissionAction* action) {
    if (action == nullptr) return;
    const int32_t* w = action->words;
    const int32_t p1 = w[kActionP1], p2 = w[kActionP2], p3 = w[kActionP3];
    MissionOutcome& o = mission_Outcome;
    switch (w[kActionCode]) {
        case 1: mission_SendGroupToWaypoints(p1, p2, p3); break;
        case 2: mission_DestroyGroup(p1); break;
        case 3: mission_ApplyGroupAction(action); break;
        case 4: mission_RemoveGroupObjects(p1); break;
        case 5: setBit(&mission_SwitchBits, u(p1), p2); break;
        case 6: text_ShowTriggeredText(p1); break;
        case 7:
            if (mp_LocalOutput) sound_PlayDialogLine(p1);
            break;
        case 8: mission_EndMission(1); break;
        case 9: mission_EndMission(2); break;
        case 10: mission_EndMission(0); break;
        case 11:
            if (u(p1) < u(kMissionGroups)) mission_SetGroupSpeed(p1, p2);
            break;
        case 12: zoneCommand(action, 2); break;
        case 13: zoneCommand(action, 1); break;
        case 14: win(u(p1)); break;
        case 15: lose(u(p1)); break;
        case 16: mission_SetGroupTeam(p1, p2); break;
        case 17: mission_MoveGroupMembers(p1, p2); break;
        case 18: mission_MoveGroupToMarker(p1, p2); break;
        case 19: mission_SendObjectToWaypoints(u(p1), p2, p3); break;
        case 20: mission_KillObject(u(p1)); break;
        case 21: mission_ApplyObjectAction(action); break;
        case 22: mission_RemoveObject(u(p1)); break;
        case 23: mission_SetObjectSpeed(u(p1), p2); break;
        case 24: mission_SetObjectTeam(u(p1), p2); break;
        case 25: mission_SetObjectGroup(u(p1), p2); break;
        case 26: mission_MoveObjectToMarker(u(p1), p2); break;
        case 27: mission_SpawnEffectsAtMarkers(p1); break;
        case 28: variant28(w[kActionSubCode], p1, p2); break;
        case 30: doors(p1, kDoorOpen); break;
        case 31: doors(p1, kDoorClose); break;
        case 32: history_ClearGroupWaypoints(u(p1)); break;
        case 33: history_ClearObjectWaypoints(u(p1)); break;
        case 34:
            // With fired back at 0, a kind 3 trigger that names this event reads false until it
            // fires again.
            if (u(p1) < mission_EventTables.eventCount) mission_EventTables.events[p1].fired = 0;
            break;
        case 35: directive(&o.winDirectives, p1, 1, p2); break;
        case 36: directive(&o.loseDirectives, p1, 0, p2); break;
        case 37: wac_SsnUse(u(p1)); break;
        case 38:
            if (u(p1) < kLightElements) hud_SetLightElement(p1, p2 != 0);
            break;
        case 39:
            if (w[kActionSubCode] == 1) mission_SpawnEscort(u(p1), p2);
            if (w[kActionSubCode] == 2) mission_SpawnInsertion(u(p1), p2);
            break;
        case 40: hud_SetMode(p1); break;
        default: break;
    }
}

void mission_SpawnEffectsAtMarkers(int32_t n) {
    for (int32_t i = 0; dcb_Markers != nullptr && i < dcb_MarkerCount; ++i) {
        DCB* m = &dcb_Markers[i];
        // The marker's number is matched against animRequest, and every match gets its effect, not
        // just the first. def is checked before itemId is read through it.
        if (m->defIndex == 0 || m->def == nullptr || m->def->itemId != kItemNamedMarker || m->animRequest != n) continue;
        particle_SpawnEffectByName(nullptr, nullptr, m->pos.x, m->pos.y, m->pos.z, m->kind.marker.name);
    }
}
