// The shared no-op and constant handlers, one overload per slot type.
#include "world/objclass_types.h"

void sys_Nop(DCB*, int32_t, int32_t) {}
void sys_Nop(DCB*) {}
const void* sys_Nop(DCB*, int32_t, FixPose*, DCB**) { return nullptr; }
int32_t sys_Nop(ObjNetIO*) { return 0; }
void sys_Nop(ModelRecord*, int32_t, DCB*, int32_t) {}
FixMatrix* sys_Nop(ModelRecord*, DCB*) { return nullptr; }
int32_t sys_ReturnZero(ObjNetIO*) { return 0; }
FixMatrix* sys_ReturnZero(ModelRecord*, DCB*) { return nullptr; }
int32_t sys_ReturnOne(ObjNetIO*) { return 1; }
