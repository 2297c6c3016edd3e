// 2D drawing: pre-transformed vertices through the layer's dynamic vertex
// and index buffers, lines and quads with the draw colour and depth, lines
// from the pen. Arrays too large for the buffers go to the device from the
// caller's memory instead.
#include <cstring>

#include "gfx/glib2/ghw_local.h"
#include "gfx/glib2/gmaterial.h"

namespace {

// A line with no 2D material of its own neither writes nor tests depth.
constexpr int32_t kLineMaterial = 1;
constexpr uint32_t kLineMaterialFlags = GMAT_NOZWRITE | GMAT_NOZTEST;

constexpr uint32_t kQuadSpecular = 0xFF000000;

// Process lifetime: what lines and quads put into their vertices, the pen
// and the material of lines.
struct Draw2DModule {
    uint32_t colour;
    float depth;
    GhwPoint pen;
    GMaterial* material;
};
Draw2DModule s_draw2d;

// Primitives drawn from n vertices (or indices); 0 or less draws nothing,
// as does any type without a row here.
int64_t draw2d_Primitives(uint32_t type, uint32_t n) {
    const int64_t count = n;
    switch (type) {
        case gfx8::PT_TRIANGLELIST:
            return count / 3;
        case gfx8::PT_TRIANGLESTRIP:
        case gfx8::PT_TRIANGLEFAN:
            return count - 2;
        case gfx8::PT_LINESTRIP:
            return count - 1;
        case gfx8::PT_LINELIST:
            return count / 2;
        default:
            return 0;
    }
}

// count vertices of the vertex buffer, or null when they cannot be had.
TLVertex* draw2d_Lock(uint32_t count, uint32_t* first) {
    void* p = nullptr;
    if (ghw_Module.vb.Lock(count, first, &p) != kGhwOk) return nullptr;
    return static_cast<TLVertex*>(p);
}

// Closes the vertices just written and makes the vertex buffer stream 0.
void draw2d_BindVertices(gfx8::Device* d) {
    ghw_Module.vb.Unlock();
    d->SetVertexShader(kTLVertexFvf);
    d->SetStreamSource(0, ghw_Module.vb.buffer, sizeof(TLVertex));
}

TLVertex draw2d_Vertex(float x, float y, float tu, float tv, uint32_t specular) {
    const Draw2DModule& s = s_draw2d;
    return TLVertex{x, y, s.depth, 1.0f, s.colour, specular, tu, tv, 0.0f, 0.0f};
}

}  // namespace

void draw2d_ResetProcess() {
    s_draw2d = Draw2DModule{};
    const GhwRectF none{};
    Ghw::SetClipRect(&none);
}

float draw2d_Depth() { return s_draw2d.depth; }

namespace Ghw {

void SetDrawColor(uint32_t colour) { s_draw2d.colour = colour; }

void SetDrawDepth(float depth) { s_draw2d.depth = depth; }

GMaterial* Set2DMaterial(GMaterial* material) {
    GMaterial* previous = s_draw2d.material;
    s_draw2d.material = material;
    return previous;
}

int32_t MoveTo(int32_t x, int32_t y) { return MoveToPoint(GhwPoint{x, y}); }

int32_t MoveToPoint(GhwPoint point) {
    s_draw2d.pen = point;
    return kGhwOk;
}

int32_t DrawLinePoints(GhwPoint from, GhwPoint to) {
    Draw2DModule& s = s_draw2d;
    gfx8::Device* d = ghw_Object.m_pDevice;
    uint32_t first = 0;
    TLVertex* v = d != nullptr ? draw2d_Lock(2, &first) : nullptr;
    if (v != nullptr) {
        v[0] = draw2d_Vertex(static_cast<float>(from.x), static_cast<float>(from.y), 0.0f, 0.0f, 0);
        v[1] = draw2d_Vertex(static_cast<float>(to.x), static_cast<float>(to.y), 1.0f, 0.0f, 0);
        if (s.material != nullptr) {
            GMaterial::Apply(s.material, 0);
        } else if (GMaterial* m = GetDefaultMaterial(kLineMaterial); m != nullptr) {
            GMaterial::Apply(m, kLineMaterialFlags);
        }
        draw2d_BindVertices(d);
        d->DrawPrimitive(gfx8::PT_LINELIST, first, 1);
    }
    s.pen = to;
    return kGhwOk;
}

int32_t DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    return DrawLinePoints(GhwPoint{x0, y0}, GhwPoint{x1, y1});
}

