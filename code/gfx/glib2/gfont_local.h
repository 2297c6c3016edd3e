// What the font file reader and the system-font renderer share.
#pragma once

#include <cstdint>

#include "gfx/glib2/gfont.h"

// Makes page's texture and material of f from its 256 x 256 pixels
// (0xAARRGGBB, rows top to bottom), under the page's cache name.
void font_MakePage(GFont* f, int32_t page, const uint32_t* pixels);
