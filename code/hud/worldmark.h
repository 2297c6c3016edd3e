// Lines, arrows and circles given in world coordinates, projected with the
// frame's HUD projection and drawn on the main canvas. The blend value 0
// draws opaque lines, 1 to 255 blended lines of that alpha; any other
// value draws nothing.
#pragma once

#include <cstdint>

#include "runtime/math_fixed.h"

// The screen projection the HUD frame sets from the current view: the
// screen centre and the focal length in pixels (16.16) and the view's
// matrix, which turns world points into view space (x depth, y left, z up).
struct HudProjection {
    int32_t centreX, centreY, focal;
    FixMatrix view;
};
// Frame lifetime: set at the start of each HUD frame.
extern HudProjection hud_Projection;
void hud_ResetProjection();

// 1 when the line was drawn: not when both ends lie at depth 0.5 or less;
// an end behind that depth is moved onto it along the line.
int32_t hud_DrawWorldLine(const FixVec* a, const FixVec* b, uint32_t colour, int32_t blend);
// The shaft a-b and, when it was drawn, a head of three lines near b; 1
// when the shaft was drawn.
int32_t hud_DrawWorldArrow(const FixVec* a, const FixVec* b, uint32_t colour, int32_t blend);
// A horizontal ring of eight chords around the centre (radius 16.16): the
// number of chords drawn.
int32_t hud_DrawWorldCircle(const FixVec* centre, int32_t radius, uint32_t colour, int32_t blend);
