// The last end function the particle effects' fake was given, for the
// tests to end the system by.
#pragma once

#include <cstdint>

#include "particles/particles.h"

struct ParticlesFakeEnd {
    ParticleSystem* system;
    ParticleEndFn fn;
    uintptr_t user;
};
extern ParticlesFakeEnd particles_FakeEnd;
