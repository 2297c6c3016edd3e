// How the graphics fakes answer, for the program's tests.
#pragma once

#include <cstdint>

struct FontRecord;

// A text draw as the font was asked for it: "left", "center" or "right".
using GfxFontRecorder = void (*)(const char* align, const FontRecord* record, int32_t x, int32_t y,
                                 const char* text, uint32_t colour, uint8_t flags);

// Texts are drawn nowhere, and handed to the recorder when there is one.
struct GfxFakeSetup {
    GfxFontRecorder fontRecorder = nullptr;
};
extern GfxFakeSetup gfx_Fake;

// The word wrap answers through a test's font when one is given, else as a
// record without a font does (no lines).
using GfxWordWrap = int32_t (*)(FontRecord* record, char* text, int32_t width, int32_t startOffset);
struct GfxGameFakeSetup {
    GfxWordWrap wordWrap = nullptr;
    int32_t segmentedDraw = 1;  // the model draws' switches
    int32_t skinnedDraw = 1;
};
extern GfxGameFakeSetup gfx_GameFake;
// The setups and the font records back to their values at program start.
void gfx_ResetFake();
