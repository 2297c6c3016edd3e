// Drawing a texture box: the tiled centre, the emblem fitted into it, and
// the frame stretched from the sheet's cells, each as 2D strips.
#include "gfx/texbox.h"

namespace {

// With depth neither tested nor written, the order of the draws alone decides what lies on top:
// centre first, then emblem, then frame.
constexpr uint32_t kBoxStateFlags = GMAT_NOZWRITE | GMAT_NOZTEST;
// The vertex colours come without alpha; texbox_Draw puts its own into the top byte.
constexpr uint32_t kBoxGrey = 0x7F7F7F;
constexpr uint32_t kEmblemGrey = 0x282828;

// A strip of the rectangle whose second coordinates repeat once per tile.
void texbox_Strip(TLVertex (&v)[4], const GhwRectF& uv, const GhwRectF& rect, float tileWidth,
                  float tileHeight, uint32_t colour) {
    const float xs[2] = {rect.left, rect.right}, ys[2] = {rect.top, rect.bottom};
    const float us[2] = {uv.left, uv.right}, vs[2] = {uv.top, uv.bottom};
    // Bit 0 of i picks left or right and bit 1 top or bottom, giving top left, top right, bottom
    // left, bottom right. A triangle strip needs this zigzag to cover the rectangle.
    for (int32_t i = 0; i < 4; ++i) {
        const float x = xs[i & 1], y = ys[i >> 1];
        // The second coordinates come from the screen position and not from the piece, so the tile
        // pattern runs on without a break from one piece to the next. With tiles 64 wide, x = 64
        // gives 64.5 / 64, just into the second tile.
        v[i] = TLVertex{x,  y,          0.5f, 1.0f, colour, 0xFF000000u, us[i & 1], vs[i >> 1], (x + 0.5f) / tileWidth,
                        (y + 0.5f) / tileHeight};
    }
}

int32_t texbox_Piece(const TexboxCell& cell, float x0, float y0, float x1, float y1, const TextureBox& box,
                     uint32_t colour) {
    return texbox_DrawPiece(GhwRectF{cell.u0, cell.v0, cell.u1, cell.v1}, GhwRectF{x0, y0, x1, y1},
                            box.tileWidth, box.tileHeight, colour);
}

}  // namespace

int32_t texbox_DrawPiece(const GhwRectF& uv, const GhwRectF& rect, float tileWidth, float tileHeight,
                         uint32_t colour) {
    TLVertex v[4];
    texbox_Strip(v, uv, rect, tileWidth, tileHeight, colour);
    return Ghw::DrawPrimitive2D(gfx8::PT_TRIANGLESTRIP, v, 4);
}

