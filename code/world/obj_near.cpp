// The near-object lists: per person and item, the decorations and items
// within reach, kept in one shared pool between rebuilds.
//
// A full rebuild files the candidates in a grid first, so each lister looks
// only at the cells its widest reach touches; the matches are then put in
// the order a walk of the arrays would give (decorations, then items, each
// by slot), so the lists, and where the pool runs out, are the same.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "combat/combat.h"
#include "world/obj_motion.h"
#include "world/world.h"

namespace {

// The reach beyond the other's radius, 0 for a kind that keeps no list.
int64_t reachOf(const DCB* d) {
    if (d->def == nullptr) return 0;
    switch (d->def->kind) {
        case ITEMDEF_KIND_VEHICLE: return int64_t{d->radius} + kNearVehicleReach;
        case ITEMDEF_KIND_PERSON:
        case ITEMDEF_KIND_OBJECT: return kNearPersonReach;
        default: return 0;
    }
}

bool isCandidate(const DCB* o, const DCB* lister) {
    return o->defIndex != 0 && !(o->flags & DCB_CARRIED) && o != lister;
}

bool isNear(const DCB* a, const DCB* b, int64_t r) {
    const int64_t dx = int64_t{b->pos.x} - a->pos.x;
    const int64_t dy = int64_t{b->pos.y} - a->pos.y;
    const int64_t dz = int64_t{b->pos.z} - a->pos.z;
    if (std::llabs(dx) > r || std::llabs(dy) > r || std::llabs(dz) > r) return false;
    const double d = std::sqrt(static_cast<double>(dx * dx + dy * dy + dz * dz));
    return static_cast<int64_t>(d) <= r;
}

// Appends o to d's list when it is near; false once the pool is full.
bool offer(DCB* d, DCB* o, int64_t reach) {
    if (!isNear(d, o, int64_t{o->radius} + reach)) return true;
    if (objnear_PoolFill >= kNearPoolSize) return false;
    objnear_Pool[objnear_PoolFill++] = o;
    ++d->contactCount;
    return true;
}

bool listFrom(DCB* d, DCB* array, int32_t count, int64_t reach) {
    for (int32_t i = 0; i < count && array != nullptr; ++i) {
        DCB* o = array + i;
        if (isCandidate(o, d) && !offer(d, o, reach)) return false;
    }
    return true;
}

// The candidates of a rebuild: code c < decoration count is decoration c,
// the rest items, so ascending codes are the arrays' walking order.
constexpr int32_t kGridSide = 64;
constexpr int32_t kCandidates = kDcbDecorations + kDcbItems;
struct NearGrid {
    int64_t minX, minY, cell;  // the cells' origin and side
    int64_t widest;  // the largest candidate radius
    int32_t cellStart[kGridSide * kGridSide + 1];
    int32_t codes[kCandidates];
};
// Rebuild lifetime: filled at the start of each full rebuild.
NearGrid g_grid;
int32_t g_decorations, g_items;  // the counts the grid was filled from
int32_t g_matches[kCandidates];

DCB* candidate(int32_t code) {
    return code < g_decorations ? &dcb_Decorations[code] : &dcb_Items[code - g_decorations];
}

int32_t cellOf(int64_t v, int64_t origin) {
    const int64_t c = (v - origin) / g_grid.cell;
    return static_cast<int32_t>(c < 0 ? 0 : c >= kGridSide ? kGridSide - 1 : c);
}

void fillGrid() {
    g_decorations = dcb_Decorations != nullptr ? std::min(dcb_DecorationCount, kDcbDecorations) : 0;
    g_items = dcb_Items != nullptr ? std::min(dcb_ItemCount, kDcbItems) : 0;
    const int32_t total = g_decorations + g_items;
    int64_t minX = INT64_MAX, minY = INT64_MAX, maxX = INT64_MIN, maxY = INT64_MIN;
    g_grid.widest = 0;
    for (int32_t c = 0; c < total; ++c) {
        const DCB* o = candidate(c);
        minX = std::min<int64_t>(minX, o->pos.x);
        maxX = std::max<int64_t>(maxX, o->pos.x);
        minY = std::min<int64_t>(minY, o->pos.y);
        maxY = std::max<int64_t>(maxY, o->pos.y);
        g_grid.widest = std::max<int64_t>(g_grid.widest, std::llabs(int64_t{o->radius}));
    }
    g_grid.minX = total ? minX : 0;
    g_grid.minY = total ? minY : 0;
    g_grid.cell = total ? std::max<int64_t>(std::max(maxX - minX, maxY - minY) / kGridSide + 1, 1) : 1;
    int32_t* start = g_grid.cellStart;
    std::fill(start, start + kGridSide * kGridSide + 1, 0);
    for (int32_t c = 0; c < total; ++c) {
        const DCB* o = candidate(c);
        ++start[cellOf(o->pos.y, g_grid.minY) * kGridSide + cellOf(o->pos.x, g_grid.minX) + 1];
    }
    for (int32_t i = 0; i < kGridSide * kGridSide; ++i) start[i + 1] += start[i];
    int32_t next[kGridSide * kGridSide];
    std::copy(start, start + kGridSide * kGridSide, next);
    for (int32_t c = 0; c < total; ++c) {
        const DCB* o = candidate(c);
        g_grid.codes[next[cellOf(o->pos.y, g_grid.minY) * kGridSide + cellOf(o->pos.x, g_grid.minX)]++] = c;
    }
}

// d's list from the grid: the cells its widest reach touches, the matches
// in walking order.
void listFromGrid(DCB* d, int64_t reach) {
    const int64_t widest = g_grid.widest + reach + kNearItemExtra;
    const int32_t x0 = cellOf(d->pos.x - widest, g_grid.minX), x1 = cellOf(d->pos.x + widest, g_grid.minX);
    const int32_t y0 = cellOf(d->pos.y - widest, g_grid.minY), y1 = cellOf(d->pos.y + widest, g_grid.minY);
    int32_t found = 0;
    for (int32_t y = y0; y <= y1; ++y) {
        for (int32_t x = x0; x <= x1; ++x) {
            const int32_t cell = y * kGridSide + x;
            for (int32_t i = g_grid.cellStart[cell]; i < g_grid.cellStart[cell + 1]; ++i) {
                const int32_t code = g_grid.codes[i];
                DCB* o = candidate(code);
                const int64_t r = int64_t{o->radius} + reach + (code < g_decorations ? 0 : kNearItemExtra);
                if (isCandidate(o, d) && isNear(d, o, r)) g_matches[found++] = code;
            }
        }
    }
    std::sort(g_matches, g_matches + found);
    for (int32_t i = 0; i < found; ++i) {
        if (objnear_PoolFill >= kNearPoolSize) return;
        objnear_Pool[objnear_PoolFill++] = candidate(g_matches[i]);
        ++d->contactCount;
    }
}

void startList(DCB* d) {
    d->contacts = objnear_Pool + objnear_PoolFill;
    d->contactCount = 0;
}

void rebuildOne(DCB* d) {
    startList(d);
    const int64_t reach = reachOf(d);
    if (reach != 0) listFromGrid(d, reach);
}

}  // namespace

void obj_BuildNearList(DCB* d) {
    startList(d);
    const int64_t reach = reachOf(d);
    if (reach == 0) return;
    if (listFrom(d, dcb_Decorations, dcb_DecorationCount, reach))
        listFrom(d, dcb_Items, dcb_ItemCount, reach + kNearItemExtra);
}

void objnear_RebuildAll() {
    objnear_PoolFill = 0;
    fillGrid();
    const int32_t people = dcb_People != nullptr ? std::min(dcb_PeopleCount, kDcbPeople) : 0;
    for (int32_t i = 0; i < people; ++i) rebuildOne(&dcb_People[i]);
    for (int32_t i = 0; i < g_items; ++i) {
        DCB* d = &dcb_Items[i];
        if (d->defIndex != 0 && !(d->flags & DCB_CARRIED)) rebuildOne(d);
    }
}

void obj_RelinkAll() {
    objpass_Counter = 0;
    objnear_RebuildAll();
}
