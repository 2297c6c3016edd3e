// Font files made in code: glyph c sits in a box (c % 16) pixels wide (or
// as wide as asked, up to 16) and 16 high, at column (c % 16) x 16 and row
// (c - 32) / 16 x 16 of its page, so that every measure and drawn extent is
// a whole number of pixels. The
// boxes are inked, everything else on a page is transparent black.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "gfx/format/fnt0.h"

struct Fnt0Spec {
    uint32_t referenceWidth = 800;
    int32_t pages = 1;
    int32_t spacing = 1;
    bool lowerOnPage1 = false;  // the letters a to z on page 1, the rest on page 0
    uint32_t ink = 0xFFFFFFFFu;
    int32_t width = -1;  // of every box; -1: c % 16
};

inline size_t fnt0_GlyphOffset(uint32_t code) {
    return kFnt0GlyphsOffset + (code - kFnt0FirstCode) * sizeof(Fnt0Glyph);
}

inline void fnt0_Put(std::vector<uint8_t>& file, size_t at, const void* value) { std::memcpy(&file[at], value, 4); }

inline std::vector<uint8_t> fnt0_Make(const Fnt0Spec& spec = {}) {
    const int32_t pages = spec.pages < 0 ? 0 : spec.pages;
    std::vector<uint8_t> file(kFnt0PagesOffset + size_t(pages) * kFnt0PageBytes, 0);
    std::memcpy(&file[0], kFnt0Magic, 4);
    fnt0_Put(file, offsetof(Fnt0Header, referenceWidth), &spec.referenceWidth);
    fnt0_Put(file, offsetof(Fnt0Header, pageCount), &spec.pages);
    fnt0_Put(file, offsetof(Fnt0Header, spacing), &spec.spacing);
    for (uint32_t c = 32; c < 256; ++c) {
        const uint32_t page = spec.lowerOnPage1 && c >= 'a' && c <= 'z' ? 1 : 0;
        const uint32_t x = (c % 16) * 16, y = (c - 32) / 16 * 16;
        const uint32_t w = spec.width >= 0 ? uint32_t(spec.width) : c % 16;
        const float cell[4] = {x / 256.0f, y / 256.0f, (x + w) / 256.0f, (y + 16) / 256.0f};
        const size_t at = fnt0_GlyphOffset(c);
        fnt0_Put(file, at, &page);
        for (int i = 0; i < 4; ++i) fnt0_Put(file, at + 4 + 4 * size_t(i), &cell[i]);
        if (page >= uint32_t(pages)) continue;
        for (uint32_t row = y; row < y + 16; ++row)
            for (uint32_t col = x; col < x + w; ++col)
                fnt0_Put(file, kFnt0PagesOffset + page * kFnt0PageBytes + (size_t(row) * 256 + col) * 4, &spec.ink);
    }
    return file;
}
