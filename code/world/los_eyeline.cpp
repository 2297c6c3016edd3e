// The eye line: the terrain and the viewer's own near objects between two
// points (positional sound occlusion, drawing).
#include "world/los.h"
#include "world/los_local.h"
#include "world/world.h"

int32_t los_TestEyeLine(DCB* a, DCB* b, const FixVec* p1, const FixVec* p2, int32_t r, int32_t allKinds) {
    if (a == nullptr) return 1;
    if (!los_TerrainClear(a, b, p1, p2, r)) return 0;
    SegmentQuery q;
    if (los_SightQuery(&q, a, b, p1, p2, r) != 0) return 1;
    if (a->contacts == nullptr) return 1;
    for (int32_t i = 0; i < a->contactCount; ++i) {
        DCB* c = a->contacts[i];
        if (c == nullptr || dcb_Resolve(c->support) == a || c->def == nullptr || c->defIndex == 0) continue;
        if (!allKinds && c->def->kind != ITEMDEF_KIND_BUILDING) continue;
        if (los_SegmentVsHulls(c, 1, &q, 0) == 0) return 0;
    }
    return 1;
}
