// The system manager: the record of the window, heaps, hooks and dump
// settings, the window procedure and message pump, message boxes, the
// fatal-exit path and the crash filter.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/window/plat_window.h"

using SysHook = void (*)();
using SysMessageHook = int32_t (*)(PlatWindow* hWnd, uint32_t message, PlatWParam wParam, PlatLParam lParam);

struct SysWindowClass {
    uint32_t style;
    PlatWndProc proc;
    int32_t iconId;
    const char* className;
};

// A word shared with the timer thread: atomic, yet copyable, so the record
// can be saved and restored as a whole.
struct SysSharedWord {
    std::atomic<int32_t> value{0};
    SysSharedWord() = default;
    SysSharedWord(const SysSharedWord& other) : value(other.load()) {}
    SysSharedWord& operator=(const SysSharedWord& other) {
        store(other.load());
        return *this;
    }
    int32_t load() const { return value.load(std::memory_order_relaxed); }
    void store(int32_t v) { value.store(v, std::memory_order_relaxed); }
};

// Process lifetime: the system-manager record. It holds the entry defaults
// (heaps of 15 MiB, 1 MiB, 1 MiB) until sys_ResetManager and the command-line
// pass set the game's values.
struct SysMgrRecord {
    const char* titleText = nullptr;
    const char* versionText = nullptr;
    uint32_t timerPeriodMs = 0;
    uint32_t mainHeapSize = 0xF00000;  // bytes; 0 means 15 MiB
    uint32_t sysHeapSize = 0x100000;   // "SYSMEM"
    uint32_t tempHeapSize = 0x100000;  // "TEMPMEM"
    PlatWindow* hWnd = nullptr;        // none before creation and after WM_DESTROY
    void* hInstance = nullptr;
    SysSharedWord active;  // 1 while the window has the keyboard focus; read by the timer thread
    int32_t displayWidth = 0;
    int32_t displayHeight = 0;
    int32_t blockScreenSaver = 0;
    int32_t dumpEnabled = 0;
    const char* dumpFileName = nullptr;
    int32_t windowDestroyed = 0;
    SysHook onDestroy = nullptr;
    SysHook onAfterDump = nullptr;
    SysHook onExit = nullptr;
    SysMessageHook messageHook = nullptr;
    uint32_t windowStyle = 0;
    SysWindowClass windowClass{};
};
extern SysMgrRecord SysMgr;
// Process lifetime too.
extern int32_t sys_AppActive;             // 1 while the application is the active one
extern int32_t sys_MinimizeOnDeactivate;  // cleared by WM_CLOSE
extern uintptr_t sys_StackTop;            // the entry's stack pointer, for the crash dump's stack listing

// Zeroes SysMgr and sets the entry defaults and the window class.
void sys_ResetManager();
// Everything here as the entry starts from: the manager as sys_ResetManager
// leaves it, no stack top, boxes on stderr. An open window is not closed and
// stays the manager's (its handle is kept), so it still reaches the window
// procedure; the crash filter still runs only once a process.
void sys_Reset();

int sys_CreateWindow(void* hInstance, int nCmdShow);
PlatResult sys_WindowProc(PlatWindow* hWnd, uint32_t message, PlatWParam wParam, PlatLParam lParam);
// Runs what is queued; 1 when it met the quit message (which it does not
// dispatch), else 0.
int sys_PumpMessages();
[[noreturn]] void sys_FatalExit();
[[noreturn]] void sys_SoftwareError(const char* text);

void sys_SetDestroyHook(SysHook fn);
void sys_SetAfterDumpHook(SysHook fn);
void sys_SetExitHook(SysHook fn);
SysMessageHook sys_SetMessageHook(SysMessageHook fn);
void sys_SetDumpFile(const char* name);
void sys_EnableDump(int32_t flag);

// Hands work to the main thread from any thread: fn(arg) runs there during
// the next pump. 1 when posted.
int sys_PostMainThreadCall(PlatCallFn fn, void* arg);

// The crash filter: once per process it writes the dump (when enabled and
// named), shows the cursor, stops the timer and runs the after-dump hook.
// Always 0: the fault goes on to the default handling that ends the process.
int32_t sys_ExceptionFilter(const void* faultInfo);

constexpr uint32_t kSysMainHeapSize = 0x3C00000;  // 60 MiB
constexpr uint32_t kSysSysHeapSize = 0x200000;    // 2 MiB
constexpr uint32_t kSysTempHeapSize = 0x100000;   // 1 MiB

constexpr uint32_t kSysMbOk = 0;  // the OK button alone
constexpr int32_t kSysIdOk = 1;   // the answer of an OK box

// Shows text in a box captioned caption and returns the button pressed.
int32_t sys_MessageBox(void* hWnd, const char* text, const char* caption, uint32_t type);

// Where boxes go. The default writes "caption: text" to stderr and answers
// OK at once, as headless runs do; the program entry installs the window
// layer's box (sys_PlatformMessageBox) and tests install a recorder. Returns
// the previous hook; none restores the default.
using SysMessageBoxHook = int32_t (*)(void* hWnd, const char* text, const char* caption, uint32_t type);
SysMessageBoxHook sys_SetMessageBoxHook(SysMessageBoxHook hook);
// The window layer's box: real with a display, headless on stderr.
int32_t sys_PlatformMessageBox(void* hWnd, const char* text, const char* caption, uint32_t type);
