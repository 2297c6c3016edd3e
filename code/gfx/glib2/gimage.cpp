// The image object: its life on the list of images, the cutting of a
// picture into tiles and the drawing of the whole picture or of one cell.
#include "gfx/glib2/gimage.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "gfx/glib2/ghw_local.h"
#include "gfx/glib2/gmaterial.h"
#include "gfx/glib2/gtexture.h"

namespace {

// Splits a 32-bit picture into equally sized textures and puts it back together on screen by
// walking those tiles. Load fills the tile array in row order, and the drawing calls read it back:
// each applies a tile's material, then draws the part of the texture that holds picture pixels.
// Draw covers all tile rows, while the two cell calls first let cell_Find pick one row and its v
// range. Images hang on one module-wide list, which IsLive searches before Load or a drawing call
// touches the image. An image must be loaded before it is drawn, and a new Load drops the old
// tiles first.
constexpr int32_t kOutsidePicture = -65280;
constexpr uint32_t kCellSpecular = 0xFF000000;
// Two triangles of a quad, each cut into at most seven new vertices.
constexpr uint32_t kClipVertices = 4 + 2 * 7;

// Process lifetime: the list of images (emptied by gimage_ResetProcess).
struct ImageModule {
    GImage* head;
};
ImageModule s_image;

bool tile_TextureLive(const GImageTile& t) { return GTexture::IsLive(t.textureRef); }

bool tile_MaterialLive(const GImageTile& t) { return GMaterial::IsLive(t.materialRef); }

// Releases what of the tile is still its own; the tile keeps nothing.
void tile_Release(GImageTile& t) {
    // Each object is tested just before its own release, so a texture that went away with its
    // material is not released a second time.
    if (tile_MaterialLive(t)) GMaterial::Release(t.material);
    if (tile_TextureLive(t)) GTexture::Release(t.texture);
    t = GImageTile{};
}

void image_ReleaseTiles(GImage* image) {
    // Walks the whole fixed array rather than across times down, so it does not depend on the
    // counts being right; slots never filled hold null refs.
    for (GImageTile& t : image->tiles) tile_Release(t);
    image->tilesAcross = image->tilesDown = 0;
}

// Applies the tile's material; false when its texture or material was
// destroyed under it, and the tile is not to be drawn. A tile that never
// had one draws with whatever is bound.
bool tile_Apply(const GImageTile& t) {
    const bool hadTexture = t.textureRef.object != nullptr;
    const bool hadMaterial = t.materialRef.object != nullptr;
    if ((hadTexture && !tile_TextureLive(t)) || (hadMaterial && !tile_MaterialLive(t))) return false;
    if (hadMaterial) GMaterial::Apply(t.material, 0);
    return true;
}

// Doubles from 1 until the side or the limit is reached: side 300 gives 512 under a limit of 2048,
// but 256 under a limit of 256. The result is at least 1 even for a limit of 0, because Load
// divides by it.
uint32_t side_Tile(int32_t side, uint32_t limit) {
    const uint32_t want = side > 0 ? static_cast<uint32_t>(side) : 1;
    if (limit == 0) limit = 1;
    uint32_t p = 1;
    while (p < want && p < limit) p <<= 1;
    return p < limit ? p : limit;
}

// Half a texel in texture units. Added to both ends of a range it shifts the range without
// changing its length: 44 used columns of 256 run from 0.5/256 to 44.5/256.
float texel_Centre(uint32_t size) { return 0.5f / static_cast<float>(size); }

// The texture's u range over a tile's used columns, through texel centres.
void tile_URange(const GImageTile& t, float* left, float* right) {
    *left = texel_Centre(t.tileWidth);
    *right = static_cast<float>(t.usedWidth) / static_cast<float>(t.tileWidth) + texel_Centre(t.tileWidth);
}

// What DrawCell and DrawCellColor share: the cell's row of tiles and its v
// range, or the failure result.
struct CellRows {
    uint32_t row;
    float vTop, vBottom;
};

int32_t cell_Find(const GImage* image, int32_t cell, CellRows* out) {
    // Widened to 64 bits before multiplying, so a huge cell number cannot wrap round into the
    // picture.
    const int64_t top = static_cast<int64_t>(cell) * image->cellHeight;
    const int64_t bottom = (static_cast<int64_t>(cell) + 1) * image->cellHeight;
    if (top < 0 || bottom > image->height) return kOutsidePicture;
    int64_t rowStart = 0;
    for (uint32_t r = 0; r < image->tilesDown; ++r) {
        const GImageTile& t = image->tiles[r * image->tilesAcross];
        // Only the cell's top picks the row. With rows of 64 and cells of 32, cell 2 has its top
        // at 64, which is row 1 at offset 0, and v runs from 0.5/64 to 32.5/64.
        if (top >= rowStart && top < rowStart + t.usedHeight) {
            const float h = static_cast<float>(t.tileHeight);
            out->row = r;
            out->vTop = static_cast<float>(top - rowStart) / h + texel_Centre(t.tileHeight);
            out->vBottom = static_cast<float>(bottom - rowStart) / h + texel_Centre(t.tileHeight);
            return kGhwOk;
        }
        rowStart += t.usedHeight;
    }
    // Reached when no row holds the top, as when the image has no tile rows at all.
    return kGhwFailed;
}

TLVertex cell_Vertex(float x, float y, float depth, uint32_t colour, float u, float v) {
    // Filled by position, so the order must match TLVertex; the same u, v pair is given twice.
    return TLVertex{x, y, depth, 1.0f, colour, kCellSpecular, u, v, u, v};
}

}  // namespace

