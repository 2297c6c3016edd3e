// Until the AI exists the world's reset makes none and AI vehicles do nothing.
// The vehicles' class handlers carry no network state (-1).
#include "ai/ai.h"

void ai_FreeAllControllers() {}
void ai_CreateTeams() {}
void aiheli_ClassMessage(DCB*, int32_t, int32_t) {}
void aiheli_Spawn(DCB*) {}
void aiveh_ClassMessage(DCB*, int32_t, int32_t) {}
void aiveh_Spawn(DCB*) {}
int32_t aiveh_NetState(ObjNetIO*) { return -1; }
