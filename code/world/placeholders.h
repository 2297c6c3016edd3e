// How the world placeholders answer, for the runtime's tests. Goes away with
// the placeholders.
#pragma once

#include <cstdint>

// No handler takes a command; a zoom level of 2.
struct WorldPlaceholderSetup {
    int32_t offerResult = 0;
    int32_t zoom = 2;
};
extern WorldPlaceholderSetup world_Placeholder;