void gimage_ResetProcess() {
    // Must come before the module is cleared: with the head gone, the images could no longer be
    // found and freed.
    GImage::DestroyAll();
    s_image = ImageModule{};
}

GImage::GImage()
    : header(kGImage),
      loaded(0),
      width(0),
      height(0),
      cellHeight(0),
      tiles{},
      tilesAcross(0),
      tilesDown(0),
      next(s_image.head) {
    // The initialiser of next has already read the old head, so overwriting it here loses nothing.
    s_image.head = this;
}

GImage::~GImage() {
    image_ReleaseTiles(this);
    // Walks the links themselves rather than the images, so unlinking the head needs no case of
    // its own.
    for (GImage** p = &s_image.head; *p != nullptr; p = &(*p)->next) {
        if (*p == this) {
            *p = next;
            break;
        }
    }
}

GImage* GImage::Create() { return new (std::nothrow) GImage; }

// Compares addresses and never reads through the argument, so a pointer to an image already
// deleted may be passed. A new image at the same address does count as live.
bool GImage::IsLive(const GImage* image) {
    if (image == nullptr) return false;
    for (const GImage* p = s_image.head; p != nullptr; p = p->next)
        if (p == image) return true;
    return false;
}

// The loop ends because the destructor takes the image off the list, which moves the head on.
void GImage::DestroyAll() {
    while (s_image.head != nullptr) delete s_image.head;
}

void GImage::ChooseTileSize(int32_t w, int32_t h, uint32_t* tileWidth, uint32_t* tileHeight) {
    CapsSummary caps{};
    Ghw::GetCaps(&caps);
    if (tileWidth != nullptr) *tileWidth = side_Tile(w, caps.maxTextureWidth);
    if (tileHeight != nullptr) *tileHeight = side_Tile(h, caps.maxTextureHeight);
}

