// The local player on foot: the movement requests its commands gather in a
// frame and the soldier's movement control word they become once the
// frame's commands were handled (player_HandleCommand and
// player_ApplyMovement in combat/player.h). Main thread only.
#pragma once

#include <cstdint>

// Frame lifetime: the movement request word is the input step's first
// control word, cleared at the start of every frame.
constexpr uint32_t kMoveRequestRun = 0x1;
constexpr uint32_t kMoveRequestForward = 0x2;
constexpr uint32_t kMoveRequestBack = 0x4;
constexpr uint32_t kMoveRequestLeft = 0x8;
constexpr uint32_t kMoveRequestRight = 0x10;
constexpr uint32_t kMoveRequestLookUp = 0x20;
constexpr uint32_t kMoveRequestLookDown = 0x40;
constexpr uint32_t kMoveRequestTurnLeft = 0x100;
constexpr uint32_t kMoveRequestTurnRight = 0x200;
constexpr uint32_t kMoveRequestJump = 0x1000;
constexpr uint32_t kMoveRequestLeanLeft = 0x2000;
constexpr uint32_t kMoveRequestLeanRight = 0x4000;
uint32_t& player_MoveRequests();

// The soldier's movement control word (DCB::commandBits): the direction
// 0..7 in the low bits, the speed 0..2 from bit 19, the stance flags and
// the actions.
constexpr uint32_t kMoveDirectionMask = 0x7;
constexpr int32_t kMoveSpeedShift = 19;
constexpr uint32_t kMoveStanceProne = 0x20;
constexpr uint32_t kMoveStanceCrouch = 0x40;
constexpr uint32_t kMoveTurnLeft = 0x1000;
constexpr uint32_t kMoveTurnRight = 0x2000;
constexpr uint32_t kMoveLookUp = 0x4000;
constexpr uint32_t kMoveLookDown = 0x8000;
constexpr uint32_t kMoveJump = 0x10000;
constexpr uint32_t kMoveLeanLeft = 0x20000;
constexpr uint32_t kMoveLeanRight = 0x40000;

// The control word of a frame's requests and the two stance states.
uint32_t player_MovementWord(uint32_t requests, int32_t prone, int32_t crouched);
