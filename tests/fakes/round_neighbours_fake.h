// What the rounds' tests watch of the neighbours that rounds call and that
// are not built yet, and the hull tests' answers: each call counted with its
// last arguments.
#pragma once

#include <cstdint>

#include "combat/hull.h"

struct DCB;

struct RoundNeighboursFake {
    int32_t satchelCalls;
    DCB* satchelShooter;
    int32_t hitFlashes;
    int32_t historyMarks;  // all four kinds
    int32_t scored, counted;
    int32_t hitIndicators;
    int32_t paneBreaks;
    int32_t paneBreakPart;
    // The hull tests: an object hit (objects non-null: only over that
    // array) and a person hit, each at most once per step as a test sets.
    DCB* objectArray;
    RoundQuery objectHit;  // hit fields only
    bool objectHitSet;
    RoundQuery personHit;
    bool personHitSet;
    int32_t objectTraces, personTraces;
};
extern RoundNeighboursFake round_NeighboursFake;
void round_ResetNeighboursFake();
