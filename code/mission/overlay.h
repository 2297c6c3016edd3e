// The small services the in-game screens share: the four overlay fonts
// chosen by the canvas width, the standard framed box "stdbox" with its
// title, the mission's triggered texts, the score field table's look-ups and
// the screenshot writer. Main thread only.
#pragma once

#include <cstdint>

struct Canvas;

// The overlay fonts are game_Fonts 0 (bold), 1 (normal: box titles, labels,
// critical errors), 2 (display) and 3 (large display). Canvas widths up to
// 640 take the small class, widths below 1024 the medium one, wider ones
// the large one; the class names the two text fonts and the base their
// scale is counted from.
struct OverlayFontClass {
    const char* bold;
    const char* normal;
    int32_t base;
};
OverlayFontClass font_ClassForWidth(int32_t width);
// Frees the four fonts and loads them for the width: fonts 0 and 1 from the
// class at (width << 16) / base, fonts 2 and 3 ("Impac22b.fnt",
// "Impac38b.fnt") at (width << 16) / 800. A missing file leaves its record
// without font.
void font_LoadForWidth(int32_t width);

// The "stdbox" texture box between opposite corners (x0, y0) and (x1, y1) of
// the canvas's 1024 x 768 virtual screen, its cells at canvas width x
// 0.000625, with the title in font 1 left in a gap of the top edge: white
// with a drop shadow at (x0 + 15, y0 + 2) for stdbox_Draw and stdbox_DrawEx
// (alpha 0..255), without shadow at (x0 + 20, y0 + 2) and opaque for
// stdbox_DrawOpaque. An empty or null title leaves no gap. Without the box
// only the title is drawn.
void stdbox_DrawEx(Canvas* canvas, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const char* title,
                   int32_t alpha);
void stdbox_DrawOpaque(Canvas* canvas, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const char* title);

// Triggered text n (the mission table's "Triggered Text", key "ID%03i") as a
// game message in the default colour; 0 when the mission has no such text.
int32_t text_ShowTriggeredText(int32_t n);

// cmap_Toggle (mission.h): an opening of the command map shows the mission
// tab while the player object's flag word is 0x1000000 or the host's start
// delay runs, else the map tab, with the open sound; a closing plays the
// close sound. The pending mouse messages go and the cursor is recentred.

// The multiplayer respawn screen over a dead player's view (nothing once
// the game is over): the running timers at the right; without spawn points
// the respawn prompt in green; otherwise, from 60 game frames after the
// death on, the tactical map zooming from the player to the spawn area
// over the next 60 frames, the prompt and the side's line.
void overlay_DrawRespawnScreen();
// The world rectangle the respawn map shows framesSinceDeath after the
// death (from frame 60 on), from the player's position (16.16) towards the
// spawn area's box: t = (frames - 60) / 60 in 0..1, the centre the player's
// x cos(t pi/2) + the area's x (1 - cos), the half sizes the area's x (t t
// + t) / 2.
void overlay_RespawnMapArea(int32_t framesSinceDeath, int32_t playerX, int32_t playerY, int32_t minX,
                            int32_t minY, int32_t maxX, int32_t maxY, int32_t* centreX, int32_t* centreY,
                            int32_t* halfX, int32_t* halfY);

// The score field table: entries in order up to the one without a name.
struct ScoreField {
    uint32_t value;
    const char* name;
};
// The first entry of that value, or of exactly that name; none for a
// missing table, an empty table or no match.
const ScoreField* score_FindFieldByValue(const ScoreField* table, uint32_t value);
const ScoreField* score_FindFieldByName(const ScoreField* table, const char* name);

// Screenshots: "SS%05d.pcx", or "SS%05d.tga" while bit 1 of
// game_DebugOptions asks for demo capture. A file is only ever made new
// (never over one that exists, nor through a link planted in its name); the
// number goes on from the last one taken, and past 99999 nothing is
// written. Both formats take the size of the picture the snapshot reads
// (the current render target), not the viewport's. 1 when a file was
// written.
constexpr int32_t kScreenshotNumbers = 99999;
int32_t screenshot_Save();
// The next number each format tries: the search goes on from the last shot
// rather than from 0 each time. Process lifetime; the reset starts both at 0.
struct ScreenshotNumbers {
    int32_t pcx, tga;
};
extern ScreenshotNumbers screenshot_Next;
void screenshot_Reset();

// The file bytes of a width x height picture of 0xAARRGGBB pixels (top row
// first), written to the open descriptor with the work buffer of
// screenshot_WorkBytes bytes for that width and format (the PCX line grows
// with the width); false when a write fails. PCX: version 5, three
// run-length coded planes of the even-rounded width a row. TGA: type 10, 24
// bits, rows bottom up, packets of at most 128 pixels running on from one
// row into the next.
uint32_t screenshot_WorkBytes(int32_t width, int32_t tga);
bool screenshot_WritePcx(int fd, const uint32_t* pixels, int32_t width, int32_t height, uint8_t* work);
bool screenshot_WriteTga(int fd, const uint32_t* pixels, int32_t width, int32_t height, uint8_t* work);
