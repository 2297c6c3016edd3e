// Until the front end's menus exist the in-game menu draws nothing.
// On its own, so that a fake can record it.
#include "frontend/frontend.h"

void fe_MenuOverlayFrame() {}
