// The picture of the device-layer benchmark drawn with plain GL calls, as
// a careful GL program would draw it: the yardstick of what the layer
// costs over GL itself. Small textured quads, one draw each, a texture
// change every 8 and a blend change every 4, then the frame copied into a
// front texture, as Present does with the identity gamma ramp.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace gfx8::gl {

struct ReferenceQuad {
    float x0, y0, x1, y1;  // screen pixels
    uint32_t color;        // 0xAARRGGBB
};

class GlReferenceQuads {
public:
    // On the current context: a width x height target and `textures`
    // textures of side x side texels (0xAARRGGBB, top row first) each.
    static std::unique_ptr<GlReferenceQuads> Create(uint32_t width, uint32_t height,
                                                    const std::vector<std::vector<uint32_t>>& textures,
                                                    uint32_t side);
    ~GlReferenceQuads();
    GlReferenceQuads(const GlReferenceQuads&) = delete;
    GlReferenceQuads& operator=(const GlReferenceQuads&) = delete;

    // Quad i uses texture (i / 8) % textures and, from i % 4 == 0 on, the
    // blend (i / 4) % 2 == 0 ? source alpha over : additive. Waits for GL.
    void DrawFrame(const ReferenceQuad* quads, uint32_t count, uint32_t clearColor);
    // The front texture, 0xAARRGGBB top row first.
    void ReadFront(std::vector<uint32_t>* argb);

private:
    GlReferenceQuads() = default;
    struct Objects;
    std::unique_ptr<Objects> gl_;
};

}  // namespace gfx8::gl
