// Texts as the device drew them: a null executor that keeps every draw's
// vertices, and each draw read back as a line of glyph quads (the layer's
// fonts draw six vertices a glyph, the top-left corner second and the
// bottom-right third, half a pixel up and left).
#pragma once

#include <cstring>
#include <ostream>
#include <vector>

#include "gfx/glib2/ghw.h"
#include "platform/gfx8/core/core.h"
#include "platform/gfx8/null/null_executor.h"

// One draw: its vertices and its depth test.
struct CapturedDraw {
    std::vector<TLVertex> v;
    uint32_t zFunc;
};

struct TextCapture final : gfx8::NullExecutor {
    const char* Name() const override { return "text draws"; }
    void Draw(gfx8::Device*, const gfx8::DeviceState& s, const gfx8::DrawCall& c) override {
        CapturedDraw d{std::vector<TLVertex>(c.vertexCount), s.renderState[gfx8::RS_ZFUNC]};
        const uint8_t* bits = gfx8::CoreAccess::Bits(s.stream) + size_t(c.startVertex) * s.streamStride;
        std::memcpy(d.v.data(), bits, d.v.size() * sizeof(TLVertex));
        draws.push_back(std::move(d));
    }
    std::vector<CapturedDraw> draws;
};

// A draw's glyphs: where the first starts, each one's width, the colour.
struct DrawnLine {
    float left, top;
    std::vector<float> widths;
    uint32_t colour;
    bool operator==(const DrawnLine&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const DrawnLine& l) {
    os << "{" << l.left << ", " << l.top << ", [";
    for (float w : l.widths) os << w << " ";
    return os << "], " << std::hex << l.colour << std::dec << "}";
}

inline std::vector<DrawnLine> capture_Lines(const TextCapture& capture) {
    std::vector<DrawnLine> lines;
    for (const CapturedDraw& d : capture.draws) {
        const std::vector<TLVertex>& v = d.v;
        if (v.size() < 6) continue;
        DrawnLine line{v[1].x + 0.5f, v[1].y + 0.5f, {}, v[0].diffuse};
        for (size_t i = 0; i + 6 <= v.size(); i += 6) line.widths.push_back(v[i + 2].x - v[i + 1].x);
        lines.push_back(line);
    }
    return lines;
}
