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
