// What the player commands and the samplers share inside the runtime.
#pragma once

#include <cstdint>

// The local player's object has its dead flag (no object: alive).
bool input_LocalPlayerDead();
