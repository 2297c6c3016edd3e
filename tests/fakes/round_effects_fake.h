// What the rounds' tests watch of the particle effects, which are not built
// yet: the impact effects spawned at a point (effect and position), the
// trails spawned for an object and the attached systems moved. The trail
// spawn answers the system a test sets (none by default, as the
// placeholder does); every other entry point does what its placeholder does.
#pragma once

#include <cstdint>

#include "runtime/math_fixed.h"
#include "world/world.h"

struct RoundEffectsFake {
    static constexpr int32_t kKept = 64;
    struct Spawn {
        int32_t effect;
        FixVec pos;
    };
    Spawn spawns[kKept];  // the first kKept spawns at a point
    int32_t spawnCount;
    int32_t trailSpawns;
    ParticleEmitterRec lastTrail;
    int32_t trailFlags;
    ParticleSystem* trailAnswer;
    int32_t attachedUpdates;
};
extern RoundEffectsFake round_EffectsFake;
void round_ResetEffectsFake();
// Every material's default impact row plays particle effect
// kRoundFakeEffectBase + material, so a spawn tells its material.
constexpr int32_t kRoundFakeEffectBase = 100;
void round_UseMaterialEffects();
