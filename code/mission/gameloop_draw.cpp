// The "Game Loop" state's draw step: until the world is drawn, each pass only
// counts the drawn frame for the step.
#include "mission/mission.h"
#include "runtime/game/gameloop.h"

void game_LoopOnDraw() {
    ++gameloop_DrawnFrames;
    gameloop_DrawnSinceStep = 1;
}
