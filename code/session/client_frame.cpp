// The client's frames of a running mission: the frame count that is the
// chat time base, and the per-step work, which runs the local player's
// upkeep while the game runs.
#include "runtime/game/gameloop.h"
#include "session/session.h"
#include "world/world.h"

void client_CountFrame() { ++client_FrameCount; }

void client_Frame() {
    if (game_Paused == 0) player_StepHousekeeping();
}
