// The program's entry.
#include "runtime/game/game.h"
#include "runtime/game/sys_main.h"
#include "runtime/sys.h"
#include "runtime/sys_dump.h"

int main(int argc, char** argv) {
    sys_InstallFaultHandlers();
    sys_SetMessageBoxHook(sys_PlatformMessageBox);
    return sys_Main(argc, argv, game_Main);
}
