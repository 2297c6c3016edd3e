// What the local player sends to the host, as its tests watch it: the drop
// requests, the queued messages, and whether the client is connected.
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
// A message queued for the host: its code and its payload.
struct PlayerMessageSent {
    uint32_t code;
    std::vector<uint8_t> payload;
};
struct PlayerSendsFake {
    int32_t connected = 1;
    std::vector<PlayerDropSent> drops;
    std::vector<PlayerMessageSent> messages;
};
extern PlayerSendsFake player_SendsFake;
