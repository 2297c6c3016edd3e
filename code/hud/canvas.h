// The 2D canvas: the surface of all in-game 2D drawing. Screens are laid out
// on a virtual 1024 by 768 screen and scaled to the canvas's pixels; every
// line is clipped to the canvas's inclusive clip rectangle in integer
// arithmetic before the graphics layer draws it. Filled shapes are lines.
#pragma once

#include <cstdint>

struct FontRecord;

struct Canvas {
    int32_t width, height;               // pixels
    int32_t clipX0 = 0, clipY0 = 0;      // inclusive, pixels
    int32_t clipX1 = 0, clipY1 = 0;      // inclusive, pixels
};
// Process lifetime: the canvas of all in-game 2D drawing, sized by the
// display mode.
extern Canvas canvas_Main;

// A colour of 0 leaves that part out.
struct CanvasCircle {
    int32_t centreX, centreY, radius;  // pixels
    uint32_t outlineColour, fillColour;
};

constexpr int32_t kCanvasAlignLeft = 0;
constexpr int32_t kCanvasAlignRight = 1;
constexpr int32_t kCanvasAlignCentre = 2;

// A virtual point to pixels, in place: (width x + 384) / 1024 and
// (height y + 384) / 768, truncating toward zero.
void canvas_VirtualToScreen(const Canvas* canvas, int32_t* x, int32_t* y);
// Pixels back to the virtual screen, truncating; not an exact inverse. A
// canvas of no width or height keeps the point.
void canvas_ScreenToVirtual(const Canvas* canvas, int32_t* x, int32_t* y);
// The clip rectangle: the whole canvas, or as given (pixels, inclusive). An
// inverted rectangle (x1 < x0 or y1 < y0) lets no line through.
void canvas_ResetClip(Canvas* canvas);
void canvas_SetClip(Canvas* canvas, int32_t x0, int32_t y0, int32_t x1, int32_t y1);

// The line (x0, y0)-(x1, y1) clipped to the clip rectangle, its ends
// written back: 1 when something is left to draw, 0 (the ends untouched)
// when it lies outside or clips to a single point.
int32_t canvas_ClipLine(const Canvas* canvas, int32_t* x0, int32_t* y0, int32_t* x1, int32_t* y1);

// Lines, clipped; one that lies outside or clips to a single point draws
// nothing. In pixels: the graphics layer's line in its current 2D material,
// or blended with alpha 0..255. In virtual coordinates: opaque or blended.
void canvas_DrawLine(const Canvas* canvas, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour);
void canvas_DrawLineAlpha(const Canvas* canvas, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour,
                          uint32_t alpha);
void canvas_DrawLineScaled(const Canvas* canvas, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                           uint32_t colour);
void canvas_DrawLineScaledAlpha(const Canvas* canvas, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                uint32_t colour, uint32_t alpha);

// Text anchored at its left end, right end or centre (kCanvasAlign*); any
// other alignment draws nothing. At a virtual point, opaque or keeping the
// colour's alpha; at a pixel, opaque.
void canvas_DrawText(const Canvas* canvas, int32_t x, int32_t y, const char* text, const FontRecord* font,
                     uint32_t colour, int32_t alignment);
void canvas_DrawTextAlpha(const Canvas* canvas, int32_t x, int32_t y, const char* text, const FontRecord* font,
                          uint32_t colour, int32_t alignment);
void canvas_DrawTextUnscaled(const Canvas* canvas, int32_t x, int32_t y, const char* text,
                             const FontRecord* font, uint32_t colour, int32_t alignment);

// Pixels. The circle's fill is a row a pixel for cy - radius .. cy + radius
// - 1, its outline about 4.19 segments a pixel of radius (at most 137,254).
void canvas_DrawCircle(const Canvas* canvas, const CanvasCircle* circle);
void canvas_DrawRect(const Canvas* canvas, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour);
// Lines parallel to the longer side: the interior then the outline, or the
// whole rectangle, edges included, in one colour.
void canvas_FillRectByLines(const Canvas* canvas, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                            uint32_t outlineColour, uint32_t fillColour);
void canvas_FillRectByLinesIncl(const Canvas* canvas, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                uint32_t colour);

// Map symbols of half size s around (x, y).
void canvas_DrawDiamond(const Canvas* canvas, int32_t x, int32_t y, int32_t size, uint32_t colour);
void canvas_DrawOctagon(const Canvas* canvas, int32_t x, int32_t y, int32_t size, uint32_t colour);
void canvas_DrawTriangle(const Canvas* canvas, int32_t x, int32_t y, int32_t size, uint32_t colour);
void canvas_DrawPlus(const Canvas* canvas, int32_t x, int32_t y, int32_t size, uint32_t colour);
void canvas_DrawCross(const Canvas* canvas, int32_t x, int32_t y, int32_t size, uint32_t colour);
