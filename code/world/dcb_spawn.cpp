// The mission's spawn points: the decorations, then the items, whose
// definition has "SpawnPoint", and the rectangle that holds them.
#include <cstdio>

#include "combat/combat.h"
#include "runtime/errlog.h"
#include "world/dcb_effects.h"
#include "world/world.h"
#include "world/world_local.h"

namespace {

int32_t isSpawnPoint(const DCB* d) {
    return d->defIndex != 0 && d->def != nullptr && (d->def->attributes & ITEMDEF_SPAWN_POINT);
}

// Appends the array's spawn points; found counts every one, kept or not.
void takeFrom(DCB* array, int32_t count, int32_t* found) {
    for (int32_t i = 0; i < count; ++i) {
        DCB* d = &array[i];
        if (!isSpawnPoint(d)) continue;
        // Counted before the limit is tested, and the loop runs on when the list is full, so the
        // log gets the true total: with 70 marked objects 66 are kept and 70 is reported. Dropped
        // points do not widen the rectangle either.
        ++*found;
        if (dcb_SpawnPoints.count >= kSpawnPointMax) continue;
        dcb_SpawnPoints.points[dcb_SpawnPoints.count++] = dcb_MakeRef(d);
        // Minimum and maximum are tested separately because one point, such as the first, may have
        // to set both. Height is not tracked.
        if (d->pos.x < dcb_SpawnPoints.min.x) dcb_SpawnPoints.min.x = d->pos.x;
        if (d->pos.y < dcb_SpawnPoints.min.y) dcb_SpawnPoints.min.y = d->pos.y;
        if (d->pos.x > dcb_SpawnPoints.max.x) dcb_SpawnPoints.max.x = d->pos.x;
        if (d->pos.y > dcb_SpawnPoints.max.y) dcb_SpawnPoints.max.y = d->pos.y;
    }
}

}  // namespace

void dcb_BuildSpawnPoints() {
    // takeFrom only appends and widens, so the old list and rectangle must go first.
    dcb_ResetSpawnPoints();
    int32_t found = 0;
    // Decorations take the lower indices, and when the list overflows the items are the first to
    // lose their places.
    if (dcb_Decorations != nullptr) takeFrom(dcb_Decorations, dcb_DecorationCount, &found);
    if (dcb_Items != nullptr) takeFrom(dcb_Items, dcb_ItemCount, &found);
    if (found > kSpawnPointMax) {
        char text[64];
        std::snprintf(text, sizeof text, "Too many spawn points %i (max is %i)", found, kSpawnPointMax);
        errlog_Write(text);
    }
}

int32_t dcb_HasSpawnPoints() { return dcb_SpawnPoints.count > 0; }
int32_t dcb_GetSpawnPointCount() { return dcb_SpawnPoints.count; }

// Null for an index outside the list, and also when the stored ref has gone stale, so a caller
// counting up to dcb_GetSpawnPointCount must still test each result.
DCB* dcb_GetSpawnPoint(int32_t n) {
    if (n < 0 || n >= dcb_SpawnPoints.count) return nullptr;
    return dcb_Resolve(dcb_SpawnPoints.points[n]);
}

// With no spawn points these are the start values of the reset, not a real area, so test
// dcb_HasSpawnPoints first. Both pointers must be valid.
void dcb_GetSpawnPointBounds(FixVec* min, FixVec* max) {
    *min = dcb_SpawnPoints.min;
    *max = dcb_SpawnPoints.max;
}
