// Until the AI exists there are no brains to step and no link costs to age.
#include "ai/ai.h"

void ai_StepBrains() {}
void ainode_DecayLinkCosts() {}
