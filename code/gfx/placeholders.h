// How the graphics placeholders answer, for the start-up tests. Goes away
// with the placeholders.
#pragma once

#include <cstdint>

// As one working device: initialised, one device with a name, identifier
// and capability summary, and a device that can be created.
struct GfxPlaceholderSetup {
    int32_t initResult = 0;
    int32_t deviceCount = 1;
    int32_t createResult = 0;
    uint32_t frames = 0;  // scenes presented
};
extern GfxPlaceholderSetup gfx_Placeholder;
