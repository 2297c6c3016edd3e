// Until the soldiers' path following exists none keeps an action value.
#include "world/group.h"

void org_SetActionValue(DCB*, int32_t) {}
