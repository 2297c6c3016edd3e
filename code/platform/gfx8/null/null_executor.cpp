/*
 * Fills surface memory for clears on the CPU and holds the process-wide choice of executor. Clear
 * sends the colour part to the render target and the depth and stencil part to the depth surface,
 * both through null_FillSurface. The executor functions share g_exec, where no choice means the
 * built-in null executor.
 */
#include "platform/gfx8/null/null_executor.h"

#include <cstring>

#include "platform/gfx8/core/core.h"
#include "platform/gfx8/core/format.h"

namespace gfx8 {

void null_FillSurface(Surface* surface, uint32_t count, const ClearRect* rects, uint32_t flags,
                      uint32_t color, float z, uint32_t stencil) {
    const SurfaceDesc& d = CoreAccess::Desc(surface);
    const FormatInfo* fi = fmt_Info(d.Format);
    // Unknown formats, formats with a block other than 1 and surfaces without bits are left
    // untouched.
    if (!fi || fi->block != 1 || !CoreAccess::Bits(surface)) return;
    const bool depth = fi->kind == FormatKind::Depth;
    uint8_t pixel[4] = {};
    if (!depth) fmt_PackArgb(d.Format, color, pixel);
    const bool writeDepth = flags & CLEAR_ZBUFFER, writeStencil = flags & CLEAR_STENCIL;
    // A clear that sets every bit of a depth word packs one pixel and copies it; a partial one must
    // keep the untouched bits of each pixel.
    const bool whole = !depth || (fi->depthBits + fi->stencilBits == fi->bytes * 8u && writeDepth &&
                                  (writeStencil || fi->stencilBits == 0));
    if (depth && whole) fmt_WriteDepthStencil(d.Format, pixel, true, z, true, stencil);
    for (uint32_t i = 0; i < count; ++i) {
        const ClearRect& r = rects[i];
        // Skipping empty and inverted rects also keeps the width positive for the size_t cast
        // below. Nothing here clips, so rects must already lie inside the surface.
        if (r.y1 >= r.y2 || r.x1 >= r.x2) continue;
        for (int32_t y = r.y1; y < r.y2; ++y) {
            uint8_t* p = surface_Address(surface, r.x1, y);
            // Later rows copy the rect's first row, which the pixel loop has filled by then.
            if (whole && y > r.y1) {
                std::memcpy(p, surface_Address(surface, r.x1, r.y1), size_t(r.x2 - r.x1) * fi->bytes);
                continue;
            }
            for (int32_t x = r.x1; x < r.x2; ++x, p += fi->bytes) {
                if (!whole)
                    fmt_WriteDepthStencil(d.Format, p, writeDepth, z, writeStencil, stencil);
                else
                    for (uint32_t b = 0; b < fi->bytes; ++b) p[b] = pixel[b];
            }
        }
    }
}

void NullExecutor::Clear(Device* device, const DeviceState& state, uint32_t count, const ClearRect* rects,
                         uint32_t flags, uint32_t color, float z, uint32_t stencil) {
    (void)device;
    if (flags & CLEAR_TARGET) null_FillSurface(state.renderTarget, count, rects, flags, color, z, stencil);
    if (flags & (CLEAR_ZBUFFER | CLEAR_STENCIL))
        null_FillSurface(state.depthStencil, count, rects, flags, color, z, stencil);
}

namespace {

// Process lifetime: the executor of new devices.
struct {
    NullExecutor builtin;
    Executor* chosen = nullptr;
} g_exec;

}  // namespace

void gfx8_SetExecutor(Executor* executor) { g_exec.chosen = executor; }

// The result is never null: setting a null executor goes back to the built-in one.
Executor* gfx8_GetExecutor() { return g_exec.chosen ? g_exec.chosen : &g_exec.builtin; }

bool gfx8_ExecutorChosen() { return g_exec.chosen != nullptr; }

}  // namespace gfx8
