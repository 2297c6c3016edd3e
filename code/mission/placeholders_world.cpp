// Until the missions code exists the entry points that the world's tables
// and loads reach do nothing.
#include "mission/mission.h"

void mission_ResetEvents() {}
void mission_LoadEvents(BmsStream*) {}
