#include "runtime/sys.h"

#include <cstdio>

SysMgrRecord SysMgr = {0xF00000, 0x100000, 0x100000, nullptr};

namespace {

int32_t boxToStderr(void*, const char* text, const char* caption, uint32_t) {
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
    return kSysIdOk;
}

}  // namespace

// Process lifetime: the installed box.
static struct { SysMessageBoxHook messageBox = boxToStderr; } g_sys;

SysMessageBoxHook sys_SetMessageBoxHook(SysMessageBoxHook hook) {
    const SysMessageBoxHook previous = g_sys.messageBox;
    g_sys.messageBox = hook ? hook : boxToStderr;
    return previous;
}

int32_t sys_MessageBox(void* hWnd, const char* text, const char* caption, uint32_t type) {
    return g_sys.messageBox(hWnd, text, caption, type);
}
