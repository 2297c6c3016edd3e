// The model writer's collision faces: the hull statements fill the arrays
// of vertices, normals and faces that the hit tests read, each part's run
// after the one before, with every face's plane and box worked out; a model
// without them keeps its collision block as it was; bad statements are
// refused on their line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "mk3di/model_write.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes build(const std::string& text) {
    Bytes out;
    EXPECT_EQ(modelwrite_Build(text, &out), "") << text;
    return out;
}

int32_t i32(const Bytes& b, size_t at) {
    int32_t v = 0;
    if (at + 4 <= b.size()) std::memcpy(&v, b.data() + at, 4);
    return v;
}
int16_t i16(const Bytes& b, size_t at) {
    int16_t v = 0;
    if (at + 2 <= b.size()) std::memcpy(&v, b.data() + at, 2);
    return v;
}

// The collision block of a model with no attach points and no textures:
// its header at 240, the blob after it.
constexpr size_t kCollision = 236 + 4;
constexpr size_t kBlob = kCollision + 136;

TEST(ModelWriteHull, ABoxHullWritesItsVerticesNormalsAndFacesWithPlanesAndBoxes) {
    const Bytes b = build("hullbox min=-1,-2,0 max=1,2,3 flags=0x800 surface=16\n");
    EXPECT_EQ(i32(b, kCollision + 48), 8);   // vertices
    EXPECT_EQ(i32(b, kCollision + 56), 6);   // normals
    EXPECT_EQ(i32(b, kCollision + 64), 12);  // faces
    EXPECT_EQ(i32(b, kCollision + 72), 1);   // parts
    const size_t normals = kBlob + 8 * 8, faces = normals + 6 * 8, part = faces + 12 * 44;
    EXPECT_EQ(i32(b, kCollision + 4), int32_t(part + 128 + 96 - kBlob));  // the blob's size
    // Corner 7 is the far corner, in 1/256 units.
    EXPECT_EQ(i16(b, kBlob + 7 * 8), 256);
    EXPECT_EQ(i16(b, kBlob + 7 * 8 + 2), 512);
    EXPECT_EQ(i16(b, kBlob + 7 * 8 + 4), 768);
    // The sides -x, +x, -y, +y, -z, +z: outward normals with their
    // projection codes, each side's two faces at the distance of its plane.
    const struct {
        int16_t n[4];
        int32_t plane;  // 16.16: n . p >> 14 + plane = 0 on the side
    } sides[6] = {{{-16384, 0, 0, 4}, -65536}, {{16384, 0, 0, 4}, -65536},  {{0, -16384, 0, 2}, -131072},
                  {{0, 16384, 0, 2}, -131072}, {{0, 0, -16384, 1}, 0},      {{0, 0, 16384, 1}, -196608}};
    for (int s = 0; s < 6; ++s) {
        for (int k = 0; k < 4; ++k) EXPECT_EQ(i16(b, normals + 8 * s + 2 * k), sides[s].n[k]) << s << " " << k;
        for (int f = 2 * s; f < 2 * s + 2; ++f) {
            const size_t at = faces + 44 * size_t(f);
            EXPECT_EQ(i16(b, at + 6), s) << f;
            EXPECT_EQ(i32(b, at + 8), sides[s].plane) << f;
            EXPECT_EQ(i32(b, at + 36), 0x800) << f;
            EXPECT_EQ(b[at + 40], 16) << f;
            EXPECT_EQ(b[at + 41], 0) << f;
        }
    }
    // The +z side's faces lie in z = 3 over the whole top.
    const size_t top = faces + 44 * 10;
    const int32_t box[6] = {-65536, 65536, -131072, 131072, 196608, 196608};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(i32(b, top + 12 + 4 * size_t(k)), box[k]) << k;
    // Part 0 holds every run.
    EXPECT_EQ(i32(b, part + 4), 8);
    EXPECT_EQ(i32(b, part + 12), 12);
    EXPECT_EQ(i32(b, part + 20), 6);
}

