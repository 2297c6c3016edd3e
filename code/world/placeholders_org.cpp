// Until the soldier's path following is built, a soldier keeps no action
// value.
#include "world/group.h"

void org_SetActionValue(DCB*, int32_t) {}
