/*
 * Packs models written as plain C++ values into the byte layout that the hit tests read. FaceModel
 * lays the vertices, normals and faces of all parts end to end in shared arrays and gives each
 * part a first index and a count; BoneModel writes one segment per bone. Both own their bytes and
 * hang pointers to them on a ModelRecord, so the record is valid only while its builder lives.
 * face_Square and face_Box make parts to feed to FaceModel.
 */
#include "combat_hulls.h"

#include <cmath>

#include "combat/hull.h"

namespace {

// Keeps the low 16 bits, so -1 is stored as 0xFFFF and a negative test index survives. The memcpy
// allows odd addresses.
void put16(uint8_t* p, int32_t v) {
    const uint16_t u = static_cast<uint16_t>(v);
    std::memcpy(p, &u, 2);
}

// 2.0 gives 512. The result must fit 16 bits, which holds below 128 units.
int16_t units(double v) { return static_cast<int16_t>(std::lround(v * 256.0)); }

}  // namespace

FaceModel::FaceModel(const std::vector<TestPart>& parts) {
    size_t nv = 0, nn = 0, nf = 0;
    for (const TestPart& p : parts) {
        nv += p.vertices.size();
        nn += p.normals.size();
        nf += p.faces.size();
    }
    // The spare byte keeps each array from being empty, so data() points at real storage even for
    // a part without faces. The counts below leave it out.
    parts_.assign(parts.size() * kModelCollisionItemSize[kCollParts] + 1, 0);
    vertices_.assign(nv * 8 + 1, 0);
    normals_.assign(nn * 8 + 1, 0);
    faces_.assign(nf * kFaceSize + 1, 0);
    // Where the current part begins in the shared arrays. The indices inside a face stay relative
    // to its own part, so they are written unshifted.
    uint32_t v0 = 0, n0 = 0, f0 = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        const TestPart& p = parts[i];
        uint8_t* part = parts_.data() + i * kModelCollisionItemSize[kCollParts];
        gpm_WriteU32(part + kPartVertexCount, static_cast<uint32_t>(p.vertices.size()));
        gpm_WriteU32(part + kPartFirstVertex, v0);
        gpm_WriteU32(part + kPartNormalCount, static_cast<uint32_t>(p.normals.size()));
        gpm_WriteU32(part + kPartFirstNormal, n0);
        gpm_WriteU32(part + kPartFaceCount, static_cast<uint32_t>(p.faces.size()));
        gpm_WriteU32(part + kPartFirstFace, f0);
        for (size_t k = 0; k < p.vertices.size(); ++k)
            for (int a = 0; a < 3; ++a) put16(vertices_.data() + (v0 + k) * 8 + 2 * a, p.vertices[k][a]);
        for (size_t k = 0; k < p.normals.size(); ++k)
            for (int a = 0; a < 4; ++a) put16(normals_.data() + (n0 + k) * 8 + 2 * a, p.normals[k][a]);
        for (size_t k = 0; k < p.faces.size(); ++k) {
            const TestFace& f = p.faces[k];
            uint8_t* out = faces_.data() + (f0 + k) * kFaceSize;
            for (int a = 0; a < 3; ++a) put16(out + 2 * a, f.vertices[a]);
            put16(out + kFaceNormalAt, f.normal);
            gpm_WriteU32(out + kFaceFlagsAt, f.flags);
            out[kFaceSurfaceAt] = f.surface;
            // The plane through the first vertex and the box of the three,
            // as far as the indices reach (a bad index leaves them 0).
            const bool inRange = f.normal >= 0 && static_cast<size_t>(f.normal) < p.normals.size() &&
                                 f.vertices[0] >= 0 && static_cast<size_t>(f.vertices[0]) < p.vertices.size();
            if (inRange) {
                const auto& n = p.normals[static_cast<size_t>(f.normal)];
                const auto& v = p.vertices[static_cast<size_t>(f.vertices[0])];
                // Times 256 takes a vertex from 1/256 to 1/65536 units, and the shift by 14
                // removes the normal's 16384. For x = 2 units: 16384 * 512 * 256 = 2^31, shifted
                // 131072, stored as -131072. The product no longer fits 32 bits, hence int64_t.
                const int64_t dot =
                    int64_t{n[0]} * v[0] * 256 + int64_t{n[1]} * v[1] * 256 + int64_t{n[2]} * v[2] * 256;
                gpm_WriteI32(out + kFacePlaneAt, static_cast<int32_t>(-(dot >> 14)));
            }
            for (int a = 0; a < 3; ++a) {
                int32_t lo = INT32_MAX, hi = INT32_MIN;
                for (int16_t vi : f.vertices) {
                    if (vi < 0 || static_cast<size_t>(vi) >= p.vertices.size()) continue;
                    const int32_t c = p.vertices[static_cast<size_t>(vi)][a] * 256;
                    lo = c < lo ? c : lo;
                    hi = c > hi ? c : hi;
                }
                // No usable vertex left lo above hi; the box becomes a single point at 0.
                if (lo > hi) lo = hi = 0;
                gpm_WriteI32(out + kFaceBoxAt + 8 * a, lo);
                gpm_WriteI32(out + kFaceBoxAt + 8 * a + 4, hi);
            }
        }
        v0 += static_cast<uint32_t>(p.vertices.size());
        n0 += static_cast<uint32_t>(p.normals.size());
        f0 += static_cast<uint32_t>(p.faces.size());
    }
    collision_.arrays[kCollA] = vertices_.data();
    collision_.arrays[kCollB] = normals_.data();
    collision_.arrays[kCollC] = faces_.data();
    collision_.arrays[kCollParts] = parts_.data();
    collision_.counts[kCollA] = static_cast<uint32_t>(nv);
    collision_.counts[kCollB] = static_cast<uint32_t>(nn);
    collision_.counts[kCollC] = static_cast<uint32_t>(nf);
    collision_.counts[kCollParts] = static_cast<uint32_t>(parts.size());
    record_.header.blocks.collision = &collision_;
}

