// Until the world's sight lines exist every line is clear.
#include "world/world.h"

int32_t los_TestEyeLine(DCB*, DCB*, const FixVec*, const FixVec*, int32_t, int32_t) { return 1; }
