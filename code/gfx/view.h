// The view a frame is drawn from, as the world renderer sets it up each
// frame and the glows test what lies in front of it.
#pragma once

#include <cstdint>

#include "runtime/math_fixed.h"

// The eye, the forward vector (2.22), its plane offset and the near limit
// that a point's depth along it must pass.
struct RenderView {
    FixVec eye;
    int32_t forward[3];
    int32_t planeOffset;
    int32_t nearLimit;
};
