// Until the AI exists the entry points that the world's reset and person
// set-up reach make nothing: no controller and no team.
#include "ai/ai.h"

void AITeam::AddMember(AIController*) {}
void ai_FreeAllControllers() {}
void ai_CreateTeams() {}
AIController* ai_GetController(DCB*) { return nullptr; }
AITeam* ai_GetTeam(int32_t) { return nullptr; }
