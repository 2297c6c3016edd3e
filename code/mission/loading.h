// The loading screen: a still picture with a busy bar whose blue pulse moves
// a cell each 300 ms and, with "/LOADBAR", the load's progress as three
// seven-segment digits. The loading sequence sets its steps; long loaders
// tick it so that the window stays alive. At a mission's end a dimmed
// picture shows while the menus reload. Main thread only.
#pragma once

#include <cstdint>

struct GImage;

constexpr uint32_t kLoadingRedrawMs = 300;
constexpr int32_t kLoadingBarCells = 16;
// Busy-bar cell colours; the pulse's brightest cell is 4.
extern const uint32_t kLoadingBarPalette[kLoadingBarCells];

// Mission lifetime: the picture (none while there is none; loadscreen_Image
// of the program's words), whether the single-player mission has a picture
// of its own, the picture's colour, the progress step 0..100, the tick of
// the last redraw and the pulse's position.
struct LoadingScreen {
    int32_t ownPicture;
    uint32_t pictureColour;
    int32_t step;
    uint32_t lastRedraw;
    int32_t animation;
    int32_t active;  // between loading_Begin and loading_End
};
extern LoadingScreen loading_Screen;
// The start of a load: the clock and the pulse reset so that the first
// progress call redraws at once, ticks drawing from now on. Its end: ticks
// draw nothing again, the picture released.
void loading_Begin();
void loading_End();
// The step set and the screen redrawn, unless the step is unchanged and
// the last redraw is less than 300 ms old. Window messages are pumped.
void loading_SetProgress(int32_t step);
// The current step again, for long loaders; nothing outside a load.
void loading_Tick();
// While the picture exists, the step through loading_SetProgress; the text
// itself is not drawn.
void loading_AddLine(const char* text, uint32_t colour, int32_t step);
// The picture for the mission: "<mission>.pcx" in single play when it
// exists (the own-picture flag set), else "loadscrn.pcx".
void loading_LoadPicture();
void loading_ReleasePicture();
// A picture read from a PCX file (a TGA file when the name ends in ".tga")
// and made with the material flags; none when the file gives no pixels.
GImage* loading_ReadPicture(const char* name, uint32_t materialFlags);
// The busy bar into a screen rectangle, the pulse at the animation count.
void loading_DrawBar(float x0, float y0, float x1, float y1, int32_t animation);
// "mnurelod.pcx" dimmed over the whole screen in two complete frames, so
// that both buffers hold it; nothing without the file.
void loading_ShowReloadPicture();
// Back to the values at program start (the graphics layer's reset destroys
// the picture).
void loading_Reset();