TEST(ModelWriteHull, EachPartsRunFollowsTheOneBeforeAndAFaceIndexesItsOwnPart) {
    const Bytes b = build(
        "collision parts=3\n"
        "hullvertex 0 0 0 part=2\nhullvertex 0 1 0 part=2\nhullvertex 0 1 1 part=2\n"
        "hullnormal -1 0 0 part=2\n"
        "hullface 0 1 2 normal=0 surface=15 part=2\n"
        "hullvertex 5 0 0\nhullvertex 5 1 0\nhullvertex 5.5 1 1\n"
        "hullnormal 0.6 0 0.8 code=9\nhullnormal 0 0.6 -0.8\n"
        "hullface 0 1 7 normal=1\n");
    EXPECT_EQ(i32(b, kCollision + 48), 6);
    EXPECT_EQ(i32(b, kCollision + 56), 3);
    EXPECT_EQ(i32(b, kCollision + 64), 2);
    EXPECT_EQ(i32(b, kCollision + 72), 3);
    // Part 0's vertices come first, then part 2's.
    EXPECT_EQ(i16(b, kBlob), 5 * 256);
    EXPECT_EQ(i16(b, kBlob + 2 * 8), 5 * 256 + 128);
    EXPECT_EQ(i16(b, kBlob + 3 * 8), 0);
    const size_t normals = kBlob + 6 * 8, faces = normals + 3 * 8, parts = faces + 2 * 44;
    // A code given stays; otherwise the largest component's.
    EXPECT_EQ(i16(b, normals + 6), 9);
    EXPECT_EQ(i16(b, normals + 8 + 2), 9830);
    EXPECT_EQ(i16(b, normals + 8 + 6), 1);
    EXPECT_EQ(i16(b, normals + 16 + 6), 4);
    // Part 0's face names a vertex past its part: kept as written, its box
    // from the two that exist; part 2's face is the window in x = 0.
    EXPECT_EQ(i16(b, faces + 4), 7);
    EXPECT_EQ(i32(b, faces + 12), 5 * 65536);
    EXPECT_EQ(i32(b, faces + 16), 5 * 65536);
    EXPECT_EQ(i32(b, faces + 44 + 8), 0);
    EXPECT_EQ(b[faces + 44 + 40], 15);
    const int32_t runs[3][3] = {{3, 1, 2}, {0, 0, 0}, {3, 1, 1}};  // vertices, faces, normals
    for (int p = 0; p < 3; ++p)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(i32(b, parts + 128 * size_t(p) + 4 + 8 * size_t(k)), runs[p][k]) << p;
}

TEST(ModelWriteHull, AModelWithoutHullsKeepsItsCollisionBlockAndBadStatementsAreRefused) {
    // Without hull statements the three arrays are empty and the blob is
    // the parts, planes and volumes alone.
    const Bytes plain = build("collision parts=2 volumes=1 planes=2\nbox min=-1,-1,-1 max=1,1,1\n");
    for (size_t at : {48, 56, 64}) EXPECT_EQ(i32(plain, kCollision + at), 0) << at;
    EXPECT_EQ(i32(plain, kCollision + 4), 2 * 128 + 2 * 16 + 96);
    EXPECT_EQ(plain.size(), kBlob + 2 * 128 + 2 * 16 + 96 + 24 * 44);
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"hullvertex 0 0 0 part=1\n", "line 1: a hull part below the collision's part count"},
        {"collision parts=2\nhullbox min=0,0,0 max=1,1,1 part=-1\n", "line 2: a hull part below the collision's part count"},
        {"hullvertex 0 0\n", "line 1: a hull vertex needs X Y Z within 128 units"},
        {"hullvertex 0 0 128\n", "line 1: a hull vertex needs X Y Z within 128 units"},
        {"hullvertex 0 x 1\n", "line 1: a hull vertex needs X Y Z within 128 units"},
        {"hullnormal 2 0 0\n", "line 1: a hull normal needs NX NY NZ below 2"},
        {"hullface 0 1 2\n", "line 1: a hull face needs A B C normal=N"},
        {"hullface 0 1 normal=0\n", "line 1: a hull face needs A B C normal=N"},
        {"hullbox min=0,0,0\n", "line 1: a hull box needs min=X,Y,Z and max=X,Y,Z"},
        {"hullbox min=0,0,0 max=200,0,0\n", "line 1: a hull box within 128 units"},
    };
    for (const auto& c : cases) {
        Bytes out;
        EXPECT_EQ(modelwrite_Build(c.text, &out), c.error) << c.text;
    }
}

}  // namespace
