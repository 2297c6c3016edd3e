// Models with collision hulls made in code for the hull tests: part groups
// of hulls, each hull a kind, flags, a box and its planes, laid out as the
// model reader lays out a checked collision model.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "gfx/model_file.h"

struct TestHull {
    uint32_t kind;
    uint32_t flags;
    int32_t box[6];  // min x, max x, min y, max y, min z, max z
    std::vector<std::array<int32_t, 4>> planes;  // nx, ny, nz, d
};
// An axis-aligned box hull of a kind about a centre with half sizes (16.16):
// six planes, +x first.
TestHull hull_Box(uint32_t kind, int32_t cx, int32_t cy, int32_t cz, int32_t hx, int32_t hy, int32_t hz,
                  uint32_t flags = 0);

using HullGroups = std::vector<std::vector<TestHull>>;

// The model record and the collision data it points to.
class HullModel {
public:
    explicit HullModel(HullGroups groups, int32_t bottom = 0);
    HullModel(const HullModel&) = delete;
    HullModel& operator=(const HullModel&) = delete;
    ModelRecord* record() { return &record_; }

private:
    ModelRecord record_{};
    ModelCollision collision_{};
    std::vector<uint8_t> groups_, hulls_, planes_;
};
