// What the local player's command tests watch of the neighbours that the
// commands call and that are not built yet, and how they answer: every call
// recorded in order as a formatted name, the last message to the host kept;
// nobody looks through optics and nothing flies unless a test says so.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PlayerNeighboursFake {
    std::vector<std::string> calls;
    std::vector<uint8_t> lastMessage;
    int32_t opticsActive;
    int32_t aloft;
};
extern PlayerNeighboursFake player_NeighboursFake;
void player_ResetNeighboursFake();
