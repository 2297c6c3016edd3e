// Team goals of the flag game types: the nearest listed goal or flag of the
// player's team becomes the goal target.
#include <cmath>

#include "combat/player.h"
#include "session/session.h"

namespace {

// Both searches run through one routine that differs only in its id table and the number of teams
// it covers. It walks the player's goal list, keeps the nearest entry with the team's item id, and
// stores a reference to it as the goal target. If nothing matches, the earlier target stays.
constexpr int32_t kGameTypeFlags = 7;
constexpr int32_t kGameTypeFlags4 = 8;
constexpr int64_t kFarthest = 0x400000;
constexpr uint32_t kGoalIds[4] = {4098, 4100, 4103, 4102};
constexpr uint32_t kFlagIds[2] = {4093, 4091};

// The nearest goal whose item id is the team's; none without one.
DCB* nearestOf(const uint32_t* ids, int32_t teams) {
    const DCB* player = dcb_Resolve(player_State.object);
    if (player == nullptr || (mp_GameType != kGameTypeFlags && mp_GameType != kGameTypeFlags4)) return nullptr;
    // A list of one entry is not searched. The team bound also guards the table: team 3 would read
    // past the two flag ids.
    if (player_State.goalCount <= 1 || player->team < 1 || player->team > teams) return nullptr;
    const uint32_t id = ids[player->team - 1];
    const int32_t count = player_State.goalCount < kPlayerGoals ? player_State.goalCount : kPlayerGoals;
    DCB* best = nullptr;
    int64_t bestDistance = kFarthest;
    for (int32_t i = 0; i < count; ++i) {
        DCB* goal = dcb_Resolve(player_State.goals[i]);
        if (goal == nullptr || goal->def == nullptr || goal->def->itemId != id) continue;
        // Whole units, height ignored. The 64-bit difference cannot overflow, and the largest
        // distance, about 92,681, stays below kFarthest.
        const int64_t dx = (int64_t{goal->pos.x} - player->pos.x) >> 16;
        const int64_t dy = (int64_t{goal->pos.y} - player->pos.y) >> 16;
        const auto distance = static_cast<int64_t>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
        // Strictly less, so of two equally distant goals the earlier in the list wins.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = goal;
        }
    }
    if (best != nullptr) player_State.goalTarget = dcb_MakeRef(best);
    return best;
}

}  // namespace

void player_SetGoalTarget(DCB* object) {
    const DCB* player = dcb_Resolve(player_State.object);
    if (object == nullptr) return;
    const bool person = object->def != nullptr && object->def->kind == ITEMDEF_KIND_PERSON;
    // Only persons are held to the player's team; without a player object this test is skipped.
    if (person && player != nullptr && object->team != player->team) return;
    player_State.goalTarget = dcb_MakeRef(object);
}

DCB* player_FindNearestTeamGoal() { return nearestOf(kGoalIds, 4); }
DCB* player_FindNearestTeamFlag() { return nearestOf(kFlagIds, 2); }
