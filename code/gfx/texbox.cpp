// The texture-box table: adding, finding, building and clearing boxes.
#include "gfx/texbox.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "gfx/image.h"
#include "runtime/mem.h"

namespace {

// Texture flags of the box's textures and material flags of its materials.
constexpr uint32_t kFrameTextureFlags = 0x140000;  // alpha kept, one level
constexpr uint32_t kTileTextureFlags = 0x40000;
constexpr uint32_t kEmblemTextureFlags = 0x40000;
constexpr uint32_t kCentreTextureFlags = 0x100000;
constexpr uint32_t kFrameMaterialFlags = 0x651;
constexpr uint32_t kFrameMaterialMode = 2;
constexpr uint32_t kEmblemMaterialFlags = 0x622;
constexpr uint32_t kCentreMaterialFlags = 0x651;

// The name is the prefix followed by the record's address, so the same kind of texture in two
// boxes gets two names. A rebuilt box comes up with the same names again, which is why
// texbox_Build releases the old textures before it makes new ones.
GTexture* texbox_MakeTexture(const char* prefix, const TextureBox* box, const uint32_t* pixels, int32_t width,
                             int32_t height, int32_t variant, uint32_t flags) {
    char name[48];
    std::snprintf(name, sizeof name, "%s%p", prefix, static_cast<const void*>(box));
    return GTexture::CreateFromPixels(name, pixels, width, height, variant, flags);
}

// Materials go before the textures they were made from. The pointers in the record are left as
// they were, so the caller has to null them or zero the record before the box is used or released
// again.
void texbox_ReleaseObjects(TextureBox* box) {
    for (GMaterial* m : {box->frameMaterial, box->centreMaterial, box->emblemMaterial})
        if (m != nullptr) GMaterial::Release(m);
    for (GTexture* t : {box->frameTexture, box->tileTexture, box->centreTexture, box->emblemTexture})
        if (t != nullptr) GTexture::Release(t);
}

// The 4 by 4 grid of the sheet: the bottom edge of row 3 is the height
// rounded down to a multiple of 4, like every other edge.
void texbox_FillCells(TextureBox* box, int32_t sheetWidth, int32_t sheetHeight) {
    // Column and row of each cell, in the order of the kCell enum; a change to one needs the same
    // change to the other. Entry 9, kCellTab, is column 1 of row 3, and entry 11, kCellCentre, is
    // column 1 of row 1. Column 3 of the sheet is not used.
    static constexpr int8_t kColumn[kTexboxCells] = {0, 1, 2, 0, 2, 0, 1, 2, 0, 1, 2, 1};
    static constexpr int8_t kRow[kTexboxCells] = {0, 0, 0, 1, 1, 2, 2, 2, 3, 3, 3, 1};
    // The cell size is rounded down, while the coordinates below are divided by the full sheet
    // size. A sheet 130 wide has cells of 32 with edges at 0, 32, 64 and 96, and its last 2
    // columns belong to no cell.
    const int32_t cw = sheetWidth >> 2, ch = sheetHeight >> 2;
    const float w = static_cast<float>(sheetWidth), h = static_cast<float>(sheetHeight);
    for (int32_t i = 0; i < kTexboxCells; ++i) {
        const int32_t c = kColumn[i], r = kRow[i];
        // Both edges are moved by half a sheet pixel. On a sheet 128 wide the top cell, column 1,
        // runs from 32.5 / 128 to 64.5 / 128.
        box->cells[i] = TexboxCell{cw,
                                   ch,
                                   (static_cast<float>(c * cw) + 0.5f) / w,
                                   (static_cast<float>(r * ch) + 0.5f) / h,
                                   (static_cast<float>((c + 1) * cw) + 0.5f) / w,
                                   (static_cast<float>((r + 1) * ch) + 0.5f) / h};
    }
}

// The centre cell (column 1, row 1 of the grid) as its own texture.
void texbox_MakeCentre(TextureBox* box, const ImageDesc& sheet) {
    // The same rounding as in texbox_FillCells, so the texture is exactly as large as
    // cells[kCellCentre] says. texbox_Draw relies on that when it divides by the cell's size to
    // repeat the texture.
    const int32_t cw = sheet.width >> 2, ch = sheet.height >> 2;
    auto* block = static_cast<uint32_t*>(
        mem_GetMemEx(static_cast<uint32_t>(cw) * static_cast<uint32_t>(ch) * 4, 32, 0, "temp"));
    // Without the block the centre texture and material stay null, and texbox_Draw leaves out the
    // centre but still draws the frame.
    if (block == nullptr) return;
    const auto* pixels = static_cast<const uint32_t*>(sheet.pixels);
    // Row y of the cell is sheet row ch + y from column cw on. In a 128 by 128 sheet the first row
    // copied starts at pixel 32 * 128 + 32 = 4128.
    for (int32_t y = 0; y < ch; ++y)
        std::memcpy(block + static_cast<size_t>(y) * cw, pixels + static_cast<size_t>(ch + y) * sheet.width + cw,
                    static_cast<size_t>(cw) * 4);
    box->centreTexture = texbox_MakeTexture("BoxCtr", box, block, cw, ch, 0, kCentreTextureFlags);
    if (box->centreTexture != nullptr) box->centreMaterial = GMaterial::Create(box->centreTexture, kCentreMaterialFlags);
    mem_FreeMem(block);
}

// A null file name counts as a failed read, and so does a picture that loads without pixels.
bool texbox_Read(ImageDesc* desc, const char* fileName) {
    return fileName != nullptr && img_LoadTga(desc, fileName) == kImgOk && desc->pixels != nullptr;
}

}  // namespace

