// Until the HUD's hit marks exist incoming fire shows nothing.
#include "hud/hud.h"

void hud_AddHitIndicator(DCB*, const FixVec*, int32_t) {}
