/*
 * Keeps the system manager's settings, sends message boxes through a replaceable hook and holds
 * the two ways down. A software error shows a box and then exits the process; a fault passes
 * through the filter, which writes the dump and returns to its caller.
 */
#include "runtime/sys.h"

#include <cstdio>
#include <cstdlib>

#include "runtime/mem.h"
#include "runtime/sys_dump.h"
#include "runtime/sys_mouse.h"
#include "runtime/sys_timer.h"

// The manager's record is in sys_record.cpp; its reset is here, beside the
// window procedure it names.

// The program's own icon resource.
constexpr int32_t kIconId = 32512;
// Visible, clip siblings and children, caption, system menu, minimise box.
constexpr uint32_t kWindowStyle = 0x16CA0000;

// The record is replaced whole, so hooks and dump settings made earlier are lost and have to be
// set again afterwards.
void sys_ResetManager() {
    SysMgr = SysMgrRecord{};
    SysMgr.windowStyle = kWindowStyle;
    SysMgr.windowClass = SysWindowClass{0, sys_WindowProc, kIconId, "QMGAMECLASS"};
    sys_AppActive = 1;
    sys_MinimizeOnDeactivate = 1;
}

int sys_PostMainThreadCall(PlatCallFn fn, void* arg) { return plat_PostCall(fn, arg); }

namespace {

int32_t box_ToStderr(void*, const char* text, const char* caption, uint32_t) {
    plat_PrintBox(caption, text);
    return kSysIdOk;
}

}  // namespace

// Process lifetime: the installed box.
static struct { SysMessageBoxHook messageBox = box_ToStderr; } g_sys;

void sys_Reset() {
    // Saved first because the reset below overwrites the handle.
    PlatWindow* const open = SysMgr.hWnd;
    sys_ResetManager();
    SysMgr.hWnd = open;
    sys_StackTop = 0;
    g_sys = {};
}

// Passing the returned hook back in later restores the earlier state.
SysMessageBoxHook sys_SetMessageBoxHook(SysMessageBoxHook hook) {
    const SysMessageBoxHook previous = g_sys.messageBox;
    g_sys.messageBox = hook ? hook : box_ToStderr;
    return previous;
}

// The cursor shows while the box is up.
int32_t sys_MessageBox(void* hWnd, const char* text, const char* caption, uint32_t type) {
    sys_ShowCursorAlways();
    const int32_t pressed = g_sys.messageBox(hWnd, text, caption, type);
    sys_HideCursor();
    return pressed;
}

int32_t sys_PlatformMessageBox(void* hWnd, const char* text, const char* caption, uint32_t type) {
    return plat_MessageBox(static_cast<PlatWindow*>(hWnd), text, caption, type);
}

// Does not return. std::exit still runs atexit handlers and static destructors, and a POSIX parent
// sees status -1 as 255.
void sys_FatalExit() {
    mem_DumpStatsToFile("_audovr.txt");
    plat_DestroyWindow(SysMgr.hWnd);
    sys_TimerStop();
    std::exit(-1);
}

void sys_SoftwareError(const char* text) {
    sys_ShowCursorAlways();
    sys_MessageBox(SysMgr.hWnd, text, "Software Error", kSysMbOk);
    sys_FatalExit();
}

void sys_SetDestroyHook(SysHook fn) { SysMgr.onDestroy = fn; }
void sys_SetAfterDumpHook(SysHook fn) { SysMgr.onAfterDump = fn; }
void sys_SetExitHook(SysHook fn) { SysMgr.onExit = fn; }

SysMessageHook sys_SetMessageHook(SysMessageHook fn) {
    const SysMessageHook previous = SysMgr.messageHook;
    SysMgr.messageHook = fn;
    return previous;
}

// Only the pointer is kept, so the name must stay valid until a fault may need it.
void sys_SetDumpFile(const char* name) { SysMgr.dumpFileName = name; }
void sys_EnableDump(int32_t flag) { SysMgr.dumpEnabled = flag; }

int32_t sys_ExceptionFilter(const void* faultInfo) {
    static std::atomic<int> entered{0};
    // The atomic exchange lets one caller through. A second thread that faults, or a fault raised
    // while the dump is being written, gets 0 at once instead of starting another dump.
    if (entered.exchange(1) != 0) return 0;
    if (faultInfo != nullptr && SysMgr.dumpEnabled && SysMgr.dumpFileName != nullptr) {
        sys_DumpException(faultInfo, SysMgr.dumpFileName);
    }
    sys_ShowCursor();
    sys_TimerStop();
    // Runs even when no dump was written, because dumps are disabled or have no file name.
    if (SysMgr.onAfterDump != nullptr) SysMgr.onAfterDump();
    return 0;
}
