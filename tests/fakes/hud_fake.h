// How the HUD fake answers, for the program's tests.
#pragma once

#include <cstdint>

#include "hud/hud.h"

// The edge table the overlay answers from; nothing has set it.
struct HudFakeSetup {
    int32_t areaEdges[kOverlayAreaEdges] = {};
    int32_t icon = 0;  // the slot every loaded icon gets
};
extern HudFakeSetup hud_Fake;
// The setup and every HUD word back to their values at program start.
void hud_ResetFake();