void texbox_Draw(const TextureBox* box, int32_t left, int32_t top, int32_t right, int32_t bottom,
                 int32_t tabWidth, float scale, uint32_t alpha) {
    if (box == nullptr || box->frameMaterial == nullptr) return;
    // Alpha has to lie in 0 to 255, as higher bits are shifted out. An alpha of 128 gives
    // 0x807F7F7F.
    const uint32_t colour = alpha << 24 | kBoxGrey;
    const float l = static_cast<float>(left), t = static_cast<float>(top);
    const float r = static_cast<float>(right), b = static_cast<float>(bottom);

    // The centre area, its cell repeating once per cell size on the screen.
    const GhwRectF area{l + static_cast<float>(box->insetLeft) * scale, t + static_cast<float>(box->insetTop) * scale,
                        r - static_cast<float>(box->insetRight) * scale,
                        b - static_cast<float>(box->insetBottom) * scale};
    const TexboxCell& centre = box->cells[kCellCentre];
    if (box->centreMaterial != nullptr) {
        GMaterial::Apply(box->centreMaterial, kBoxStateFlags);
        TLVertex v[4];
        const float cw = static_cast<float>(centre.width), ch = static_cast<float>(centre.height);
        // The first coordinates come from screen pixels too, so the centre picture repeats instead
        // of stretching: with a cell 32 wide, an area of 320 pixels shows it 10 times. The scale
        // moves the area's edges but does not change the size of the repeats.
        texbox_Strip(v, GhwRectF{(area.left + 0.5f) / cw, (area.top + 0.5f) / ch, (area.right + 0.5f) / cw,
                                 (area.bottom + 0.5f) / ch},
                     area, box->tileWidth, box->tileHeight, colour);
        Ghw::DrawPrimitive2D(gfx8::PT_TRIANGLESTRIP, v, 4);
    }

    // The emblem keeps its aspect, centred in the area.
    if (box->emblemMaterial != nullptr && box->emblemAspect > 0.0f) {
        GMaterial::Apply(box->emblemMaterial, kBoxStateFlags);
        const float aspect = box->emblemAspect;
        const float w = area.right - area.left, h = area.bottom - area.top;
        GhwRectF fit = area;
        // The side that runs out first decides the size. An area of 200 by 200 with aspect 2 has
        // 200 <= 400, so the emblem takes the full width and a height of 100, 50 on each side of
        // the middle. An area of 300 by 100 with aspect 1 takes the other branch, and the emblem
        // is 100 wide.
        if (w <= h * aspect) {
            const float cy = (area.top + area.bottom) * 0.5f;
            fit.top = cy - w / 2.0f / aspect;
            fit.bottom = cy + w / 2.0f / aspect;
        } else {
            const float cx = (area.left + area.right) * 0.5f;
            fit.left = cx - h / 2.0f * aspect;
            fit.right = cx + h / 2.0f * aspect;
        }
        // The emblem's material is made from one texture, so there is no tile size to pass; 1
        // keeps the division in texbox_Strip defined.
        texbox_DrawPiece(GhwRectF{0.0f, 0.0f, 1.0f, 1.0f}, fit, 1.0f, 1.0f, alpha << 24 | kEmblemGrey);
    }

    // The frame: the top row (with the tab when there is one), the sides and the bottom row.
    GMaterial::Apply(box->frameMaterial, kBoxStateFlags);
    const TexboxCell* c = box->cells;
    // All cells of a sheet have the same size, so the top left one gives the thickness of every
    // edge and the size of every corner.
    const float w = static_cast<float>(c[kCellTopLeft].width) * scale;
    const float h = static_cast<float>(c[kCellTopLeft].height) * scale;
    float x = l + w;
    if (tabWidth == 0) {
        texbox_Piece(c[kCellTopLeft], l, t, x, t + h, *box, colour);
    } else {
        // With a tab, the row 3 cells replace the plain corner and the start of the top edge. For
        // l = 100, w = 16 and tabWidth = 80 the tab spans 116 to 196, its right end 196 to 212,
        // and the plain top edge begins at 212.
        texbox_Piece(c[kCellTabLeft], l, t, x, t + h, *box, colour);
        // tabWidth is added as it is, while w and h already contain the scale.
        const float tabEnd = x + static_cast<float>(tabWidth);
        texbox_Piece(c[kCellTab], x, t, tabEnd, t + h, *box, colour);
        texbox_Piece(c[kCellTabRight], tabEnd, t, tabEnd + w, t + h, *box, colour);
        x = tabEnd + w;
    }
    texbox_Piece(c[kCellTop], x, t, r - w, t + h, *box, colour);
    texbox_Piece(c[kCellTopRight], r - w, t, r, t + h, *box, colour);
    // The sides are stretched only along their length, between the corners; the corners keep the
    // cell's scaled size however large the box is.
    texbox_Piece(c[kCellLeft], l, t + h, l + w, b - h, *box, colour);
    texbox_Piece(c[kCellRight], r - w, t + h, r, b - h, *box, colour);
    texbox_Piece(c[kCellBottomLeft], l, b - h, l + w, b, *box, colour);
    texbox_Piece(c[kCellBottom], l + w, b - h, r - w, b, *box, colour);
    texbox_Piece(c[kCellBottomRight], r - w, b - h, r, b, *box, colour);
}
