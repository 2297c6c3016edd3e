// How the world placeholders answer, for the runtime's tests. Goes away with
// the placeholders.
#pragma once

#include <cstdint>

#include "world/world.h"

// No handler takes a command; a zoom level of 2; no spawn points. The spawn
// points a test asks for are the records of world_PlaceholderSpawnPoints,
// at object index kWorldPlaceholderSpawnIndex + n; a person record is at its
// own number.
constexpr int32_t kWorldPlaceholderSpawnPoints = 26;
constexpr int32_t kWorldPlaceholderSpawnIndex = 1000;
struct WorldPlaceholderSetup {
    int32_t offerResult = 0;
    int32_t zoom = 2;
    int32_t spawnPointCount = 0;
};
extern WorldPlaceholderSetup world_Placeholder;
extern DCB world_PlaceholderSpawnPoints[kWorldPlaceholderSpawnPoints];
// The setup and every world word back to their values at program start.
void world_ResetPlaceholder();
