// Until the object labels exist there are none to count down.
// On its own, so that a fake can record it.
#include "world/world.h"

void label_UpdateTimed() {}
