// Until the scripted insertions exist there is no slot to empty.
// On its own, so that a fake can record it.
#include "world/world.h"

void rescue_ClearSlots() {}
