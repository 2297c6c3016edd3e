// How the graphics placeholders answer, for the start-up tests. Goes away
// with the placeholders.
#pragma once

#include <cstdint>

struct FontRecord;

// A text draw as the font was asked for it: "left", "center" or "right".
using GfxFontRecorder = void (*)(const char* align, const FontRecord* record, int32_t x, int32_t y,
                                 const char* text, uint32_t colour, uint8_t flags);

// As one working device: initialised, one device with a name, identifier
// and capability summary, and a device that can be created. Texts are drawn
// nowhere, and handed to the recorder when there is one.
struct GfxPlaceholderSetup {
    int32_t initResult = 0;
    int32_t deviceCount = 1;
    int32_t createResult = 0;
    uint32_t frames = 0;  // scenes presented
    GfxFontRecorder fontRecorder = nullptr;
};
extern GfxPlaceholderSetup gfx_Placeholder;
