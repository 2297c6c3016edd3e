// The player profiles' part of the mission load until the front end exists.
#include "frontend/frontend.h"

void plrsave_BuildMpDescription() {}