// Names are not checked for duplicates: a second box of the same name gets its own record, but
// texbox_FindByName keeps returning the first. The pointer leads into the table itself and stands
// for an unused record once texbox_ClearAll has run.
TextureBox* texbox_Add(const char* name) {
    TexboxTable& t = texbox_Table;
    if (t.count >= kTexboxMax) {
        Ghw::Log("Too many texture boxes (max is 8)\n");
        return nullptr;
    }
    TextureBox* box = &t.boxes[t.count++];
    std::snprintf(box->name, sizeof box->name, "%s", name != nullptr ? name : "");
    return box;
}

TextureBox* texbox_FindByName(const char* name) {
    if (name == nullptr) return nullptr;
    TexboxTable& t = texbox_Table;
    for (int32_t i = 0; i < t.count; ++i)
        if (strcasecmp(t.boxes[i].name, name) == 0) return &t.boxes[i];
    return nullptr;
}

void texbox_Build(TextureBox* box, const char* frameFile, const char* tileFile, const char* emblemFile) {
    if (box == nullptr) return;
    ImageDesc sheet, tile, emblem;
    // All three are initialised before any read, because the reads stop at the first failure while
    // the end of the function frees all three.
    img_InitImage(&sheet);
    img_InitImage(&tile);
    img_InitImage(&emblem);
    // A sheet under 4 pixels a side has cells of no pixels: no box.
    const bool ok = texbox_Read(&sheet, frameFile) && texbox_Read(&tile, tileFile) && sheet.width >= 4 &&
                    sheet.height >= 4;
    if (ok) {
        // The emblem is optional, so its failure does not stop the build. The height test keeps
        // the aspect division below from dividing by zero.
        const bool hasEmblem = texbox_Read(&emblem, emblemFile) && emblem.height > 0;
        // Nothing of the old box is touched until the sheet and the tile pattern are in memory, so
        // a failed read leaves a box built earlier still drawable.
        texbox_ReleaseObjects(box);
        // The pointers now lead to released objects, and several of the steps below are
        // conditional; without the nulls a skipped step would leave a stale pointer behind.
        box->frameTexture = box->tileTexture = box->centreTexture = box->emblemTexture = nullptr;
        box->frameMaterial = box->centreMaterial = box->emblemMaterial = nullptr;
        box->frameTexture = texbox_MakeTexture("BoxTexA", box, static_cast<const uint32_t*>(sheet.pixels),
                                               sheet.width, sheet.height, 0, kFrameTextureFlags);
        box->tileTexture = texbox_MakeTexture("BoxTexB", box, static_cast<const uint32_t*>(tile.pixels),
                                              tile.width, tile.height, 1, kTileTextureFlags);
        // The frame material needs both textures. If either is missing it stays null, and
        // texbox_Draw takes that as a box not to be drawn.
        if (box->frameTexture != nullptr && box->tileTexture != nullptr)
            box->frameMaterial =
                GMaterial::Create2(box->frameTexture, box->tileTexture, kFrameMaterialFlags, kFrameMaterialMode);
        // Zero is what texbox_Draw reads as no emblem, so a rebuild must not keep the aspect of an
        // earlier one.
        box->emblemAspect = 0.0f;
        if (hasEmblem) {
            box->emblemTexture = texbox_MakeTexture("BoxMG", box, static_cast<const uint32_t*>(emblem.pixels),
                                                    emblem.width, emblem.height, 0, kEmblemTextureFlags);
            if (box->emblemTexture != nullptr) {
                box->emblemMaterial = GMaterial::Create(box->emblemTexture, kEmblemMaterialFlags);
                box->emblemAspect = static_cast<float>(emblem.width) / static_cast<float>(emblem.height);
            }
        }
        texbox_FillCells(box, sheet.width, sheet.height);
        texbox_MakeCentre(box, sheet);
        // texbox_Draw divides screen positions by these to repeat the tile pattern.
        box->tileWidth = static_cast<float>(tile.width);
        box->tileHeight = static_cast<float>(tile.height);
        // The insets are the same for every sheet and are multiplied by the draw's scale: at scale
        // 0.5 the centre area starts 8 pixels in from the left and 12 down from the top.
        box->insetLeft = 16;
        box->insetTop = 24;
        box->insetRight = 16;
        box->insetBottom = 24;
    }
    img_FreeImage(&sheet);
    img_FreeImage(&tile);
    img_FreeImage(&emblem);
}

void texbox_ClearAll() {
    TexboxTable& t = texbox_Table;
    for (int32_t i = 0; i < t.count && i < kTexboxMax; ++i) {
        texbox_ReleaseObjects(&t.boxes[i]);
        // Zeroing the record drops the released pointers along with the name, and keeps records
        // past the count zero, as texbox_Add hands them out without clearing them.
        t.boxes[i] = TextureBox{};
    }
    t.count = 0;
}
