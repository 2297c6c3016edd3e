#include "sound/audio_fatal.h"

#include "runtime/core_hooks.h"
#include "runtime/sys.h"

void audio_FatalError(const char* text) {
    // The program restores the display before its box; without it installed
    // (tests, tools) the box alone.
    if (core_Hooks.programError != nullptr) core_Hooks.programError(text);
    sys_MessageBox(SysMgr.hWnd, text, "Program Error", kSysMbOk);
    sys_FatalExit();
}
