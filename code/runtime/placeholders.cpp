// Until start-up exists, the game main runs the first state of the front end
// and returns; the other entries do nothing.
#include "runtime/placeholders.h"

#include "frontend/frontend.h"
#include "runtime/key_state.h"
#include "runtime/state_runner.h"
#include "runtime/sys.h"

uint32_t game_DebugOptions = 0;
RuntimePlaceholderCalls runtime_PlaceholderCalls;

int game_ParseCommandLine(int, char**) {
    SysMgr.titleText = "Kestrel Unit, Demo";
    SysMgr.versionText = "V0.0.4.203";
    return 1;
}

void game_Main(int, char**) {
    key_InitState();
    state_Run(&fe_MainMenuState);
}

void sys_DumpException(const void*, const char*) {}

void ffb_Pause(int32_t inactive) {
    ++runtime_PlaceholderCalls.ffbPause;
    runtime_PlaceholderCalls.lastPause = inactive;
}
