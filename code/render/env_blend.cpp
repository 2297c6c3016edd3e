// The environment's blend reset: the view distance takes its target at once,
// the default 1024 units, within the terrain's largest and at least 2 units.
// On its own, so that a fake can record it in a program that runs the real
// terrain.
#include "render/render.h"

void env_ResetBlend() {
    constexpr int32_t kDefaultViewDistance = 1024 << 16, kLeastViewDistance = 2 << 16;
    const int32_t largest = env_Colours.maxViewDistance;
    const int32_t d = largest > 0 && largest < kDefaultViewDistance ? largest : kDefaultViewDistance;
    env_ViewDistance = d < kLeastViewDistance ? kLeastViewDistance : d;
}
