// Line of sight: what object management calls of it.
#pragma once

#include "runtime/math_fixed.h"

struct DCB;

// The nearest decoration or item hit by the segment, the excluded object
// skipped; none when nothing is hit.
DCB* los_NearestStructure(DCB* excluded, const FixVec* start, const FixVec* end);
