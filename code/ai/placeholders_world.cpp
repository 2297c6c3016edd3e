// Until the AI exists the entry points that the world's reset reaches make
// nothing, and the class handlers of its vehicles do nothing and carry no
// network state (-1).
#include "ai/ai.h"

void ai_FreeAllControllers() {}
void ai_CreateTeams() {}
void aiheli_ClassMessage(DCB*, int32_t, int32_t) {}
void aiheli_Spawn(DCB*) {}
void aiveh_ClassMessage(DCB*, int32_t, int32_t) {}
void aiveh_Spawn(DCB*) {}
int32_t aiveh_NetState(ObjNetIO*) { return -1; }