TestPart face_Square(double h, uint32_t flags, uint8_t surface, bool facingPlusX) {
    const int16_t u = units(h);
    TestPart p;
    p.vertices = {{0, static_cast<int16_t>(-u), static_cast<int16_t>(-u)},
                  {0, u, static_cast<int16_t>(-u)},
                  {0, u, u},
                  {0, static_cast<int16_t>(-u), u}};
    // Only the normal turns with facingPlusX; the corner order stays, so the front side is told by
    // the normal alone. The 4 is the projection code for the x axis.
    p.normals = {{static_cast<int16_t>(facingPlusX ? 16384 : -16384), 0, 0, 4}};
    p.faces = {{{0, 1, 2}, 0, flags, surface}, {{0, 2, 3}, 0, flags, surface}};
    return p;
}

TestPart face_Box(double h, uint32_t flags) {
    const int16_t u = units(h);
    TestPart p;
    // The bits of i pick the signs: corner 5 (binary 101) is +x, -y, +z.
    for (int i = 0; i < 8; ++i)
        p.vertices.push_back({static_cast<int16_t>(i & 1 ? u : -u), static_cast<int16_t>(i & 2 ? u : -u),
                              static_cast<int16_t>(i & 4 ? u : -u)});
    // Per side: the axis, the sign and the four corners round it.
    const struct {
        int axis, sign;
        int16_t c[4];
    } sides[6] = {{0, -1, {0, 2, 6, 4}}, {0, 1, {1, 3, 7, 5}},  {1, -1, {0, 1, 5, 4}},
                  {1, 1, {2, 3, 7, 6}},  {2, -1, {0, 1, 3, 2}}, {2, 1, {4, 5, 7, 6}}};
    const int16_t projection[3] = {4, 2, 1};
    for (int s = 0; s < 6; ++s) {
        std::array<int16_t, 4> n{0, 0, 0, projection[sides[s].axis]};
        n[static_cast<size_t>(sides[s].axis)] = static_cast<int16_t>(16384 * sides[s].sign);
        p.normals.push_back(n);
        const int16_t* c = sides[s].c;
        // The side is cut along its corners 0 and 2, so side s owns faces 2s and 2s + 1, which
        // share normal s.
        p.faces.push_back({{c[0], c[1], c[2]}, static_cast<int16_t>(s), flags, 0});
        p.faces.push_back({{c[0], c[2], c[3]}, static_cast<int16_t>(s), flags, 0});
    }
    return p;
}

BoneModel::BoneModel(const std::vector<TestBone>& bones) {
    // Sized once up front: the segments keep pointers into bytes_, which a later resize would
    // leave dangling.
    segments_.resize(bones.size());
    bytes_.assign(bones.size() * kModelSegmentSize + 1, 0);
    for (size_t i = 0; i < bones.size(); ++i) {
        uint8_t* b = bytes_.data() + i * kModelSegmentSize;
        // Render axes: (-world y, world z, world x).
        gpm_WriteFloat(b + kSegPivot, static_cast<float>(-bones[i].y));
        gpm_WriteFloat(b + kSegPivot + 4, static_cast<float>(bones[i].z));
        gpm_WriteFloat(b + kSegPivot + 8, static_cast<float>(bones[i].x));
        gpm_WriteFloat(b + kSegHitRadius, static_cast<float>(bones[i].radius));
        segments_[i].bytes = b;
    }
    rmodel_.segments = segments_.data();
    rmodel_.segmentCount = static_cast<int32_t>(bones.size());
    record_.header.blocks.rmodels[0] = &rmodel_;
}
