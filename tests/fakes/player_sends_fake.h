// What the local player sends to the host, as its tests watch it: the drop
// requests, and whether the client is connected.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/math_fixed.h"

struct DCB;

struct PlayerDropSent {
    DCB* object;
    FixPose at;
    int32_t weaponType;
    int32_t itemType;
};
struct PlayerSendsFake {
    int32_t connected = 1;
    std::vector<PlayerDropSent> drops;
};
extern PlayerSendsFake player_SendsFake;
