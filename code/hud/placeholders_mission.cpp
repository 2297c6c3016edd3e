// Until the HUD's panels and overlays exist, what the mission's actions set
// of them changes nothing on the screen. On their own, so that a fake can
// record them.
#include "hud/hud.h"

void hud_SetPanelFlag(int32_t, int32_t) {}
void hud_SetLightElement(int32_t, int32_t) {}
void hud_SetMode(int32_t) {}
void overlay_ShowDirective(const char*, int32_t) {}
void overlay_SetObjectiveText(const char*, int32_t) {}
void overlay_DirectiveMessage(int32_t, int32_t, int32_t) {}
