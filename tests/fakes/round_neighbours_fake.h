// What the rounds' tests watch of the neighbours that rounds call and that
// are not built yet: each call counted with its last arguments.
#pragma once

#include <cstdint>

struct DCB;

struct RoundNeighboursFake {
    int32_t satchelCalls;
    DCB* satchelShooter;
};
extern RoundNeighboursFake round_NeighboursFake;
void round_ResetNeighboursFake();
