// Occluders: the measures the reader computes for a unit cube, and the
// planes an occluder casts seen from an eye, on the written cube and on
// occluders put together here (shared edges, a face seen edge-on, more
// silhouette edges than the list holds).
#include <cmath>

#include "model_fixture.h"

namespace {

using namespace modeltest;

using ModelOccluders = ModelTest;

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

float distance(const float* plane, const float* p) {
    return plane[0] * p[0] + plane[1] * p[1] + plane[2] * p[2] + plane[3];
}

TEST_F(ModelOccluders, TheCubeGetsItsCentreRadiusAndThinness) {
    ModelRecord* r = nullptr;
    ASSERT_EQ(Read("kind M\nvertices 1\noccluder\noccluder", &r), 0);
    for (int i = 0; i < 2; ++i) {
        const ModelOccluder& o = r->header.blocks.occluders[i];
        EXPECT_EQ(o.pointCount, 8);
        EXPECT_EQ(o.planeCount, 6);
        EXPECT_FLOAT_EQ(gpm_ReadFloat(o.bytes + kOccCentre), 0.5f);
        EXPECT_FLOAT_EQ(gpm_ReadFloat(o.bytes + kOccCentre + 8), 0.5f);
        EXPECT_FLOAT_EQ(gpm_ReadFloat(o.bytes + kOccRadius), std::sqrt(0.75f));
        EXPECT_FLOAT_EQ(gpm_ReadFloat(o.bytes + kOccThinness), std::sqrt(0.5f) / std::sqrt(0.75f));
    }
    EXPECT_EQ(r->header.blocks.occluders[1].points,
              r->header.blocks.occluders[0].faces + 6 * 12 + 0);  // the second record's run follows the first's
}

TEST_F(ModelOccluders, TheCubeSeenFromInFrontCastsItsFrontEdgesAndBackPlanes) {
    ModelRecord* r = nullptr;
    ASSERT_EQ(Read("kind M\nvertices 1\noccluder", &r), 0);
    // Moved by (10, 0, 0): the matrix's fourth row.
    float m[16];
    std::memcpy(m, kIdentity, sizeof m);
    m[12] = 10;
    const float eye[3] = {10.5f, 0.5f, -5.0f};
    float edges[4 * kModelOccluderListMax], backs[4 * kModelOccluderListMax];
    int32_t edgeCount = -1, backCount = -1;
    gpm_OccluderPlanes(&r->header.blocks.occluders[0], m, eye, edges, &edgeCount, backs, &backCount);
    EXPECT_EQ(edgeCount, 3);  // the -z face's three edges
    EXPECT_EQ(backCount, 5);
    for (int32_t i = 0; i < edgeCount; ++i) {
        const float* p = edges + 4 * i;
        EXPECT_NEAR(p[0] * p[0] + p[1] * p[1] + p[2] * p[2], 1.0f, 1e-5f);
        EXPECT_NEAR(distance(p, eye), 0.0f, 1e-4f);  // every edge plane holds the eye
    }
    // The +z face's plane (normal as stored, not normalised) through its
    // moved point: z = 1.
    bool sawFar = false;
    for (int32_t i = 0; i < backCount; ++i) {
        const float* p = backs + 4 * i;
        if (p[2] == 1.0f) {
            sawFar = true;
            EXPECT_FLOAT_EQ(p[3], -1.0f);
        }
        const float centre[3] = {10.5f, 0.5f, 0.5f};
        EXPECT_LT(distance(p, centre), 0.0f);  // the cube's centre lies behind every back plane
    }
    EXPECT_TRUE(sawFar);
}

// An occluder put together in memory: points, planes and faces as given.
struct Built {
    std::vector<float> points, planes;
    std::vector<uint8_t> faces;
    uint8_t record[kModelOccluderSize] = {};
    ModelOccluder occ{};
    void Face(uint8_t point, uint8_t plane, uint16_t e0, uint16_t e1, uint16_t e2) {
        const uint8_t f[12] = {point, 0, 0, plane, uint8_t(e0), uint8_t(e0 >> 8), uint8_t(e1), uint8_t(e1 >> 8),
                               uint8_t(e2), uint8_t(e2 >> 8), 0, 0};
        faces.insert(faces.end(), f, f + 12);
    }
    const ModelOccluder* Make() {
        occ.bytes = record;
        occ.points = reinterpret_cast<const uint8_t*>(points.data());
        occ.planes = reinterpret_cast<const uint8_t*>(planes.data());
        occ.faces = faces.data();
        occ.pointCount = int32_t(points.size() / 3);
        occ.planeCount = int32_t(planes.size() / 4);
        occ.faceCount = int32_t(faces.size() / 12);
        return &occ;
    }
};

uint16_t edge(uint8_t a, uint8_t b, bool reversed) { return uint16_t(a | b << 8 | (reversed ? 0x8000 : 0)); }

TEST_F(ModelOccluders, AnEdgeOfTwoFrontFacesCastsNoPlaneAndAnEdgeOnFaceCountsAsFront) {
    // Two triangles in z = 0 sharing the edge 1-2, both facing -z; the eye
    // at z = -1 sees both, so only the outer four edges remain.
    Built b;
    b.points = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    b.planes = {0, 0, -1, 0};
    b.Face(0, 0, edge(0, 1, false), edge(1, 2, false), edge(0, 2, true));
    b.Face(3, 0, edge(1, 2, true), edge(2, 3, false), edge(1, 3, true));
    float edges[4 * kModelOccluderListMax], backs[4 * kModelOccluderListMax];
    int32_t edgeCount = 0, backCount = 0;
    const float eye[3] = {0.5f, 0.5f, -1.0f};
    gpm_OccluderPlanes(b.Make(), kIdentity, eye, edges, &edgeCount, backs, &backCount);
    EXPECT_EQ(edgeCount, 4);
    EXPECT_EQ(backCount, 0);
    // The eye in the faces' own plane: (p - eye) . n = 0 still faces it.
    const float inPlane[3] = {5.0f, 5.0f, 0.0f};
    gpm_OccluderPlanes(b.Make(), kIdentity, inPlane, edges, &edgeCount, backs, &backCount);
    EXPECT_EQ(edgeCount, 4);
    EXPECT_EQ(backCount, 0);
    // From behind, both are back faces of one plane: one back plane.
    const float behind[3] = {0.5f, 0.5f, 1.0f};
    gpm_OccluderPlanes(b.Make(), kIdentity, behind, edges, &edgeCount, backs, &backCount);
    EXPECT_EQ(edgeCount, 0);
    EXPECT_EQ(backCount, 1);
}

TEST_F(ModelOccluders, EachListStopsAt128Entries) {
    // 100 front faces of three edges each, no two alike, and 200 back faces
    // of distinct planes.
    Built b;
    for (int i = 0; i < 128; ++i) {
        b.points.insert(b.points.end(), {float(i), 0, 0});
    }
    b.planes = {0, 0, -1, 0};
    for (int i = 0; i < 200; ++i) b.planes.insert(b.planes.end(), {0, 0, 1, 0});
    for (int i = 0; i < 100; ++i)
        b.Face(0, 0, edge(uint8_t(i), uint8_t(i + 1), false), edge(uint8_t(i), uint8_t(i + 2), false),
               edge(uint8_t(i), uint8_t(i + 3), false));
    for (int i = 1; i <= 200; ++i) b.Face(0, uint8_t(i), 0, 0, 0);
    // Plane indexes are one byte: planes 1 to 200 are all distinct.
    float edges[4 * kModelOccluderListMax + 4], backs[4 * kModelOccluderListMax + 4];
    edges[4 * kModelOccluderListMax] = backs[4 * kModelOccluderListMax] = 12345.0f;
    int32_t edgeCount = 0, backCount = 0;
    const float eye[3] = {0, 0, -1};
    gpm_OccluderPlanes(b.Make(), kIdentity, eye, edges, &edgeCount, backs, &backCount);
    EXPECT_EQ(edgeCount, kModelOccluderListMax);
    EXPECT_EQ(backCount, kModelOccluderListMax);
    EXPECT_EQ(edges[4 * kModelOccluderListMax], 12345.0f);
    EXPECT_EQ(backs[4 * kModelOccluderListMax], 12345.0f);
}

}  // namespace
