// The program's entry.
#include "runtime/game.h"
#include "runtime/sys.h"
#include "runtime/sys_dump.h"
#include "runtime/sys_main.h"

int main(int argc, char** argv) {
    sys_InstallFaultHandlers();
    sys_SetMessageBoxHook(sys_PlatformMessageBox);
    return sys_Main(argc, argv, game_Main);
}
