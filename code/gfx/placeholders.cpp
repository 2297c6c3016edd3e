// Until the texture boxes exist their entry point does nothing.
#include "gfx/mission_gfx.h"

void texbox_ClearAll() {}
