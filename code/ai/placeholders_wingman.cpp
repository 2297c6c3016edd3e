// Until the squad commands exist their menu draws nothing.
// On its own, so that a fake can record it.
#include "ai/ai.h"

void wingman_Draw() {}
