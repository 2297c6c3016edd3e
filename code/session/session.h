// Multiplayer sessions: the flags the program shell reads.
#pragma once

#include <cstdint>

extern int32_t mp_IsMultiplayer;  // 1 in a multiplayer game
extern int32_t mp_IsHost;         // 1 on the host, and in single play (its own host)

// Writes every punt record the host holds to "punt.log".
void server_WritePuntLog();
