// The names and markers of the objects the players look for: goal objects
// by their team, the flags, bases and capture points by their item ids; and
// in game type 6 whether the goal is the local player's side's.
#include <cstdint>

#include "combat/combat.h"
#include "mission/mission_passes.h"
#include "runtime/text.h"
#include "runtime/text_cut.h"
#include "session/session.h"
#include "world/dcb.h"
#include "world/dcb_manage.h"

namespace {

constexpr uint32_t kGoalObjectAttribute = 0x1000;
constexpr int32_t kGoalSideGameType = 6;
constexpr uint32_t kGoalOurs = 0x20000000, kGoalTheirs = 0x10000000;
// The marker a goal object shows when the mission gives none: a building's,
// any other object's; and the one of the capture points below.
constexpr uint32_t kGoalMarkerBuilding = 6, kGoalMarkerOther = 4, kCaptureMarker = 3;

struct SpecialName {
    uint32_t itemId;
    const char* key;
    bool capturePoint;
};
constexpr SpecialName kSpecialNames[] = {
    {kItemFlagTeam1, "STROVER20", false}, {kItemFlagTeam2, "STROVER19", false}, {kItemFlagNeutral, "STROVER60", false},
    {kItemBaseTeam1, "STROVER21", false}, {kItemBaseTeam2, "STROVER22", false}, {kItemBaseTeam4, "STROVER68", false},
    {kItemBaseTeam3, "STROVER67", false}, {6026, "STROVER23", true},           {6027, "STROVER24", true},
    {6028, "STROVER25", true},            {6092, "STROVER69", true},           {6093, "STROVER70", true},
};

void setName(DCB* object, const char* key) { text_CopyCut(object->name, sizeof object->name, text_Get("Overlays", key)); }

void nameObject(DCB* d) {
    const ItemDef* def = d->def;
    if (def->attributes & kGoalObjectAttribute) {
        if (d->markerWord == 0) d->markerWord = def->kind == ITEMDEF_KIND_BUILDING ? kGoalMarkerBuilding : kGoalMarkerOther;
        if (d->team == 1) setName(d, "STROVER71");
        if (d->team == 2) setName(d, "STROVER72");
        return;
    }
    for (const SpecialName& s : kSpecialNames) {
        if (s.itemId != def->itemId) continue;
        setName(d, s.key);
        if (s.capturePoint && d->markerWord == 0) d->markerWord = kCaptureMarker;
        return;
    }
}

void nameArray(DCB* first, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (first[i].defIndex != 0 && first[i].def != nullptr) nameObject(&first[i]);
}

const DCB* firstGoal(const DCB* first, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (first[i].defIndex != 0 && first[i].def != nullptr && (first[i].def->attributes & kGoalObjectAttribute))
            return &first[i];
    return nullptr;
}

}  // namespace

void mission_NameSpecialObjects() {
    nameArray(dcb_Items, dcb_ItemCount);
    nameArray(dcb_Decorations, dcb_DecorationCount);
    nameArray(dcb_Markers, dcb_MarkerCount);
}

void mission_SetGoalSideFlags(uint32_t* flags) {
    if (flags == nullptr || mp_GameType != kGoalSideGameType) return;
    *flags &= ~(kGoalOurs | kGoalTheirs);
    const DCB* goal = firstGoal(dcb_Decorations, dcb_DecorationCount);
    if (goal == nullptr) goal = firstGoal(dcb_Items, dcb_ItemCount);
    if (goal == nullptr) return;
    const bool ours = player_LocalObject != nullptr && goal->team == player_LocalObject->team;
    *flags |= ours ? kGoalOurs : kGoalTheirs;
}
