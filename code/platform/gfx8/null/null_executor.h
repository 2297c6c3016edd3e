// The executor that draws nothing. Clears fill the shadows of the render
// target and the depth surface, so that copies, locks and snapshots see
// what a device would have shown; draws and presents do nothing.
#pragma once

#include "platform/gfx8/core/executor.h"

namespace gfx8 {

class NullExecutor : public Executor {
public:
    const char* Name() const override { return "null"; }
    void Clear(Device* device, const DeviceState& state, uint32_t count, const ClearRect* rects,
               uint32_t flags, uint32_t color, float z, uint32_t stencil) override;
};

// Fills rects of a surface's shadow: a colour surface with the ARGB colour
// in its format, a depth surface with depth and stencil as flags ask.
void null_FillSurface(Surface* surface, uint32_t count, const ClearRect* rects, uint32_t flags,
                      uint32_t color, float z, uint32_t stencil);

}  // namespace gfx8
