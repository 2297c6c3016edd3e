// Until start-up exists, the game main opens the joystick and force feedback,
// runs the first state of the front end and closes them again; the other
// entries do nothing.
#include "runtime/placeholders.h"

#include "frontend/frontend.h"
#include "runtime/ffb.h"
#include "runtime/joy.h"
#include "runtime/key_state.h"
#include "runtime/state_runner.h"
#include "runtime/sys.h"

uint32_t game_DebugOptions = 0;

int game_ParseCommandLine(int, char**) {
    SysMgr.titleText = "Kestrel Unit, Demo";
    SysMgr.versionText = "V0.0.4.203";
    return 1;
}

void game_Main(int, char**) {
    key_InitState();
    joy_Init(SysMgr.hInstance, SysMgr.hWnd);
    if (ffb_Probe() == -1) game_UseForceFeedback = 0;
    ffb_Init();
    state_Run(&fe_MainMenuState);
    ffb_ClearState();
    ffb_Close();
    ffb_Release();
    joy_Release();
}

void sys_DumpException(const void*, const char*) {}