int32_t GImage::Load(GImage* image, const uint32_t* pixels, int32_t w, int32_t h, uint32_t materialFlags,
                     uint32_t textureFlags) {
    if (!IsLive(image)) return kGhwFailed;
    // Done before the arguments are checked, so a refused load leaves the image empty instead of
    // keeping the old picture.
    image_ReleaseTiles(image);
    image->loaded = 0;
    image->width = image->height = image->cellHeight = 0;
    if (pixels == nullptr || w < 1 || h < 1) return kGhwFailed;
    uint32_t tw = 1, th = 1;
    ChooseTileSize(w, h, &tw, &th);
    // Division rounded up: a width of 300 with tiles of 256 gives 555 / 256 = 2 columns.
    const uint32_t across = (static_cast<uint32_t>(w) + tw - 1) / tw;
    const uint32_t down = (static_cast<uint32_t>(h) + th - 1) / th;
    // Guards the fixed tile array, so it must precede the loops that write to it; the product is
    // taken in 64 bits so it cannot wrap.
    if (static_cast<uint64_t>(across) * down > kGImageMaxTiles) return kGhwFailed;

    image->width = w;
    image->height = h;
    image->loaded = 1;
    const size_t tilePixels = static_cast<size_t>(tw) * th;
    uint32_t* buffer = new (std::nothrow) uint32_t[tilePixels];
    if (buffer == nullptr) return kGhwFailed;
    image->tilesAcross = across;
    image->tilesDown = down;
    for (uint32_t r = 0; r < down; ++r) {
        for (uint32_t c = 0; c < across; ++c) {
            const uint32_t number = r * across + c;
            GImageTile& t = image->tiles[number];
            t.tileWidth = tw;
            t.tileHeight = th;
            const uint32_t left = c * tw, top = r * th;
            // The last column takes what is left: for width 300 and tiles of 256, column 1 starts
            // at 256 and uses 44.
            t.usedWidth = static_cast<uint32_t>(w) - left < tw ? static_cast<uint32_t>(w) - left : tw;
            t.usedHeight = static_cast<uint32_t>(h) - top < th ? static_cast<uint32_t>(h) - top : th;
            // The buffer still holds the previous tile. Clearing it keeps those pixels out of the
            // unused margin, whose first column the half-texel shift of the u range reaches.
            std::memset(buffer, 0, tilePixels * sizeof(uint32_t));
            // Source rows are w pixels apart and buffer rows tw apart, so the copy has to go row
            // by row.
            for (uint32_t y = 0; y < t.usedHeight; ++y)
                std::memcpy(buffer + static_cast<size_t>(y) * tw,
                            pixels + static_cast<size_t>(top + y) * static_cast<uint32_t>(w) + left,
                            t.usedWidth * sizeof(uint32_t));
            char name[64];
            std::snprintf(name, sizeof(name), "GIMG:%p:%ld", static_cast<void*>(image),
                          static_cast<long>(number));
            t.texture = GTexture::CreateFromPixels(name, buffer, static_cast<int32_t>(tw),
                                                   static_cast<int32_t>(th), 0, textureFlags | GTF_CLAMP);
            t.textureRef = gobject_Ref(t.texture != nullptr ? &t.texture->header : nullptr);
            // A tile whose texture could not be made gets no material and keeps null refs; the
            // load carries on and still reports success.
            if (t.texture != nullptr) {
                t.material = GMaterial::Create(t.texture, materialFlags);
                t.materialRef = gobject_Ref(t.material != nullptr ? &t.material->header : nullptr);
            }
        }
    }
    delete[] buffer;
    return kGhwOk;
}

int32_t GImage::LoadEx(GImage* image, const uint32_t* pixels, int32_t w, int32_t h, int32_t cells,
                       uint32_t materialFlags, uint32_t textureFlags) {
    const int32_t r = Load(image, pixels, w, h, materialFlags, textureFlags);
    // Set after Load, which zeroes it. Despite its name, cells is the height of one cell, not how
    // many there are.
    if (r == kGhwOk) image->cellHeight = cells;
    return r;
}

int32_t GImage::Draw(GImage* image, const GhwRect* rect, uint32_t colour) {
    if (!IsLive(image) || !image->loaded || rect == nullptr) return kGhwFailed;
    // A loaded image has sides of at least 1, so neither division meets zero. A 300-wide picture
    // in a 600-wide rect has scale 2, and its tiles of 256 and 44 columns cover 512 and 88.
    const float sx = static_cast<float>(rect->right - rect->left) / static_cast<float>(image->width);
    const float sy = static_cast<float>(rect->bottom - rect->top) / static_cast<float>(image->height);
    Ghw::SetDrawColor(colour);
    float y = static_cast<float>(rect->top);
    for (uint32_t r = 0; r < image->tilesDown; ++r) {
        const GImageTile* row = &image->tiles[r * image->tilesAcross];
        // The first tile speaks for the row, as all tiles of a row use the same height.
        const float rowBottom = y + static_cast<float>(row[0].usedHeight) * sy;
        float x = static_cast<float>(rect->left);
        for (uint32_t c = 0; c < image->tilesAcross; ++c) {
            const GImageTile& t = row[c];
            const float right = x + static_cast<float>(t.usedWidth) * sx;
            if (tile_Apply(t)) {
                GhwRectF uv{};
                tile_URange(t, &uv.left, &uv.right);
                uv.top = texel_Centre(t.tileHeight);
                uv.bottom = static_cast<float>(t.usedHeight) / static_cast<float>(t.tileHeight) +
                            texel_Centre(t.tileHeight);
                const GhwRectF screen{x, y, right, rowBottom};
                Ghw::DrawQuad(&uv, &screen);
            }
            // Advances even when the tile was not drawn, so a lost tile leaves a gap and its
            // neighbours stay in place.
            x = right;
        }
        y = rowBottom;
    }
    return kGhwOk;
}

