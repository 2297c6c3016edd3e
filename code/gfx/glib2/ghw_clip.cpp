// Screen-space triangles cut against the clip rectangle on the processor,
// before they go to the card: four passes (left, right, top, bottom), each
// keeping the inside of one edge, leave a convex polygon handed back as
// indices to draw as a fan. Its new vertices are appended to the caller's
// array, or shared with an equal one made earlier in the same batch so
// that neighbouring triangles meet on the same vertex.
#include <bit>
#include <cstring>

#include "gfx/glib2/ghw.h"

namespace {

// Each pass adds at most two vertices and one index: 3 + 4 * 2 of the
// scratch and 3 + 4 indices. The room beyond is never needed by a
// triangle; a list that would reach it is refused all the same.
constexpr uint32_t kScratchVertices = 32;
constexpr uint32_t kListEntries = 8;
constexpr uint32_t kMaxIndices = 7;
// Indices are 16-bit: no vertex is appended at 65536 or beyond.
constexpr uint32_t kIndexLimit = 65536;

// Process lifetime: the rectangle, kept until set again.
struct ClipModule {
    GhwRectF rect;
};
ClipModule s_clip;

struct ClipScratch {
    TLVertex vertex[kScratchVertices];
    uint32_t count;
};

struct ClipList {
    uint8_t at[kListEntries];
    uint32_t count;
};

// One edge: the coordinate it cuts (x or y), where, and which side is kept.
struct ClipEdge {
    bool onY;
    float c;
    bool keepAbove;  // keep coordinate >= c, else <= c
};

float clip_Coord(const ClipEdge& e, const TLVertex& v) { return e.onY ? v.y : v.x; }

bool clip_Inside(const ClipEdge& e, const TLVertex& v) {
    const float a = clip_Coord(e, v);
    return e.keepAbove ? a >= e.c : a <= e.c;
}

float clip_Lerp(float p, float q, float t) { return (1.0f - t) * p + t * q; }

// p interpolated toward q by t, its texture coordinates as the picture
// would show them under perspective (through rhw); the colours are p's.
float clip_Perspective(float pValue, float pRhw, float qValue, float qRhw, float t, float rhw) {
    if (rhw == 0.0f) return clip_Lerp(pValue, qValue, t);
    return (qValue * qRhw * t + pValue * pRhw * (1.0f - t)) / rhw;
}

TLVertex clip_Intersect(const ClipEdge& e, const TLVertex& p, const TLVertex& q) {
    const float t = (e.c - clip_Coord(e, p)) / (clip_Coord(e, q) - clip_Coord(e, p));
    TLVertex v = p;
    if (e.onY) {
        v.x = clip_Lerp(p.x, q.x, t);
        v.y = e.c;
    } else {
        v.x = e.c;
        v.y = clip_Lerp(p.y, q.y, t);
    }
    v.z = clip_Lerp(p.z, q.z, t);
    v.rhw = t * q.rhw + (1.0f - t) * p.rhw;
    v.tu0 = clip_Perspective(p.tu0, p.rhw, q.tu0, q.rhw, t, v.rhw);
    v.tv0 = clip_Perspective(p.tv0, p.rhw, q.tv0, q.rhw, t, v.rhw);
    v.tu1 = clip_Perspective(p.tu1, p.rhw, q.tu1, q.rhw, t, v.rhw);
    v.tv1 = clip_Perspective(p.tv1, p.rhw, q.tv1, q.rhw, t, v.rhw);
    return v;
}

// One Sutherland-Hodgman pass from in to out; false when the lists or the
// scratch would overflow.
bool clip_Pass(const ClipEdge& e, ClipScratch& s, const ClipList& in, ClipList& out) {
    out.count = 0;
    auto emit = [&](uint32_t index) {
        if (out.count == kListEntries) return false;
        out.at[out.count++] = static_cast<uint8_t>(index);
        return true;
    };
    auto emitNew = [&](const TLVertex& p, const TLVertex& q) {
        if (s.count == kScratchVertices) return false;
        s.vertex[s.count] = clip_Intersect(e, p, q);
        return emit(s.count++);
    };
    uint32_t prev = in.at[in.count - 1];
    for (uint32_t k = 0; k < in.count; ++k) {
        const uint32_t cur = in.at[k];
        const bool prevIn = clip_Inside(e, s.vertex[prev]);
        const bool curIn = clip_Inside(e, s.vertex[cur]);
        if (prevIn != curIn && !emitNew(s.vertex[prev], s.vertex[cur])) return false;
        if (curIn && !emit(cur)) return false;
        prev = cur;
    }
    return true;
}

bool clip_SameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

// Equal where sharing looks: position, depth and the first texture
// coordinates, bit for bit.
bool clip_Shareable(const TLVertex& a, const TLVertex& b) {
    return clip_SameBits(a.x, b.x) && clip_SameBits(a.y, b.y) && clip_SameBits(a.tu0, b.tu0) &&
           clip_SameBits(a.tv0, b.tv0) && clip_SameBits(a.z, b.z);
}

}  // namespace

