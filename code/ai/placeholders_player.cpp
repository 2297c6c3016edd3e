// Until the AI brains and team tasks exist nothing flies and no room is taken.
// On their own, so that a test can put its recording versions in their place.
#include "ai/ai.h"

int32_t ai_IsObjectAloft(const DCB*) { return 0; }
void ai_StartPlayerTeamRoomAttack() {}
