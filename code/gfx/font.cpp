// Game text fonts over the layer's bitmap font: loading a record, the six
// draws and the virtual ones, the measures, the word wrap and the wrapped
// box.
#include "gfx/font.h"

#include <cstring>

#include "gfx/gfx_game.h"
#include "gfx/glib2/gfont.h"
#include "runtime/file.h"
#include "runtime/mem.h"

namespace {

constexpr float kTextDepth = 0.5f;
constexpr char kCarriageReturn = '\r', kLineFeed = '\n', kSpace = ' ';
// Continuation lines of a word wrap start this many blanks in.
constexpr int32_t kWrapIndentBlanks = 2;

// The values are the layer's own mode bits, so font_Draw can combine them directly with the
// depth-test bit.
enum class Align : uint32_t { Left = 0, Centre = GFONT_CENTRE, Right = GFONT_RIGHT };

// Guards the draws and measures. After a failed load a record has its scales but no font, so the
// scales alone prove nothing.
bool font_Held(const FontRecord* record) { return record != nullptr && record->font != nullptr; }

// Truncated toward zero; past the range of the result it stays at the
// nearest limit, and NaN gives 0.
int32_t font_Truncate(float v) {
    // Only NaN differs from itself. The limits are tested before the cast because converting a
    // float outside the int32_t range is undefined; 2147483648.0f is used since INT32_MAX has no
    // exact float.
    if (!(v == v)) return 0;
    if (v >= 2147483648.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Brings box positions, summed in 64 bits, back to the 32-bit coordinates the draws take.
int32_t font_Clamp(int64_t v) {
    return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
}

// A size in font units at a record's scale.
int32_t font_ToPixels(int32_t units, float scale) { return font_Truncate(static_cast<float>(units) * scale); }

// The colour as the device takes it: red, green and blue halved, alpha
// forced opaque or kept.
uint32_t font_DeviceColour(uint32_t colour, bool keepAlpha) {
    // The mask drops the bit that each component's shift pushes into its neighbour: 0xFF804020
    // becomes 0xFF402010.
    return (colour >> 1 & 0x7F7F7F) | (keepAlpha ? colour & 0xFF000000 : 0xFF000000);
}

int32_t font_Draw(const FontRecord* record, int32_t x, int32_t y, const char* text, uint32_t colour,
                  uint8_t flags, Align align, bool keepAlpha) {
    if (!font_Held(record)) return 0;
    const uint32_t mode =
        static_cast<uint32_t>(align) | ((flags & kFontDrawDepthTested) != 0 ? uint32_t{GFONT_DEPTHTEST} : 0u);
    return record->font->DrawText(static_cast<float>(x), static_cast<float>(y),
                                  font_DeviceColour(colour, keepAlpha), text, record->scaleX, record->scaleY,
                                  mode, kTextDepth);
}

// Only the anchor point is converted, in the local copies of x and y; the glyph size still comes
// from the record's scales. Without a conversion callback the point is used as screen pixels.
int32_t font_DrawVirtual(const FontRecord* record, int32_t x, int32_t y, const char* text, uint32_t colour,
                         uint8_t flags, Align align) {
    if (gfx_Game.virtualToScreen != nullptr) gfx_Game.virtualToScreen(&x, &y);
    return font_Draw(record, x, y, text, colour, flags, align, false);
}

// Font units; 0 for no text.
int32_t font_UnitWidth(const GFont* font, const char* text) {
    GFontSize size{0, 0};
    font->GetTextSize(text, &size);
    return size.width;
}

int32_t font_UnitCharWidth(const GFont* font, uint8_t c) {
    GFontSize size{0, 0};
    font->GetCharSize(c, &size);
    return size.width;
}

// Where the first line of text breaks at width from start: the blank
// turned into the break, or none when the text stays one line.
char* font_WrapBreak(const GFont* font, char* text, int32_t width, int64_t start) {
    if (font_UnitWidth(font, text) < width + start) return nullptr;
    int64_t at = start;
    char* space = nullptr;
    for (char* c = text; *c != '\0'; ++c) {
        // The blank is noted before its own width is tested, so a blank that passes the limit can
        // still be the break. With 9-unit glyphs, start 0 and width 50, "AB CD EF" reaches 50
        // after D and 60 at the second blank, which is returned.
        if (*c == kSpace) space = c;
        // Each character takes one unit more than its width. The cast keeps codes 128 to 255 from
        // turning negative where char is signed.
        at += static_cast<int64_t>(font_UnitCharWidth(font, static_cast<uint8_t>(*c))) + 1;
        // This is null if no blank came before the limit; font_WordWrap then stops and leaves the
        // rest as one line.
        if (at > width) return space;
    }
    return nullptr;
}

// The width in font units of [begin, end), the text cut at end meanwhile.
int32_t font_PieceWidth(const GFont* font, const char* begin, char* end) {
    // The text must be writable, and end may be its terminating NUL, where the cut changes
    // nothing.
    const char kept = *end;
    *end = '\0';
    const int32_t width = font_UnitWidth(font, begin);
    *end = kept;
    return width;
}

void font_DrawPiece(const FontRecord* record, const char* begin, char* end, int64_t left, int64_t boxWidth,
                    int64_t y, int32_t alignment, uint32_t colour) {
    // A box at left 100 and 200 wide centres its text on 200 or ends it at 300. The Alpha draws
    // keep the caller's alpha, and flags of 0 mean no depth test.
    const char kept = *end;
    *end = '\0';
    if (alignment == kFontWrapCentre)
        font_DrawCenterAlpha(record, font_Clamp(left + boxWidth / 2), font_Clamp(y), begin, colour, 0);
    else if (alignment == kFontWrapRight)
        font_DrawRightAlpha(record, font_Clamp(left + boxWidth), font_Clamp(y), begin, colour, 0);
    else
        font_DrawLeftAlpha(record, font_Clamp(left), font_Clamp(y), begin, colour, 0);
    *end = kept;
}

}  // namespace

void font_InitRecord(FontRecord* record) { *record = FontRecord{}; }

void font_Load(const char* name, FontRecord* record, uint32_t scale) {
    // Must come before the scales are set, because font_Free zeroes the whole record.
    font_Free(record);
    // 65536 gives a scale of 1.0 and 32768 gives 0.5. The scales stay set even when the load fails
    // below.
    record->scaleX = record->scaleY = static_cast<float>(scale) / 65536.0f;
    GFont* font = GFont::Create();
    if (font == nullptr) return;
    void* file = file_LoadFileEx(name);
    const bool built = file != nullptr && font->InitFromMemory(file, mem_BlockSize(file)) == 0;
    // The file's block is freed whether or not the font was built from it.
    if (file != nullptr) mem_FreeMem(file);
    if (!built) {
        GFont::Release(font);
        return;
    }
    // The record takes ownership only of a fully built font; one that failed to build has been
    // released above.
    record->font = font;
}

int32_t font_Free(FontRecord* record) {
    if (record->font != nullptr) {
        // The pages go first, while the font that holds them still exists.
        record->font->ReleasePages();
        GFont::Release(record->font);
    }
    *record = FontRecord{};
    return 0;
}

int32_t font_DrawLeft(const FontRecord* record, int32_t x, int32_t y, const char* text, uint32_t colour,
                      uint8_t flags) {
    return font_Draw(record, x, y, text, colour, flags, Align::Left, false);
}
int32_t font_DrawLeftAlpha(const FontRecord* record, int32_t x, int32_t y, const char* text, uint32_t colour,
                           uint8_t flags) {
    return font_Draw(record, x, y, text, colour, flags, Align::Left, true);
}
int32_t font_DrawCenter(const FontRecord* record, int32_t x, int32_t y, const char* text, uint32_t colour,
                        uint8_t flags) {
    return font_Draw(record, x, y, text, colour, flags, Align::Centre, false);
}
int32_t font_DrawCenterAlpha(const FontRecord* record, int32_t x, int32_t y, const char* text,
                             uint32_t colour, uint8_t flags) {
    return font_Draw(record, x, y, text, colour, flags, Align::Centre, true);
}
int32_t font_DrawRight(const FontRecord* record, int32_t x, int32_t y, const char* text, uint32_t colour,
                       uint8_t flags) {
    return font_Draw(record, x, y, text, colour, flags, Align::Right, false);
}
int32_t font_DrawRightAlpha(const FontRecord* record, int32_t x, int32_t y, const char* text, uint32_t colour,
                            uint8_t flags) {
    return font_Draw(record, x, y, text, colour, flags, Align::Right, true);
}

// The virtual draws have no form that keeps alpha: font_DrawVirtual always asks for opaque.
int32_t font_DrawVirtualLeft(const FontRecord* record, int32_t x, int32_t y, const char* text,
                             uint32_t colour, uint8_t flags) {
    return font_DrawVirtual(record, x, y, text, colour, flags, Align::Left);
}
int32_t font_DrawVirtualCenter(const FontRecord* record, int32_t x, int32_t y, const char* text,
                               uint32_t colour, uint8_t flags) {
    return font_DrawVirtual(record, x, y, text, colour, flags, Align::Centre);
}
int32_t font_DrawVirtualRight(const FontRecord* record, int32_t x, int32_t y, const char* text,
                              uint32_t colour, uint8_t flags) {
    return font_DrawVirtual(record, x, y, text, colour, flags, Align::Right);
}

int32_t font_TextWidth(const char* text, const FontRecord* record) {
    if (!font_Held(record)) return 0;
    // The whole width is scaled and then truncated once, so 7 units at 0.5 give 3 pixels. Adding
    // up widths truncated one by one can come out smaller.
    return font_ToPixels(font_UnitWidth(record->font, text), record->scaleX);
}

int32_t font_CharHeight(uint8_t character, const FontRecord* record) {
    if (!font_Held(record)) return 0;
    GFontSize size{0, 0};
    record->font->GetCharSize(character, &size);
    return font_ToPixels(size.height, record->scaleY);
}

void font_TextSize(const char* text, const FontRecord* record, int32_t* width, int32_t* height) {
    *width = *height = 0;
    // Both results are already 0 here, so the caller gets defined values without a font; neither
    // pointer may be null.
    if (!font_Held(record)) return;
    GFontSize size{0, 0};
    record->font->GetTextSize(text, &size);
    *width = font_ToPixels(size.width, record->scaleX);
    *height = font_ToPixels(size.height, record->scaleY);
}

// Works in font units throughout and ignores the record's scales, so a width in pixels must be
// converted by the caller. The text is changed for good: each chosen blank becomes a NUL, and the
// next line starts right after it.
int32_t font_WordWrap(const FontRecord* record, char* text, int32_t width, int32_t startOffset) {
    if (!font_Held(record) || text == nullptr) return 0;
    const GFont* font = record->font;
    const int64_t indent = int64_t{kWrapIndentBlanks} * font_UnitCharWidth(font, kSpace);
    int64_t start = startOffset;
    int32_t lines = 1;
    // The count starts at 1 and grows with each break, so text that needs no break, even an empty
    // one, is one line.
    for (char* line = text; char* space = font_WrapBreak(font, line, width, start); ++lines) {
        *space = '\0';
        line = space + 1;
        // From the second line on, the indent replaces startOffset.
        start = indent;
    }
    return lines;
}

int32_t font_DrawWrapped(char* text, const FontRecord* record, int32_t left, int32_t top, int32_t right,
                         int32_t bottom, int32_t alignment, uint32_t colour, int32_t linesToSkip) {
    if (!font_Held(record) || text == nullptr) return 0;
    const int64_t boxWidth = int64_t{right} - left;
    // Turns the box into font units so pieces can be measured unscaled: 300 pixels at scale 1.5
    // are 200 units. A scale of 0 gives infinity, which font_Truncate turns into INT32_MAX.
    const int32_t maxWidth = font_Truncate(static_cast<float>(boxWidth) / record->scaleX);
    if (maxWidth <= 0) return 0;
    const GFont* font = record->font;
    const int32_t lineHeight = font_CharHeight('I', record);
    int64_t y = top;
    int32_t lines = 0;
    for (char* line = text;;) {
        char* space = nullptr;
        char* end = line;  // where the line stops; what follows it is dropped
        for (; *end != '\0' && *end != kCarriageReturn; ++end) {
            if (*end == kSpace) space = end;
            // Measures up to and including the current glyph. The loop has not reached the NUL, so
            // end + 1 is still inside the string.
            if (font_PieceWidth(font, line, end + 1) > maxWidth) {
                // Falls back to the last blank so the word moves whole to the next line; otherwise
                // end stays on the glyph that passed the limit.
                if (space != nullptr) end = space;
                break;
            }
        }
        const bool last = *end == '\0';
        // Skipped lines are measured and counted but do not move y, so the first line shown sits
        // at top.
        if (lines >= linesToSkip) {
            if (end == line) {
                // Nothing is drawn for an empty line; with a line height of 17 it moves down 8.
                y += lineHeight >> 1;
            } else {
                font_DrawPiece(record, line, end, left, boxWidth, y, alignment, colour);
                y += lineHeight;
            }
        }
        ++lines;
        // Tested before the bottom limit, so text whose last line just fits answers 0 and not a
        // line count.
        if (last) return 0;
        if (top != bottom && y + lineHeight > bottom) return lines;
        // Steps over the one character that ended the line: the blank, the carriage return or the
        // glyph that did not fit.
        line = end + 1;
        // Makes a carriage return and line feed pair a single break.
        if (*line == kLineFeed) ++line;
    }
}
