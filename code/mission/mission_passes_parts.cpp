// Breakable parts: every building's floor parts numbered across the mission
// into its room words, their state bytes kept by number, then every other
// object's support found against the numbered buildings.
#include <cstdint>

#include "combat/combat.h"
#include "gfx/model_file.h"
#include "mission/mission_passes.h"
#include "world/obj_hull.h"
#include "world/obj_hull_local.h"

namespace {

constexpr uint32_t kPartIndexMask = 0xFFF;
constexpr uint32_t kPartGroupMask = 31;

bool isBuilding(const DCB* d) { return d->def != nullptr && d->def->kind == ITEMDEF_KIND_BUILDING; }

// The building's parts from the running number on; the number after them.
int32_t numberBuilding(DCB* building, int32_t index, int32_t counter) {
    const ModelCollision* c = hull_CollisionOf(building->model);
    if (c == nullptr) return counter;
    uint32_t* words = building->kind.building.roomWords;
    int32_t entries = 0;
    const int32_t groups = hull_GroupCount(c) < kMissionPartGroups ? hull_GroupCount(c) : kMissionPartGroups;
    for (int32_t g = 0; g < groups; ++g) {
        const HullRun run = hull_GroupHulls(c, g);
        for (uint32_t h = run.first; h < run.end; ++h) {
            const uint8_t* hull = hull_At(c, h);
            if (gpm_ReadU32(hull + kHullKindAt) != kHullFloor) continue;
            if (entries == kMissionPartsPerBuilding) return counter;
            const uint32_t code = ((((static_cast<uint32_t>(index) & kPartIndexMask) << 8) + (g & kPartGroupMask)) << 12) +
                                  (static_cast<uint32_t>(counter) & kPartIndexMask);
            words[entries++] = code;
            if (counter >= kMissionPartStates) return counter;
            mission_PartStates[counter++] = hull[kHullFlagsAt];
        }
    }
    return counter;
}

}  // namespace

void mission_IndexBreakableParts() {
    int32_t counter = 1;
    for (int32_t i = 0; i < dcb_DecorationCount; ++i) {
        DCB* d = &dcb_Decorations[i];
        if (d->defIndex != 0 && isBuilding(d)) counter = numberBuilding(d, i, counter);
    }
    for (int32_t i = 0; i < dcb_ItemCount; ++i)
        if (dcb_Items[i].defIndex != 0) obj_FindSupport(&dcb_Items[i]);
    for (int32_t i = 0; i < dcb_DecorationCount; ++i) {
        DCB* d = &dcb_Decorations[i];
        if (d->defIndex != 0 && !isBuilding(d)) obj_FindSupport(d);
    }
}
