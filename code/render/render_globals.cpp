// The world renderer's words that the program reads.
#include "render/render.h"
#include "render/render_buffers.h"

// Mission lifetime: whether any optics view is open.
int32_t optics_AnyView = 0;
int32_t env_WaterLevel = 0;
uint32_t env_ClearColour = 0;

void render_Reset() {
    optics_AnyView = 0;
    env_WaterLevel = 0;
    env_ClearColour = 0;
    render_ResetSharedBuffers();
    wake_Reset();
}
