// Until the AI brains and team tasks exist nothing flies and the player's
// team has no room to take down. On their own, so that a test can put its
// recording versions in their place.
#include "ai/ai.h"

int32_t ai_IsObjectAloft(const DCB*) { return 0; }
void ai_StartPlayerTeamRoomAttack() {}
