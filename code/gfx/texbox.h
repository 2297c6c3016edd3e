// Texture boxes: the framed panels of the mission screens. A box is built
// once per mission from a sheet of frame cells, a tile pattern and an
// emblem, and drawn at any rectangle, scale and transparency, stretched
// from its cells with an optional tab in the top edge. At most 8 boxes
// live at once; the mission end clears them all.
#pragma once

#include <cstdint>

#include "gfx/glib2/ghw.h"
#include "gfx/glib2/gmaterial.h"
#include "gfx/glib2/gtexture.h"

constexpr int32_t kTexboxMax = 8;
constexpr uint32_t kTexboxNameSize = 32;  // with its terminator

// One piece of the frame sheet: its size in sheet pixels and its
// texture-coordinate rectangle.
struct TexboxCell {
    int32_t width, height;
    float u0, v0, u1, v1;
};

// The cells in the order of TextureBox::cells.
enum : int32_t {
    kCellTopLeft,
    kCellTop,
    kCellTopRight,
    kCellLeft,
    kCellRight,
    kCellBottomLeft,
    kCellBottom,
    kCellBottomRight,
    kCellTabLeft,
    kCellTab,
    kCellTabRight,
    kCellCentre,
    kTexboxCells
};

struct TextureBox {
    char name[kTexboxNameSize];  // compared without regard to case
    GTexture* frameTexture;      // the frame sheet
    GTexture* tileTexture;       // the tile pattern
    GTexture* centreTexture;     // the centre cell cut out of the sheet
    GTexture* emblemTexture;     // null when the emblem could not be read
    GMaterial* frameMaterial;    // sheet and tile pattern; null: the box draws nothing
    GMaterial* centreMaterial;
    GMaterial* emblemMaterial;
    TexboxCell cells[kTexboxCells];
    float tileWidth, tileHeight;
    int32_t insetLeft, insetTop, insetRight, insetBottom;  // of the centre area, unscaled pixels
    float emblemAspect;                                    // width / height; 0 without an emblem
};

// Mission lifetime: the table and the count of records in use (records
// past it are zero). texbox_ClearAll is its reset at the mission's end;
// texbox_ResetTable zeroes it for the process reset, after the layer has
// destroyed every texture and material the boxes held.
struct TexboxTable {
    TextureBox boxes[kTexboxMax];
    int32_t count;
};
extern TexboxTable texbox_Table;
void texbox_ResetTable();

// The next free record with the name (cut to 31 characters); null and a
// line in the device log once 8 are in use.
TextureBox* texbox_Add(const char* name);
// Reads the three TGA images and makes the box's textures, materials and
// cells. Without the frame sheet or the tile pattern the box is left as it
// was; without the emblem it draws none. A null box does nothing.
void texbox_Build(TextureBox* box, const char* frameFile, const char* tileFile, const char* emblemFile);
// The first record in use of the name, without regard to case; null if none.
TextureBox* texbox_FindByName(const char* name);
// The box over the screen rectangle (pixels), with a tab of tabWidth
// unscaled pixels in the top edge (0: none), its cells at scale times their
// size and alpha 0..255. A null box or one without a frame material draws
// nothing.
void texbox_Draw(const TextureBox* box, int32_t left, int32_t top, int32_t right, int32_t bottom,
                 int32_t tabWidth, float scale, uint32_t alpha);
// One rectangle as a strip of 4 pre-transformed vertices: the first
// coordinates the texture rectangle's corners, the second repeating once
// per tile in screen pixels. The device result.
int32_t texbox_DrawPiece(const GhwRectF& uv, const GhwRectF& rect, float tileWidth, float tileHeight,
                         uint32_t colour);
// Every box's materials and textures released, the records zeroed, the count 0.
void texbox_ClearAll();
