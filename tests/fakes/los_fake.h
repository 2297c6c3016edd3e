// The world's sight lines as the sound tests drive them: a line answers by
// its height offset, and the fake keeps how many were asked and the last
// observer and target. Stands alone (no call log), so a test of a real
// subsystem can link it beside the world's own code.
#pragma once

#include <cstdint>

struct DCB;

struct LosFakeSetup {
    int32_t levelClear = 1;   // offset 0
    int32_t raisedClear = 1;  // any other offset
    int32_t tests = 0;
    DCB* lastObserver = nullptr;
    DCB* lastTarget = nullptr;
    int32_t lastMode = -1;
};
extern LosFakeSetup los_Fake;
void los_ResetFake();
