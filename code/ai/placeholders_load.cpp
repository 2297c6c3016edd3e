// The AI's part of the mission load until the AI exists: no nodes to read.
#include "ai/ai.h"

void ainode_Reset() {}
void ainode_LoadForMission() {}
void ainode_InitPathSearch() {}
void ai_ResetData() {}
void wingman_Load() {}
