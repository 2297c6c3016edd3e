// What the sight-line files share.
#pragma once

#include <cstdint>

#include "world/obj_segment.h"

// The terrain step of a sight line between viewer a and target b: 0 when
// the ground blocks the line lowered by r. With either object missing the
// ground is tested only when both points are above it; with both, unless
// both stand on supports.
int32_t los_TerrainClear(const DCB* a, const DCB* b, const FixVec* p1, const FixVec* p2, int32_t r);
// The sight line's query with its exclusions (a, b, a's vehicle or else
// what it carries, b's vehicle); nonzero when the segment is refused.
int32_t los_SightQuery(SegmentQuery* q, DCB* a, DCB* b, const FixVec* p1, const FixVec* p2, int32_t r);
