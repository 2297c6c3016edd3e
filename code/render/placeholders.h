// How the world-rendering placeholders answer, for the runtime's tests.
// Goes away with the placeholders.
#pragma once

#include <cstdint>

struct RenderPlaceholderSetup {
    int32_t opticsActive = 0;  // nobody looks through optics
};
extern RenderPlaceholderSetup render_Placeholder;
// The setup and every rendering word back to their values at program start.
void render_ResetPlaceholder();
