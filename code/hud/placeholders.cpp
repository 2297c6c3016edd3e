// Until the HUD exists its entry points only record their calls.
#include "runtime/placeholders.h"
#include "hud/hud.h"

Canvas canvas_Main;
int32_t overlay_HelpShown = 0;
uint32_t overlay_TextColour = 0xFFFFFFFFu;
int32_t cmap_Open = 0;

void hud_SetVisibility(int32_t flags) { placeholder_Record("hud_SetVisibility(%i)", flags); }

void canvas_ResetClip(Canvas* canvas) {
    placeholder_Record("canvas_ResetClip(%ix%i)", canvas->width, canvas->height);
}
