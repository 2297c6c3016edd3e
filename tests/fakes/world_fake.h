// How the world's fake answers, for the program's tests.
#pragma once

#include <cstdint>

#include "world/world.h"

// No handler takes a command; a zoom level of 2; no spawn points. The spawn
// points a test asks for are the records of world_FakeSpawnPoints,
// at object index kWorldFakeSpawnIndex + n; a person record is at its
// own number, in 256 people records that stand in for the object block.
constexpr int32_t kWorldFakeSpawnPoints = 26;
constexpr int32_t kWorldFakeSpawnIndex = 1000;
struct WorldFakeSetup {
    int32_t offerResult = 0;
    int32_t zoom = 2;
    int32_t spawnPointCount = 0;
};
extern WorldFakeSetup world_Fake;
extern DCB world_FakeSpawnPoints[kWorldFakeSpawnPoints];
// The setup and every world word back to their values at program start.
void world_ResetFake();
