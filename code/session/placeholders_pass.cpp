// Until the session code exists the simulation's calls of it stay local.
// No event is sent, a removal is a local destroy, and the local player's hit
// points are its object's and its second gauge is empty.
#include "combat/combat.h"
#include "session/session.h"
#include "world/world.h"

void server_RemoveObject(DCB* object) { dcb_Destroy(object); }

int32_t client_GetLocalHitPoints() { return player_LocalObject != nullptr ? player_LocalObject->hitPoints : 0; }
int32_t client_GetLocalSecondGauge() { return 0; }
void server_BroadcastObjectEvent(DCB*, int32_t) {}
