// How the graphics placeholders answer, for the tests of their callers.
// Goes away with the placeholders.
#pragma once

#include <cstdint>

struct FontRecord;

// A text draw as the font was asked for it: "left", "center" or "right".
using GfxFontRecorder = void (*)(const char* align, const FontRecord* record, int32_t x, int32_t y,
                                 const char* text, uint32_t colour, uint8_t flags);

// Texts are drawn nowhere, and handed to the recorder when there is one.
struct GfxPlaceholderSetup {
    GfxFontRecorder fontRecorder = nullptr;
};
extern GfxPlaceholderSetup gfx_Placeholder;

// The word wrap answers through a test's font when one is given, else as a
// record without a font does (no lines).
using GfxWordWrap = int32_t (*)(FontRecord* record, char* text, int32_t width, int32_t startOffset);
struct GfxGamePlaceholderSetup {
    GfxWordWrap wordWrap = nullptr;
    int32_t segmentedDraw = 1;  // the model draws' switches
    int32_t skinnedDraw = 1;
};
extern GfxGamePlaceholderSetup gfx_GamePlaceholder;
