// Missions, scripts and cinematics: what the program shell sets for them.
#pragma once

#include <cstdint>

struct Canvas;

// "/LOADBAR": the loading screen shows its progress as a number.
extern int32_t loadscreen_BarOn;

// The standard framed box, with a title on its edge, from (x1, y1) to
// (x2, y2) of the canvas's virtual screen.
void stdbox_Draw(Canvas* canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const char* title,
                 int32_t alpha);
