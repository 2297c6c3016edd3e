// Triangles cut against the clip rectangle: the fast path on the border,
// nothing left of a triangle outside, the polygon of a triangle around the
// rectangle with its texture coordinates as perspective shows them, the
// new vertex of a shared edge made once per batch, and an array too full
// for the new vertices left as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "gfx/glib2/ghw.h"
#include "gfx/glib2/ghw_local.h"

namespace {

constexpr GhwRectF kRect{0, 0, 100, 100};
constexpr uint16_t kUntouched = 0xBEEF;

class GhwClip : public ::testing::Test {
protected:
    void SetUp() override { Ghw::SetClipRect(&kRect); }
    void TearDown() override { draw2d_ResetProcess(); }
};

TLVertex At(float x, float y, uint32_t diffuse = 0xFFFFFFFF) {
    return TLVertex{x, y, 0.5f, 1.0f, diffuse, 0xFF000000, x / 200.0f, y / 100.0f, 0, 0};
}

// An array of capacity vertices, the first ones given, the rest a pattern
// that shows any write.
std::vector<TLVertex> Array(std::initializer_list<TLVertex> used, uint32_t capacity) {
    std::vector<TLVertex> v(capacity);
    std::memset(v.data(), 0xA5, capacity * sizeof(TLVertex));
    std::copy(used.begin(), used.end(), v.begin());
    return v;
}

std::vector<uint16_t> Indices(const uint16_t* out, uint32_t n) { return std::vector<uint16_t>(out, out + n); }
using List = std::vector<uint16_t>;

struct FastCase {
    const char* what;
    TLVertex a, b, c;
    uint32_t expected;  // 3 on the fast path
};

TEST_F(GhwClip, ATriangleOnTheBorderIsKeptWholeAndOneOutsideGivesNothing) {
    const FastCase cases[] = {
        {"touching the right edge", At(100, 10), At(50, 50), At(60, 90), 3},
        {"touching the left edge", At(0, 10), At(50, 50), At(60, 90), 3},
        {"touching the top edge", At(10, 0), At(50, 50), At(60, 90), 3},
        {"touching the bottom edge", At(10, 100), At(50, 50), At(60, 90), 3},
        {"on three corners", At(0, 0), At(100, 0), At(100, 100), 3},
        {"wholly left", At(-30, 10), At(-1, 50), At(-20, 90), 0},
        {"wholly right", At(130, 10), At(101, 50), At(120, 90), 0},
        {"wholly above", At(10, -30), At(50, -1), At(90, -20), 0},
        {"wholly below", At(10, 130), At(50, 101), At(90, 120), 0},
    };
    for (const FastCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TLVertex> v = Array({c.a, c.b, c.c}, 8);
        const std::vector<TLVertex> before = v;
        uint32_t count = 3;
        const uint16_t triangle[3] = {2, 0, 1};
        uint16_t out[7] = {kUntouched, kUntouched, kUntouched, kUntouched,
                           kUntouched, kUntouched, kUntouched};
        EXPECT_EQ(Ghw::ClipTriangle(v.data(), 8, &count, triangle, out, 0), c.expected);
        EXPECT_EQ(count, 3u);
        EXPECT_EQ(std::memcmp(v.data(), before.data(), 8 * sizeof(TLVertex)), 0);
        if (c.expected == 3) {
            EXPECT_EQ(Indices(out, 3), (List{2, 0, 1}));
        }
        EXPECT_EQ(out[c.expected], kUntouched);
    }
}

TEST_F(GhwClip, AVertexJustPastTheBorderIsCutOff) {
    std::vector<TLVertex> v = Array({At(100.001f, 10), At(50, 50), At(60, 90)}, 8);
    uint32_t count = 3;
    const uint16_t triangle[3] = {0, 1, 2};
    uint16_t out[7];
    EXPECT_EQ(Ghw::ClipTriangle(v.data(), 8, &count, triangle, out, 3), 4u);
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(v[3].x, 100.0f);
    EXPECT_EQ(v[4].x, 100.0f);
}

// The value at (x, y) of the triangle's vertices p, seen in perspective:
// value x rhw and rhw are linear on the screen.
struct Plane {
    TLVertex p[3];
    double Weights(double x, double y, int i) const {
        const double d = (p[1].y - p[2].y) * (p[0].x - p[2].x) + (p[2].x - p[1].x) * (p[0].y - p[2].y);
        const double w0 = ((p[1].y - p[2].y) * (x - p[2].x) + (p[2].x - p[1].x) * (y - p[2].y)) / d;
        const double w1 = ((p[2].y - p[0].y) * (x - p[2].x) + (p[0].x - p[2].x) * (y - p[2].y)) / d;
        return i == 0 ? w0 : i == 1 ? w1 : 1 - w0 - w1;
    }
    double Linear(double x, double y, float TLVertex::*f) const {
        double s = 0;
        for (int i = 0; i < 3; ++i) s += Weights(x, y, i) * (p[i].*f);
        return s;
    }
    double Perspective(double x, double y, float TLVertex::*f) const {
        double s = 0;
        for (int i = 0; i < 3; ++i) s += Weights(x, y, i) * (p[i].*f) * p[i].rhw;
        return s / Linear(x, y, &TLVertex::rhw);
    }
};

TEST_F(GhwClip, ATriangleAroundTheRectangleGivesItsCornersWithPerspectiveCoordinates) {
    const GhwRectF rect{10, 20, 110, 90};
    Ghw::SetClipRect(&rect);
    const Plane plane{{{-100, -100, 0.1f, 1.0f, 0xFF0000FF, 0, 0, 0, 2, 0.5f},
                       {400, -100, 0.5f, 0.5f, 0xFF00FF00, 0, 1, 0, 0, 3},
                       {-100, 400, 0.9f, 0.25f, 0xFFFF0000, 0, 0, 1, 4, 1}}};
    std::vector<TLVertex> v = Array({plane.p[0], plane.p[1], plane.p[2]}, 16);
    uint32_t count = 3;
    const uint16_t triangle[3] = {0, 1, 2};
    uint16_t out[7];
    ASSERT_EQ(Ghw::ClipTriangle(v.data(), 16, &count, triangle, out, 3), 4u);
    EXPECT_EQ(count, 7u);
    const float corners[4][2] = {{10, 20}, {110, 20}, {110, 90}, {10, 90}};
    for (const auto& corner : corners) {
        const double x = corner[0], y = corner[1];
        SCOPED_TRACE(testing::Message() << "corner " << x << ", " << y);
        int seen = 0;
        for (uint32_t k = 0; k < 4; ++k) {
            ASSERT_GE(out[k], 3);
            ASSERT_LT(out[k], count);
            const TLVertex& n = v[out[k]];
            if (std::fabs(n.x - corner[0]) > 1e-4f || std::fabs(n.y - corner[1]) > 1e-4f) continue;
            ++seen;
            EXPECT_NEAR(n.rhw, plane.Linear(x, y, &TLVertex::rhw), 1e-5);
            EXPECT_NEAR(n.z, plane.Linear(x, y, &TLVertex::z), 1e-5);
            EXPECT_NEAR(n.tu0, plane.Perspective(x, y, &TLVertex::tu0), 1e-5);
            EXPECT_NEAR(n.tv0, plane.Perspective(x, y, &TLVertex::tv0), 1e-5);
            EXPECT_NEAR(n.tu1, plane.Perspective(x, y, &TLVertex::tu1), 1e-5);
            EXPECT_NEAR(n.tv1, plane.Perspective(x, y, &TLVertex::tv1), 1e-5);
        }
        EXPECT_EQ(seen, 1);
    }
}

// A quad A B C D across the right edge drawn as A B C and A C D: the edge
// A C crosses at (100, 50).
struct ShareCase {
    const char* what;
    uint32_t firstShared;  // of the second triangle
    uint32_t countAfter;
    bool shared;
};

TEST_F(GhwClip, TheNewVertexOfASharedEdgeIsMadeOnceInABatch) {
    const ShareCase cases[] = {
        {"both from the batch's start", 4, 7, true},
        {"the second from after the first's vertices", 6, 8, false},
    };
    for (const ShareCase& c : cases) {
        SCOPED_TRACE(c.what);
        const TLVertex a = At(50, 20, 0xFF0000AA), b = At(150, 20, 0xFF0000BB), cc = At(150, 80, 0xFF0000CC),
                       d = At(50, 80, 0xFF0000DD);
        std::vector<TLVertex> v = Array({a, b, cc, d}, 16);
        uint32_t count = 4;
        const uint16_t abc[3] = {0, 1, 2}, acd[3] = {0, 2, 3};
        uint16_t first[7], second[7];
        ASSERT_EQ(Ghw::ClipTriangle(v.data(), 16, &count, abc, first, 4), 3u);
        ASSERT_EQ(count, 6u);
        // C to A enters the rectangle, A to B leaves it; each new vertex takes the colour of the
        // edge's start.
        EXPECT_EQ(Indices(first, 3), (List{4, 0, 5}));
        EXPECT_EQ(v[4].x, 100.0f);
        EXPECT_EQ(v[4].y, 50.0f);
        EXPECT_EQ(v[4].tu0, 0.5f);
        EXPECT_EQ(v[4].diffuse, 0xFF0000CCu);
        EXPECT_EQ(v[5].y, 20.0f);
        EXPECT_EQ(v[5].diffuse, 0xFF0000AAu);

        ASSERT_EQ(Ghw::ClipTriangle(v.data(), 16, &count, acd, second, c.firstShared), 4u);
        EXPECT_EQ(count, c.countAfter);
        EXPECT_EQ(second[0], 0);
        EXPECT_EQ(second[3], 3);
        EXPECT_EQ(v[second[1]].x, 100.0f);
        EXPECT_EQ(v[second[1]].y, 50.0f);
        EXPECT_EQ(second[1] == first[0], c.shared);
        EXPECT_EQ(v[second[2]].y, 80.0f);
    }
}

struct CapacityCase {
    const char* what;
    bool afterFirst;  // clip A C D after A B C, sharing one of its two new vertices
    uint32_t capacity;
    uint32_t expected;
};

TEST_F(GhwClip, AnArrayWithoutRoomForTheNewVerticesIsLeftAsItWas) {
    const CapacityCase cases[] = {
        {"no room", false, 4, 0},
        {"room for one of two", false, 5, 0},
        {"room for both", false, 6, 3},
        {"one shared, no room for the other", true, 6, 0},
        {"one shared, room for the other", true, 7, 4},
    };
    for (const CapacityCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TLVertex> v = Array({At(50, 20), At(150, 20), At(150, 80), At(50, 80)}, c.capacity);
        uint32_t count = 4;
        const uint16_t abc[3] = {0, 1, 2}, acd[3] = {0, 2, 3};
        uint16_t out[7];
        if (c.afterFirst) {
            ASSERT_EQ(Ghw::ClipTriangle(v.data(), c.capacity, &count, abc, out, 4), 3u);
        }
        const uint32_t countBefore = count;
        const std::vector<TLVertex> before = v;
        std::fill(std::begin(out), std::end(out), kUntouched);
        const uint32_t n = Ghw::ClipTriangle(v.data(), c.capacity, &count, c.afterFirst ? acd : abc, out, 4);
        EXPECT_EQ(n, c.expected);
        if (n != 0) continue;
        EXPECT_EQ(count, countBefore);
        EXPECT_EQ(std::memcmp(v.data(), before.data(), c.capacity * sizeof(TLVertex)), 0);
        EXPECT_EQ(out[0], kUntouched);
    }
}

TEST_F(GhwClip, EqualNewVerticesOfOneTriangleTakeOneSlot) {
    // A and B are one point: the edges C A and B C cross the left edge at the same vertex.
    std::vector<TLVertex> v = Array({At(-50, 50), At(-50, 50), At(50, 50)}, 4);
    uint32_t count = 3;
    const uint16_t triangle[3] = {0, 1, 2};
    uint16_t out[7];
    ASSERT_EQ(Ghw::ClipTriangle(v.data(), 4, &count, triangle, out, 3), 3u);
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(Indices(out, 3), (List{3, 3, 2}));
    EXPECT_EQ(v[3].x, 0.0f);
    EXPECT_EQ(v[3].y, 50.0f);
}

TEST_F(GhwClip, ATriangleOutsideTheArrayGivesNothing) {
    std::vector<TLVertex> v = Array({At(50, 20), At(150, 20), At(150, 80)}, 8);
    uint16_t out[7];
    uint32_t count = 3;
    const uint16_t pastCount[3] = {0, 1, 3};
    EXPECT_EQ(Ghw::ClipTriangle(v.data(), 8, &count, pastCount, out, 0), 0u);
    const uint16_t inside[3] = {0, 1, 2};
    count = 9;  // more in use than the array holds
    EXPECT_EQ(Ghw::ClipTriangle(v.data(), 8, &count, inside, out, 0), 0u);
    EXPECT_EQ(count, 9u);
    count = 3;
    EXPECT_EQ(Ghw::ClipTriangle(nullptr, 8, &count, inside, out, 0), 0u);
    EXPECT_EQ(Ghw::ClipTriangle(v.data(), 8, nullptr, inside, out, 0), 0u);
    EXPECT_EQ(Ghw::ClipTriangle(v.data(), 8, &count, nullptr, out, 0), 0u);
    EXPECT_EQ(Ghw::ClipTriangle(v.data(), 8, &count, inside, nullptr, 0), 0u);
    EXPECT_EQ(count, 3u);
}

}  // namespace
