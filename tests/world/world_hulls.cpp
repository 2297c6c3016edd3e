/*
 * Builds a collision model in memory from lists of hulls, so that a test can hand hull code a
 * model record without a model file. hull_Box turns a centre and half sizes into one hull, and the
 * HullModel constructor flattens groups of hulls into three byte arrays and points its collision
 * record at them. A group finds its hulls, and a hull its planes, by first index and count, so the
 * arrays are filled in one nested walk with running indices.
 */
#include "world_hulls.h"

#include "world/obj_hull.h"

TestHull hull_Box(uint32_t kind, int32_t cx, int32_t cy, int32_t cz, int32_t hx, int32_t hy, int32_t hz,
                  uint32_t flags) {
    TestHull h{kind, flags, {cx - hx, cx + hx, cy - hy, cy + hy, cz - hz, cz + hz}, {}};
    const int32_t one = kFixOne;
    // Outward normals, with n·p + d zero on the face and negative inside. With cx at 10 units and
    // hx at 2, the +x plane stores -12 and the -x plane stores 8.
    h.planes = {{one, 0, 0, -(cx + hx)}, {-one, 0, 0, cx - hx}, {0, one, 0, -(cy + hy)},
                {0, -one, 0, cy - hy},   {0, 0, one, -(cz + hz)}, {0, 0, -one, cz - hz}};
    return h;
}

HullModel::HullModel(HullGroups groups, int32_t bottom) {
    uint32_t hullCount = 0, planeCount = 0;
    for (const auto& g : groups)
        for (const auto& h : g) {
            ++hullCount;
            planeCount += static_cast<uint32_t>(h.planes.size());
        }
    // The extra byte gives data() real storage even with no groups, hulls or planes. The sizes are
    // final here, because collision_ keeps the raw pointers taken below.
    groups_.assign(groups.size() * kModelCollisionItemSize[kCollParts] + 1, 0);
    hulls_.assign(hullCount * kModelCollisionItemSize[kCollVolumes] + 1, 0);
    planes_.assign(planeCount * kModelCollisionItemSize[kCollF] + 1, 0);
    uint32_t hull = 0, plane = 0;
    for (size_t g = 0; g < groups.size(); ++g) {
        uint8_t* gr = groups_.data() + g * kModelCollisionItemSize[kCollParts];
        gpm_WriteU32(gr + kGroupHullCount, static_cast<uint32_t>(groups[g].size()));
        gpm_WriteU32(gr + kGroupFirstHull, hull);
        for (const TestHull& h : groups[g]) {
            uint8_t* v = hulls_.data() + hull * kModelCollisionItemSize[kCollVolumes];
            gpm_WriteU32(v + kHullKindAt, h.kind);
            gpm_WriteU32(v + kHullFlagsAt, h.flags);
            for (int32_t i = 0; i < 6; ++i) gpm_WriteI32(v + kHullBoxAt + 4 * i, h.box[i]);
            gpm_WriteU32(v + kHullPlaneCount, static_cast<uint32_t>(h.planes.size()));
            gpm_WriteU32(v + kHullFirstPlane, plane);
            for (const auto& p : h.planes) {
                uint8_t* q = planes_.data() + plane * kModelCollisionItemSize[kCollF];
                for (int32_t i = 0; i < 4; ++i) gpm_WriteI32(q + 4 * i, p[i]);
                ++plane;
            }
            ++hull;
        }
    }
    gpm_WriteI32(collision_.header + kCollBottom, bottom);
    collision_.arrays[kCollParts] = groups_.data();
    collision_.arrays[kCollVolumes] = hulls_.data();
    collision_.arrays[kCollF] = planes_.data();
    collision_.counts[kCollParts] = static_cast<uint32_t>(groups.size());
    collision_.counts[kCollVolumes] = hullCount;
    collision_.counts[kCollF] = planeCount;
    record_.header.blocks.collision = &collision_;
}
