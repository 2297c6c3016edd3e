// Until the scripted insertions exist none arrives. On its own, so that a
// fake can record them.
#include "world/group.h"

void mission_SpawnEscort(uint32_t, int32_t) {}
void mission_SpawnInsertion(uint32_t, int32_t) {}
