// HUD, maps and in-game screens: what the program shell uses of them.
#pragma once

#include <cstdint>

// The 2D canvas: a target in coordinates of a 1024 by 768 virtual screen,
// scaled to the display.
struct Canvas {
    int32_t width, height;
};
extern Canvas canvas_Main;

// 0 hides the HUD ("/NOHUD"), 3 shows it.
void hud_SetVisibility(int32_t flags);
// The canvas takes its new size and resets its clip.
void canvas_ResetClip(Canvas* canvas);

// Overlay flags and colours the shell reads: the help screen is shown
// (command 9 flips it); the colour of overlay texts.
extern int32_t overlay_HelpShown;
extern uint32_t overlay_TextColour;
// 1 while the command map is open: the mouse then belongs to the map.
extern int32_t cmap_Open;
