// The program's entry.
#include "platform/gfx8/gl/gl_host.h"
#include "runtime/game.h"
#include "runtime/sys.h"
#include "runtime/sys_dump.h"
#include "runtime/sys_main.h"

int main(int argc, char** argv) {
    // Comes first, so that a fault in the steps below already ends in the crash filter.
    sys_InstallFaultHandlers();
    sys_SetMessageBoxHook(sys_PlatformMessageBox);
    gfx8::gl::gl_InstallHost();
    return sys_Main(argc, argv, game_Main);
}
