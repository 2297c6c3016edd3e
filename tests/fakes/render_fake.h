// How the world renderer's fake answers, for the program's tests.
#pragma once

#include <cstdint>

struct RenderFakeSetup {
    int32_t opticsActive = 0;  // nobody looks through optics
};
extern RenderFakeSetup render_Fake;
// The setup and every rendering word back to their values at program start.
void render_ResetFake();
