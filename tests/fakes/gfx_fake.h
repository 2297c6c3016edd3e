// How the graphics fakes answer, for the program's tests.
#pragma once

#include <cstdint>

struct GfxGameFakeSetup {
    int32_t segmentedDraw = 1;  // the model draws' switches
    int32_t skinnedDraw = 1;
    uint16_t face = 0x8001;            // what face_Create gives
    const char* const* attachPoints = nullptr;  // every model's attach-point names, in list order
    int32_t attachPointCount = 0;
};
extern GfxGameFakeSetup gfx_GameFake;
// The setup and the font records back to their values at program start.
void gfx_ResetFake();
