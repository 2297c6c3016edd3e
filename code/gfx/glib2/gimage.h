// GImage, a 32-bit picture of any size shown on screen. A card may not take
// a texture as large as the picture, so it is cut into tiles no larger than
// the card's texture limit, each a texture with its own material. A picture
// can be drawn whole into a rectangle or, when it is a strip of cells of
// equal height stacked vertically, one cell at a time into a rectangle or
// onto any four-cornered quad, clipped to the 2D clip rectangle.
#pragma once

#include <cstdint>

#include "gfx/glib2/gobject.h"

struct GTexture;
struct GMaterial;
struct GhwRect;

constexpr uint32_t kGImageMaxTiles = 32;

// One tile: the texture's size (alike for every tile of an image) and the
// part of it holding picture pixels (smaller only in the last column or
// row). The refs tell a texture or material still the tile's own from one
// destroyed under it (Ghw::DestroyAllObjects), even when a newer object
// took its address; a null ref is a tile that never had one.
struct GImageTile {
    uint32_t tileWidth, tileHeight;
    uint32_t usedWidth, usedHeight;
    GTexture* texture;
    GMaterial* material;
    GObjectRef textureRef, materialRef;
};

struct GImage {
    GObject header;   // kind 3
    uint32_t loaded;  // 1 while tiles exist
    int32_t width, height;
    int32_t cellHeight;                 // rows of a cell; 0 after a plain load
    GImageTile tiles[kGImageMaxTiles];  // in row order, tilesAcross a row
    uint32_t tilesAcross, tilesDown;
    GImage* next;

    // Not loaded, at the head of the list of images. Images live on the
    // heap: Release and DestroyAll free them.
    GImage();
    ~GImage();
    GImage(const GImage&) = delete;
    GImage& operator=(const GImage&) = delete;

    // Null when memory runs out.
    static GImage* Create();
    // Releases the tiles' textures and materials and frees the image; -1
    // for null or an image not on the list.
    static int32_t Release(GImage* image);
    static void DestroyAll();
    static bool IsLive(const GImage* image);

    // The tile size of a width x height picture on the current card: each
    // side the smallest power of two not below the picture's, at most the
    // card's largest texture side, at least 1.
    static void ChooseTileSize(int32_t width, int32_t height, uint32_t* tileWidth, uint32_t* tileHeight);
    // Tiles anew from pixels 0xAARRGGBB, rows top to bottom, width each;
    // cellHeight becomes 0. -1, with no tile, for no pixels, a side below 1
    // or a picture needing more than kGImageMaxTiles tiles; -1 too when no
    // tile buffer can be had.
    static int32_t Load(GImage* image, const uint32_t* pixels, int32_t width, int32_t height,
                        uint32_t materialFlags, uint32_t textureFlags);
    // Load, then the cell height is kept.
    static int32_t LoadEx(GImage* image, const uint32_t* pixels, int32_t width, int32_t height,
                          int32_t cellHeight, uint32_t materialFlags, uint32_t textureFlags);

    // The whole picture stretched into rect in colour; -1 when not loaded.
    static int32_t Draw(GImage* image, const GhwRect* rect, uint32_t colour);
    // One cell stretched into rect: -1 when not loaded or no tile row holds
    // the cell's top, -65280 when the cell lies outside the picture. A cell
    // is drawn from one tile row.
    static int32_t DrawCell(GImage* image, const GhwRect* rect, uint32_t colour, int32_t cell);
    // One cell mapped onto the quad of four screen points {x0, y0, ... x3,
    // y3} in drawing order, clipped to the clip rectangle; results as
    // DrawCell. Each tile of a wide row maps onto the whole quad.
    static int32_t DrawCellColor(GImage* image, const float* corners, uint32_t colour, int32_t cell);
};

// The image module back to the program's start: every image destroyed.
void gimage_ResetProcess();
