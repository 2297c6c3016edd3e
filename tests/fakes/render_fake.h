// How the world renderer's fake answers, for the program's tests.
#pragma once

#include <cstdint>

struct RenderFakeSetup {
    int32_t opticsActive = 0;  // nobody looks through optics
    uint16_t shadowCaster = 1;  // the next caster's handle, counting up; 0: the table is full
    float destroyProgress = 0.0f;  // every object's destruction sequence
    int32_t shadowTextureFound = 1;  // shadow_LoadTexture finds every name but ""
};
extern RenderFakeSetup render_Fake;
// The setup and every rendering word back to their values at program start.
void render_ResetFake();
