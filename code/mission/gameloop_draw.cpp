// The "Game Loop" state's draw step: the host's status screen or the game's
// frame, the muzzle-flash marks cleared and the frame counted.
#include "mission/gameloop_draw.h"

#include "mission/mission.h"
#include "runtime/game/gameloop.h"
#include "session/session.h"
#include "sound/music.h"

int32_t gameloop_IsDedicatedHost() { return mp_IsMultiplayer != 0 && mp_IsHost != 0 && mp_LocalOutput == 0; }

void game_LoopOnDraw() {
    if (game_Paused == 0) music_Update();
    const int32_t listenStatus = mp_IsMultiplayer != 0 && mp_IsHost != 0 && gameloop_Settings.statusScreen != 0;
    if (gameloop_IsDedicatedHost() != 0 || listenStatus != 0)
        server_DrawStatusScreen();
    else
        game_DrawFrame();
    gameloop_ClearMuzzleMarks();
    ++gameloop_Draw.frames;
    ++gameloop_DrawnFrames;
    gameloop_DrawnSinceStep = 1;
}
