// Packing animated colours back into words.
#include "gfx/anim.h"

namespace {

// Truncated toward zero; what no 32-bit integer holds (NaN, huge) gives 0.
int32_t anim_Truncate(float v) {
    if (!(v > -2147483648.0f && v < 2147483648.0f)) return 0;
    return static_cast<int32_t>(v);
}

}  // namespace

uint32_t anim_PackColor(float red, float green, float blue) {
    const auto channel = [](float v) { return static_cast<uint32_t>(anim_Truncate(v * 255.0f)); };
    return channel(red) * 65536u + channel(green) * 256u + channel(blue);
}