int32_t GImage::DrawCell(GImage* image, const GhwRect* rect, uint32_t colour, int32_t cell) {
    if (!IsLive(image) || !image->loaded || rect == nullptr) return kGhwFailed;
    // Set before the cell is looked up, so the draw colour changes even when the cell turns out to
    // be outside the picture.
    Ghw::SetDrawColor(colour);
    const float sx = static_cast<float>(rect->right - rect->left) / static_cast<float>(image->width);
    CellRows cr{};
    if (const int32_t r = cell_Find(image, cell, &cr); r != kGhwOk) return r;
    const GImageTile* row = &image->tiles[cr.row * image->tilesAcross];
    float x = static_cast<float>(rect->left);
    for (uint32_t c = 0; c < image->tilesAcross; ++c) {
        const GImageTile& t = row[c];
        const float right = x + static_cast<float>(t.usedWidth) * sx;
        if (tile_Apply(t)) {
            // The two zeros are placeholders that tile_URange fills; v is the same for the whole
            // row.
            GhwRectF uv{0, cr.vTop, 0, cr.vBottom};
            tile_URange(t, &uv.left, &uv.right);
            const GhwRectF screen{x, static_cast<float>(rect->top), right, static_cast<float>(rect->bottom)};
            Ghw::DrawQuad(&uv, &screen);
        }
        x = right;
    }
    return kGhwOk;
}

int32_t GImage::DrawCellColor(GImage* image, const float* corners, uint32_t colour, int32_t cell) {
    if (!IsLive(image) || !image->loaded || corners == nullptr) return kGhwFailed;
    Ghw::SetDrawColor(colour);
    CellRows cr{};
    if (const int32_t r = cell_Find(image, cell, &cr); r != kGhwOk) return r;
    const float depth = draw2d_Depth();
    // Both triangles share the diagonal from corner 0 to corner 2, so together they cover the
    // quad.
    const uint16_t triangles[2][3] = {{0, 1, 2}, {0, 2, 3}};
    const GImageTile* row = &image->tiles[cr.row * image->tilesAcross];
    for (uint32_t c = 0; c < image->tilesAcross; ++c) {
        const GImageTile& t = row[c];
        if (!tile_Apply(t)) continue;
        float uLeft = 0, uRight = 0;
        tile_URange(t, &uLeft, &uRight);
        TLVertex v[kClipVertices];
        // Rebuilt for each tile, since u differs and clipping adds vertices behind these four. The
        // corners run top left, top right, bottom right, bottom left of the cell's texture area.
        v[0] = cell_Vertex(corners[0], corners[1], depth, colour, uLeft, cr.vTop);
        v[1] = cell_Vertex(corners[2], corners[3], depth, colour, uRight, cr.vTop);
        v[2] = cell_Vertex(corners[4], corners[5], depth, colour, uRight, cr.vBottom);
        v[3] = cell_Vertex(corners[6], corners[7], depth, colour, uLeft, cr.vBottom);
        uint32_t count = 4;
        for (const uint16_t* triangle : triangles) {
            // Seven is the most corners a triangle can have after clipping to a rectangle: three,
            // plus one for each of the four sides.
            uint16_t fan[7];
            // The count carries over from the first triangle to the second, so the vertices added
            // for both share one array. Zero indices mean nothing is left to draw.
            const uint32_t n = Ghw::ClipTriangle(v, kClipVertices, &count, triangle, fan, 0);
            if (n > 0) Ghw::DrawIndexedPrimitive2D(gfx8::PT_TRIANGLEFAN, v, count, fan, n);
        }
    }
    return kGhwOk;
}
