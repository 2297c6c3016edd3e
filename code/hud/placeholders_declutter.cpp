// Until the HUD's declutter table exists every level shows the same HUD.
// On its own, so that a test can put its recording version in its place.
#include "hud/hud.h"

void hud_SetDeclutterLevel(int32_t) {}
