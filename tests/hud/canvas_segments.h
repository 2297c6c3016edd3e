// The lines the graphics layer drew, read back as segments: an executor
// behind the recorder takes each line list or strip's vertices as the draw
// sees them, with the states that tell the canvas's materials apart.
#pragma once

#include <array>
#include <cstring>
#include <vector>

#include "ghw_fixture.h"
#include "platform/gfx8/core/core.h"
#include "platform/gfx8/null/null_executor.h"
#include "runtime/math_fixed.h"

namespace canvastest {

struct Segment {
    int32_t x0, y0, x1, y1;
    uint32_t colour;
    uint32_t primitive;  // 2 line list, 3 line strip
    uint32_t blend, depthFunc, depthWrite;
    bool operator==(const Segment&) const = default;
};

inline std::ostream& operator<<(std::ostream& o, const Segment& s) {
    return o << "(" << s.x0 << ", " << s.y0 << ")-(" << s.x1 << ", " << s.y1 << ") colour " << std::hex
             << s.colour << std::dec << " prim " << s.primitive << " blend " << s.blend << " z " << s.depthFunc
             << "/" << s.depthWrite;
}

class SegmentExecutor final : public gfx8::NullExecutor {
public:
    void Draw(gfx8::Device* d, const gfx8::DeviceState& s, const gfx8::DrawCall& draw) override {
        const bool lines = draw.primitiveType == 2 || draw.primitiveType == 3;
        const uint8_t* base = nullptr;
        uint32_t stride = draw.stride;
        if (draw.kind == gfx8::DrawKind::ArraysUP) {
            base = static_cast<const uint8_t*>(draw.vertices);
        } else if (draw.kind == gfx8::DrawKind::Arrays && s.stream != nullptr) {
            stride = s.streamStride;
            base = gfx8::CoreAccess::Bits(s.stream) + draw.startVertex * stride;
        }
        if (lines && base != nullptr && stride >= sizeof(TLVertex)) {
            for (uint32_t p = 0; p < draw.primitiveCount; ++p) {
                const uint32_t a = draw.primitiveType == 2 ? 2 * p : p;
                TLVertex v0, v1;
                std::memcpy(&v0, base + a * stride, sizeof v0);
                std::memcpy(&v1, base + (a + 1) * stride, sizeof v1);
                segments.push_back({static_cast<int32_t>(v0.x), static_cast<int32_t>(v0.y),
                                    static_cast<int32_t>(v1.x), static_cast<int32_t>(v1.y), v0.diffuse,
                                    draw.primitiveType, s.renderState[gfx8::RS_ALPHABLENDENABLE],
                                    s.renderState[gfx8::RS_ZFUNC], s.renderState[gfx8::RS_ZWRITEENABLE]});
            }
        }
        if (!lines && base != nullptr && stride >= sizeof(TLVertex)) {
            for (uint32_t i = 0; i < draw.vertexCount; ++i) {
                TLVertex v;
                std::memcpy(&v, base + i * stride, sizeof v);
                others.push_back(v);
            }
        }
        gfx8::NullExecutor::Draw(d, s, draw);
    }
    std::vector<Segment> segments;
    std::vector<TLVertex> others;  // the vertices of every other draw, in order
};

using EndList = std::vector<std::array<int32_t, 4>>;

// A 1024 by 768 device inside a scene, the segments read at its draws, the
// sine table filled.
class SegmentTest : public ghwtest::GhwTest {
protected:
    void SetUp() override {
        GhwTest::SetUp();
        Open(1024, 768);
        ASSERT_EQ(Ghw::BeginScene(), kGhwOk);
        rec.SetInner(&exec);
        math_InitSineTable();
    }
    void TearDown() override {
        rec.SetInner(nullptr);
        math_ResetFixed();
        GhwTest::TearDown();
    }
    std::vector<Segment>& Drawn() { return exec.segments; }
    // The end points of what was drawn, in order.
    EndList Ends() const {
        EndList ends;
        for (const Segment& s : exec.segments) ends.push_back({s.x0, s.y0, s.x1, s.y1});
        return ends;
    }

    SegmentExecutor exec;
};

}  // namespace canvastest
