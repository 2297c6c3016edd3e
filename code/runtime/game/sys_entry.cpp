// The program's entry.
#include "platform/gfx8/gl/gl_host.h"
#include "render/wave.h"
#include "runtime/game/game.h"
#include "runtime/game/sys_main.h"
#include "runtime/sys.h"
#include "runtime/sys_dump.h"

int main(int argc, char** argv) {
    sys_InstallFaultHandlers();
    sys_SetMessageBoxHook(sys_PlatformMessageBox);
    gfx8::gl::gl_InstallHost();
    // The animated materials and lights sample it from the first frame on.
    wave_InitTables(&wave_Shared);
    return sys_Main(argc, argv, game_Main);
}
