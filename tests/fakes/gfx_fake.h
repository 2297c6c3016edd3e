// How the graphics fakes answer, for the program's tests.
#pragma once

#include <cstdint>

struct GfxGameFakeSetup {
    int32_t segmentedDraw = 1;  // the model draws' switches
    int32_t skinnedDraw = 1;
};
extern GfxGameFakeSetup gfx_GameFake;
// The setup and the font records back to their values at program start.
void gfx_ResetFake();
