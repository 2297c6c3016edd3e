// The HUD's screen projection, with its reset; apart from the markers that
// draw with it, so that resetting it brings in no drawing.
#include "hud/worldmark.h"

// Frame lifetime: filled by the HUD frame from the view.
HudProjection hud_Projection;

void hud_ResetProjection() { hud_Projection = HudProjection{}; }
