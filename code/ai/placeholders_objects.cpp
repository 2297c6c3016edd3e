// Until the AI's brains exist what objects and missions ask of them is lost.
// A removed object leaves nothing to forget, no event is listed, the
// mission's words reach no brain and the nearest waypoint is the first.
#include "ai/ai.h"

void ai_ForgetObject(DCB*) {}
void ai_ReleaseController(DCB*) {}
int32_t ai_AddEvent(const AIEvent*) { return 0; }
uint16_t ai_BrainIndex(const AIBrain*) { return 0; }
void brain_ClearOrder(AIBrain*, int32_t) {}
void brain_SetHold(AIBrain*, int32_t) {}
void brain_SetRamp(AIBrain*, int32_t, int32_t, int32_t) {}
void brain_SetPatrol(AIBrain*, uint32_t, uint32_t, uint32_t) {}
void ai_MovePersonToTeam(DCB*, int32_t, int32_t) {}
int32_t ai_NearestWaypointInGroup(DCB*, int32_t) { return 0; }
void ainode_LeaveNode(DCB*) {}
