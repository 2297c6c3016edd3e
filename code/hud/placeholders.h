// How the HUD placeholders answer, for the runtime's tests. Goes away with
// the placeholders.
#pragma once

#include <cstdint>

#include "hud/hud.h"

// The edge table the overlay answers from; nothing has set it.
struct HudPlaceholderSetup {
    int32_t areaEdges[kOverlayAreaEdges] = {};
};
extern HudPlaceholderSetup hud_Placeholder;
// The setup and every HUD word back to their values at program start.
void hud_ResetPlaceholder();