namespace Ghw {

void SetClipRect(const GhwRectF* rect) {
    if (rect != nullptr) s_clip.rect = *rect;
}

uint32_t ClipTriangle(TLVertex* vertices, uint32_t capacity, uint32_t* vertexCount, const uint16_t* triangle,
                      uint16_t* outIndices, uint32_t firstShared) {
    if (vertices == nullptr || vertexCount == nullptr || triangle == nullptr || outIndices == nullptr)
        return 0;
    const uint32_t used = *vertexCount;
    if (used > capacity) return 0;
    for (uint32_t k = 0; k < 3; ++k)
        if (triangle[k] >= used) return 0;
    const GhwRectF& r = s_clip.rect;
    bool allInside = true;
    for (uint32_t k = 0; k < 3; ++k) {
        const TLVertex& v = vertices[triangle[k]];
        allInside = allInside && r.left <= v.x && v.x <= r.right && r.top <= v.y && v.y <= r.bottom;
    }
    if (allInside) {
        std::memcpy(outIndices, triangle, 3 * sizeof(uint16_t));
        return 3;
    }

    ClipScratch s;
    for (uint32_t k = 0; k < 3; ++k) s.vertex[k] = vertices[triangle[k]];
    s.count = 3;
    ClipList lists[2] = {{{0, 1, 2}, 3}, {}};
    const ClipEdge edges[4] = {
        {false, r.left, true}, {false, r.right, false}, {true, r.top, true}, {true, r.bottom, false}};
    uint32_t current = 0;
    for (const ClipEdge& e : edges) {
        if (!clip_Pass(e, s, lists[current], lists[current ^ 1])) return 0;
        current ^= 1;
        if (lists[current].count == 0) return 0;
    }
    const ClipList& polygon = lists[current];
    if (polygon.count > kMaxIndices) return 0;

    // Every index is settled before anything is written, so that a batch
    // whose array is full keeps it as it was.
    uint16_t out[kMaxIndices];
    uint32_t appended[kMaxIndices];  // scratch slots of the vertices to append, in order
    uint32_t appendCount = 0;
    const uint32_t shareEnd = used < kIndexLimit ? used : kIndexLimit;
    for (uint32_t k = 0; k < polygon.count; ++k) {
        const uint32_t slot = polygon.at[k];
        if (slot < 3) {
            out[k] = triangle[slot];
            continue;
        }
        const TLVertex& v = s.vertex[slot];
        uint32_t found = UINT32_MAX;
        for (uint32_t i = firstShared; i < shareEnd && found == UINT32_MAX; ++i)
            if (clip_Shareable(vertices[i], v)) found = i;
        for (uint32_t a = 0; a < appendCount && found == UINT32_MAX; ++a)
            if (firstShared <= used + a && clip_Shareable(s.vertex[appended[a]], v)) found = used + a;
        if (found == UINT32_MAX) {
            found = used + appendCount;
            appended[appendCount++] = slot;
        }
        out[k] = static_cast<uint16_t>(found);
    }
    const uint32_t limit = capacity < kIndexLimit ? capacity : kIndexLimit;
    if (appendCount > 0 && static_cast<uint64_t>(used) + appendCount > limit) return 0;

    for (uint32_t a = 0; a < appendCount; ++a) vertices[used + a] = s.vertex[appended[a]];
    *vertexCount = used + appendCount;
    std::memcpy(outIndices, out, polygon.count * sizeof(uint16_t));
    return polygon.count;
}

}  // namespace Ghw
