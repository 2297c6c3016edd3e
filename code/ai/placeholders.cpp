// Until the AI exists its entry points do nothing and no wingman menu opens.
#include "ai/ai.h"

void ainode_FreeAll() {}
void ainode_FreePathSearch() {}
int32_t wingman_OpenMenu(DCB*) { return 0; }
