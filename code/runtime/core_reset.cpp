#include "runtime/core_reset.h"

#include "runtime/core_hooks.h"
#include "runtime/errlog.h"
#include "runtime/ffb.h"
#include "runtime/file.h"
#include "runtime/game_flags.h"
#include "runtime/joy.h"
#include "runtime/key_state.h"
#include "runtime/labelcfg.h"
#include "runtime/math_fixed.h"
#include "runtime/math_render.h"
#include "runtime/mem.h"
#include "runtime/sys.h"
#include "runtime/sys_clock.h"
#include "runtime/sys_dump.h"
#include "runtime/sys_mouse.h"
#include "runtime/sys_timer.h"
#include "runtime/sysinfo.h"
#include "runtime/text.h"
#include "runtime/tokenize.h"

void core_Reset() {
    // Nothing calls up into the program while the rest goes back.
    core_ResetHooks();
    // Force feedback plays on the joystick's devices: it goes first.
    ffb_ResetGlobals();
    joy_Reset();
    // Whatever lives in the heaps is let go before the heaps themselves.
    config_FreeGlobal();
    text_ReleaseTables();
    sys_ResetMouseHandlers();
    file_ResetHandles();  // the folder listings too
    file_ResetLoadLog();
    key_InitState();
    errlog_Reset();
    game_ResetFlags();
    math_ResetFixed();
    math_ResetRender();
    text_ResetTokenizer();
    sysinfo_Reset();
    sys_SetClock(nullptr);
    sys_ClearTimer();
    sys_ResetStackTrace();
    sys_Reset();
    mem_Reset();
}
