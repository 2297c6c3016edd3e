// Until the mission events exist the world's load reads and resets none.
#include "mission/mission.h"

void mission_ResetEvents() {}
void mission_LoadEvents(BmsStream*) {}