int32_t LineToPoint(GhwPoint point) { return DrawLinePoints(s_draw2d.pen, point); }

int32_t LineTo(int32_t x, int32_t y) { return LineToPoint(GhwPoint{x, y}); }

int32_t DrawPrimitive2D(uint32_t type, const TLVertex* vertices, uint32_t count) {
    const int64_t primitives = draw2d_Primitives(type, count);
    if (primitives <= 0) return kGhwOk;
    if (vertices == nullptr) return kGhwFailed;
    gfx8::Device* d = ghw_Object.m_pDevice;
    if (d == nullptr) return kGhwNotReady;
    uint32_t first = 0;
    if (TLVertex* v = draw2d_Lock(count, &first); v != nullptr) {
        std::memcpy(v, vertices, static_cast<size_t>(count) * sizeof(TLVertex));
        draw2d_BindVertices(d);
        d->DrawPrimitive(type, first, static_cast<uint32_t>(primitives));
        return kGhwOk;
    }
    d->SetVertexShader(kTLVertexFvf);
    return d->DrawPrimitiveUP(type, static_cast<uint32_t>(primitives), vertices, sizeof(TLVertex));
}

// Only triangles are drawn with indices; line types draw nothing.
int32_t DrawIndexedPrimitive2D(uint32_t type, const TLVertex* vertices, uint32_t count,
                               const uint16_t* indices, uint32_t indexCount) {
    const bool triangles =
        type == gfx8::PT_TRIANGLELIST || type == gfx8::PT_TRIANGLESTRIP || type == gfx8::PT_TRIANGLEFAN;
    const int64_t primitives = triangles ? draw2d_Primitives(type, indexCount) : 0;
    // A lock of no vertices would be a lock of the whole buffer.
    if (primitives <= 0 || count == 0) return kGhwOk;
    if (vertices == nullptr || indices == nullptr) return kGhwFailed;
    gfx8::Device* d = ghw_Object.m_pDevice;
    if (d == nullptr) return kGhwNotReady;
    GhwModule& m = ghw_Module;
    uint32_t firstVertex = 0, firstIndex = 0;
    uint16_t* i = nullptr;
    TLVertex* v = draw2d_Lock(count, &firstVertex);
    if (v != nullptr && m.ib.Lock(indexCount, &firstIndex, &i) == kGhwOk) {
        std::memcpy(v, vertices, static_cast<size_t>(count) * sizeof(TLVertex));
        std::memcpy(i, indices, static_cast<size_t>(indexCount) * sizeof(uint16_t));
        m.ib.Unlock();
        draw2d_BindVertices(d);
        d->SetIndices(m.ib.buffer, firstVertex);
        d->DrawIndexedPrimitive(type, 0, count, firstIndex, static_cast<uint32_t>(primitives));
        return kGhwOk;
    }
    // The vertices locked for nothing are given back to the ring.
    if (v != nullptr) m.vb.UnlockUsed(0);
    d->SetVertexShader(kTLVertexFvf);
    if (type == gfx8::PT_TRIANGLEFAN) return kGhwOk;
    return d->DrawIndexedPrimitiveUP(type, 0, count, static_cast<uint32_t>(primitives), indices,
                                     gfx8::FMT_INDEX16, vertices, sizeof(TLVertex));
}

int32_t DrawQuad(const GhwRectF* uv, const GhwRectF* rect) {
    if (uv == nullptr || rect == nullptr) return kGhwFailed;
    gfx8::Device* d = ghw_Object.m_pDevice;
    uint32_t first = 0;
    TLVertex* v = d != nullptr ? draw2d_Lock(4, &first) : nullptr;
    if (v == nullptr) return kGhwOk;
    // Built aside: the buffer is written, never read.
    TLVertex quad[4] = {draw2d_Vertex(rect->left, rect->top, uv->left, uv->top, kQuadSpecular),
                        draw2d_Vertex(rect->right, rect->top, uv->right, uv->top, kQuadSpecular),
                        draw2d_Vertex(rect->left, rect->bottom, uv->left, uv->bottom, kQuadSpecular),
                        draw2d_Vertex(rect->right, rect->bottom, uv->right, uv->bottom, kQuadSpecular)};
    for (TLVertex& q : quad) {
        q.tu1 = q.tu0;
        q.tv1 = q.tv0;
    }
    std::memcpy(v, quad, sizeof(quad));
    draw2d_BindVertices(d);
    d->DrawPrimitive(gfx8::PT_TRIANGLESTRIP, first, 2);
    return kGhwOk;
}

}  // namespace Ghw
