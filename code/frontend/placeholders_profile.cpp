// Until the profiles exist the player carries the pistol, rifle and grenade.
#include "frontend/frontend.h"

const char* fe_GetProfileLoadout() { return "M9,M16,Frag"; }
