// Process lifetime: the system manager's record and words, apart from the
// window they drive, so that the heaps (which take their sizes from the
// record) need no window layer. sys_ResetManager and sys_Reset (sys.cpp)
// set them back.
#include "runtime/sys.h"

SysMgrRecord SysMgr;
int32_t sys_AppActive = 1;
int32_t sys_MinimizeOnDeactivate = 1;
uintptr_t sys_StackTop = 0;
