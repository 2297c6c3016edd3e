// Until the AI exists a person's team join finds no controller and no team.
// On their own, so that a test can put its recording versions in their place.
#include "ai/ai.h"

void AITeam::AddMember(AIController*) {}
AIController* ai_GetController(DCB*) { return nullptr; }
AITeam* ai_GetTeam(int32_t) { return nullptr; }
