// The system-manager record and the shell's message box.
#pragma once

#include <cstdint>

// The fields the runtime's services read; the window, timer and dump fields
// join them with the program entry.
struct SysMgrRecord {
    uint32_t mainHeapSize;  // bytes; 0 means 15 MiB
    uint32_t sysHeapSize;   // "SYSMEM"
    uint32_t tempHeapSize;  // "TEMPMEM"
    void* hWnd;             // the main window, none before it exists
};

// Process lifetime; holds the entry defaults (15 MiB, 1 MiB, 1 MiB) until the
// command-line pass sets the game's sizes.
extern SysMgrRecord SysMgr;

constexpr uint32_t kSysMainHeapSize = 0x3C00000;  // 60 MiB
constexpr uint32_t kSysSysHeapSize = 0x200000;    // 2 MiB
constexpr uint32_t kSysTempHeapSize = 0x100000;   // 1 MiB

constexpr uint32_t kSysMbOk = 0;  // the OK button alone
constexpr int32_t kSysIdOk = 1;   // the answer of an OK box

// Shows text in a box captioned caption and returns the button pressed.
int32_t sys_MessageBox(void* hWnd, const char* text, const char* caption, uint32_t type);

// Where boxes go. The default writes "caption: text" to stderr and answers
// OK at once, as headless runs do; the window layer installs the real box
// and tests install a recorder. Returns the previous hook; none restores the
// default.
using SysMessageBoxHook = int32_t (*)(void* hWnd, const char* text, const char* caption, uint32_t type);
SysMessageBoxHook sys_SetMessageBoxHook(SysMessageBoxHook hook);
