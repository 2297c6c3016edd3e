// How the world-rendering placeholders answer, for the runtime's tests.
// Goes away with the placeholders.
#pragma once

#include <cstdint>

struct RenderPlaceholderSetup {
    int32_t opticsActive = 0;  // nobody looks through optics
};
extern RenderPlaceholderSetup render_Placeholder;
