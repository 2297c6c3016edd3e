// Models with face hulls and bone skeletons made in code for the hit tests:
// per part its vertices (1/256 units), normals (16384 = 1.0, with the
// projection code) and faces, whose planes and boxes the builder works
// out; per bone its pivot (world axes, units) and hit radius (units).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "gfx/model_file.h"

struct TestFace {
    std::array<int16_t, 3> vertices;
    int16_t normal;
    uint32_t flags = 0;
    uint8_t surface = 0;
};
struct TestPart {
    std::vector<std::array<int16_t, 3>> vertices;
    std::vector<std::array<int16_t, 4>> normals;  // nx, ny, nz, projection code
    std::vector<TestFace> faces;
};

class FaceModel {
public:
    explicit FaceModel(const std::vector<TestPart>& parts);
    FaceModel(const FaceModel&) = delete;
    FaceModel& operator=(const FaceModel&) = delete;
    ModelRecord* record() { return &record_; }
    ModelCollision* collision() { return &collision_; }
    uint8_t* face(uint32_t i) { return faces_.data() + i * 44; }

private:
    ModelRecord record_{};
    ModelCollision collision_{};
    std::vector<uint8_t> parts_, vertices_, normals_, faces_;
};

// A square of half size h (units) in the part's plane x = 0, two triangles
// sharing the diagonal from (-h, -h) to (h, h) in (y, z), its normal -x
// (front toward -x) unless facing +x.
TestPart face_Square(double h, uint32_t flags = 0, uint8_t surface = 0, bool facingPlusX = false);
// A closed box of half size h about the part's origin, twelve triangles
// with outward normals.
TestPart face_Box(double h, uint32_t flags);

struct TestBone {
    double x, y, z;  // the pivot in world axes about the person, units
    double radius;   // units
};
class BoneModel {
public:
    explicit BoneModel(const std::vector<TestBone>& bones);
    BoneModel(const BoneModel&) = delete;
    BoneModel& operator=(const BoneModel&) = delete;
    ModelRecord* record() { return &record_; }

private:
    ModelRecord record_{};
    ModelRModel rmodel_{};
    std::vector<ModelSegment> segments_;
    std::vector<uint8_t> bytes_;
};
