// Until the front end's profiles exist the current profile carries the
// pistol, the rifle and the grenade.
#include "frontend/frontend.h"

const char* fe_GetProfileLoadout() { return "M9,M16,Frag"; }
