#include "runtime/game/sys_main.h"

#include <clocale>

#include "runtime/game/game.h"
#include "runtime/sys.h"
#include "runtime/sys_clock.h"
#include "runtime/sys_mouse.h"
#include "runtime/sys_timer.h"

namespace {

// Runs when the game main returns or unwinds.
struct GameMainExit {
    GameMainExit() = default;
    GameMainExit(const GameMainExit&) = delete;
    GameMainExit& operator=(const GameMainExit&) = delete;
    ~GameMainExit() {
        if (SysMgr.onExit != nullptr) SysMgr.onExit();
        sys_TimerStop();
    }
};

// Closes the platform on every way out of the entry.
struct PlatformScope {
    int ok;
    PlatformScope() : ok(plat_Init() == 0) {}
    PlatformScope(const PlatformScope&) = delete;
    PlatformScope& operator=(const PlatformScope&) = delete;
    ~PlatformScope() {
        if (ok) plat_Quit();
    }
};

}  // namespace

int sys_Main(int argc, char** argv, SysGameMain gameMain) {
    int stackMark = 0;
    sys_StackTop = reinterpret_cast<uintptr_t>(&stackMark);
    sys_ResetManager();
    // The platform comes first: the command-line pass reads the lock keys
    // and may show a box.
    PlatformScope platform;

    const int pass = game_ParseCommandLine(argc, argv);
    if (pass <= 0) return pass < 0 ? 255 : 0;
    if (!sys_CreateWindow(nullptr, 1)) return 0;

    sys_ResetTimer();
    SysMgr.active.store(1);
    sys_Timer.increment = 1;
    sys_ResetMouseHandlers();
    sys_Timer.startTime = sys_GetTickCount();
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
    SysMgr.dumpFileName = nullptr;
    SysMgr.dumpEnabled = 1;
    SysMgr.timerPeriodMs = 33;
    sys_TimerStart();

    {
        GameMainExit atExit;
        gameMain(argc, argv);
    }

    if (SysMgr.hWnd == nullptr) return 0;
    plat_PostMessage(SysMgr.hWnd, WM_CLOSE, 0, 0);
    PlatMsg msg{};
    while (plat_GetMessage(&msg)) plat_DispatchMessage(msg);
    return static_cast<int>(msg.wParam);
}
