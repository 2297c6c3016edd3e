// The loading screen and the reload picture.
#include "mission/loading.h"

#include <cstdio>
#include <cstring>

#include "gfx/glib2/ghw.h"
#include "gfx/glib2/gimage.h"
#include "gfx/glib2/gmaterial.h"
#include "gfx/image.h"
#include "hud/canvas.h"
#include "mission/mission.h"
#include "runtime/ascii.h"
#include "runtime/file.h"
#include "runtime/file_extension.h"
#include "runtime/sys.h"
#include "runtime/sys_clock.h"
#include "session/session.h"

// Draws the loading screen and keeps the loaded picture. loading_LoadPicture picks and reads the
// image, loading_Begin starts the clock, and loading_SetProgress then decides on each call whether
// a redraw is due and, if so, has the picture, the bar and the optional number drawn in one scene.
// The state lies in loading_Screen and the image in loadscreen_Image, and loading_End gives the
// image back. The bar moves by the count of timed redraws and does not depend on the progress
// step.
const uint32_t kLoadingBarPalette[kLoadingBarCells] = {
    0xFF000000, 0xFF000064, 0xFF000A8C, 0xFF0028B4, 0xFF0050F0, 0xFF0028B4, 0xFF000A8C, 0xFF000064,
    0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000,
};

LoadingScreen loading_Screen{0, 0xFFFFFFFF, 0, 0, 0, 0};

namespace {

constexpr uint32_t kPictureWhite = 0xFFFFFFFF;
constexpr uint32_t kPictureHalf = 0xFF7F7F7F;
constexpr uint32_t kBarFill = 0xFF000000;
constexpr uint32_t kDigitColour = 0xFFFFFFFF;
constexpr uint32_t kBarMaterialFlags = 0x700000;
constexpr uint32_t kDigitMaterialFlags = 0x300000;
constexpr uint32_t kPictureFlags = 0x600;
constexpr uint32_t kPictureTextureFlags = 0x40000;
constexpr uint32_t kTriangleList = 4;
// The bar and the digit cell on the 1024 x 768 virtual screen.
constexpr int32_t kBarX = 368, kBarY = 732, kBarWidth = 286, kBarHeight = 15;
constexpr int32_t kDigitWidth = 6, kDigitHeight = 12;
// Indexed by the digit; bit n of an entry lights row n of the segment table in loading_DrawDigit.
constexpr uint8_t kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

void loading_WholeScreen(GhwRect* r) {
    *r = GhwRect{0, 0, canvas_Main.width, canvas_Main.height};
}

// One seven-segment digit with its top left at (x, y), segments w wide and
// the digit h high.
void loading_DrawDigit(uint8_t code, int32_t x, int32_t y, int32_t w, int32_t h) {
    struct Segment {
        int32_t x0, y0, x1, y1;
    };
    // The upright lines meet at y + w, so the digit only looks right while h is about twice w.
    const Segment s[7] = {
        {x + 1, y, x + w, y},                  // top
        {x + w, y + 1, x + w, y + w},          // upper right
        {x + w, y + w + 1, x + w, y + h},      // lower right
        {x + 1, y + h, x + w, y + h},          // bottom
        {x, y + w + 1, x, y + h},              // lower left
        {x, y + 1, x, y + w},                  // upper left
        {x + 1, y + w, x + w, y + w},          // middle
    };
    for (int32_t bit = 0; bit < 7; ++bit)
        if ((code >> bit & 1) != 0) Ghw::DrawLine(s[bit].x0, s[bit].y0, s[bit].x1, s[bit].y1);
}

void loading_DrawNumber(int32_t step, int32_t barCentreX, int32_t barCentreY) {
    Ghw::SetDrawColor(kDigitColour);
    if (GMaterial* m = Ghw::GetDefaultMaterial(1)) GMaterial::Apply(m, kDigitMaterialFlags);
    int32_t w = kDigitWidth, h = kDigitHeight;
    canvas_VirtualToScreen(&canvas_Main, &w, &h);
    // Since h is about twice w, this starts two digit widths left of the centre, and y starts half
    // a digit above it.
    int32_t x = barCentreX - h;
    const int32_t y = barCentreY - w;
    const int32_t v = step < 0 ? 0 : step;
    const int32_t digits[3] = {v / 100 % 10, v / 10 % 10, v % 10};
    for (int32_t i = 0; i < 3; ++i) {
        // A zero hundreds digit is left out before x moves on, so it leaves no gap: 45 draws "45",
        // 7 draws "07" and 100 draws "100".
        if (i == 0 && digits[0] == 0) continue;
        loading_DrawDigit(kSegments[digits[i]], x, y, w, h);
        x += w + 2;
    }
}

void loading_Redraw() {
    LoadingScreen& s = loading_Screen;
    // No scene, no frame: neither EndScene nor Present may follow a failed start.
    if (Ghw::BeginScene() != kGhwOk) return;
    Ghw::Clear(nullptr, 3);
    GhwRect screen;
    loading_WholeScreen(&screen);
    if (loadscreen_Image != nullptr) GImage::Draw(loadscreen_Image, &screen, s.pictureColour);
    int32_t x0 = kBarX, y0 = kBarY, x1 = kBarX + kBarWidth, y1 = kBarY + kBarHeight;
    // Both corners are converted as points, so the bar keeps its place and proportions at other
    // resolutions.
    canvas_VirtualToScreen(&canvas_Main, &x0, &y0);
    canvas_VirtualToScreen(&canvas_Main, &x1, &y1);
    loading_DrawBar(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1),
                    static_cast<float>(y1), s.animation);
    if (loadscreen_BarOn) loading_DrawNumber(s.step, (x0 + x1) / 2, (y0 + y1) / 2);
    Ghw::EndScene();
    Ghw::Present();
}

TLVertex loading_Vertex(float x, float y, uint32_t colour) {
    TLVertex v{};
    v.x = x;
    v.y = y;
    // An rhw of 1 goes with positions that are already in screen pixels.
    v.rhw = 1.0f;
    v.diffuse = colour;
    return v;
}

}  // namespace

GImage* loading_ReadPicture(const char* name, uint32_t materialFlags) {
    ImageDesc d;
    // Initialised before either loader runs, because img_FreeImage below is reached after a failed
    // read too.
    img_InitImage(&d);
    GImage* image = nullptr;
    const size_t length = std::strlen(name);
    const bool tga = length >= 4 && ascii_SameIgnoringCase(name + length - 4, ".tga");
    if ((tga ? img_LoadTga(&d, name) : img_LoadPcx(&d, name)) == kImgOk && d.pixels != nullptr) {
        image = GImage::Create();
        if (image != nullptr &&
            GImage::Load(image, static_cast<const uint32_t*>(d.pixels), d.width, d.height, materialFlags,
                         kPictureTextureFlags) != 0) {
            // An image that could not be filled is released here, so the caller gets either a
            // usable image, which it must release, or null.
            GImage::Release(image);
            image = nullptr;
        }
    }
    img_FreeImage(&d);
    return image;
}

void loading_Begin() {
    LoadingScreen& s = loading_Screen;
    s.animation = 0;
    // The first progress call finds the last redraw long past.
    s.lastRedraw = sys_GetTickCount() - kLoadingRedrawMs;
    s.active = 1;
}

void loading_End() {
    // Stops loading_Tick; with the picture gone, loading_AddLine draws nothing either.
    loading_Screen.active = 0;
    loading_ReleasePicture();
}

void loading_SetProgress(int32_t step) {
    LoadingScreen& s = loading_Screen;
    sys_PumpMessages();
    const uint32_t now = sys_GetTickCount();
    // An unsigned difference: right across the counter's wrap.
    if (now - s.lastRedraw >= kLoadingRedrawMs) {
        ++s.animation;
        s.lastRedraw = now;
    } else if (step == s.step) {
        // A changed step falls through and redraws without touching lastRedraw or animation, so a
        // quick run of steps does not speed up the pulse.
        return;
    }
    s.step = step;
    loading_Redraw();
    sys_PumpMessages();
}

void loading_AddLine(const char*, uint32_t, int32_t step) {
    if (loadscreen_Image != nullptr) loading_SetProgress(step);
}

void loading_ReleasePicture() {
    if (loadscreen_Image == nullptr) return;
    GImage::Release(loadscreen_Image);
    // Cleared so that a second release does nothing and the drawing code sees that there is no
    // picture.
    loadscreen_Image = nullptr;
}

void loading_LoadPicture() {
    LoadingScreen& s = loading_Screen;
    // Cards that double a texture's colour get it halved.
    CapsSummary caps{};
    Ghw::GetCaps(&caps);
    s.pictureColour = caps.texOpBasic != 0 ? kPictureHalf : kPictureWhite;
    loading_ReleasePicture();
    char name[kMissionNameSize] = "loadscrn.pcx";
    s.ownPicture = 0;
    if (!mp_IsMultiplayer && mission_Name[0] != '\0') {
        char own[kMissionNameSize];
        std::snprintf(own, sizeof own, "%s", mission_Name);
        // Works on a copy, so mission_Name keeps its extension: "m01.bms" looks for "m01.pcx". The
        // flag records that the file exists, and load_Step44 shows the continue screen only when
        // it is set.
        if (file_SetExtension(own, sizeof own, "pcx") == 1 && file_Exists(own)) {
            s.ownPicture = 1;
            std::memcpy(name, own, sizeof name);
        }
    }
    loadscreen_Image = loading_ReadPicture(name, kPictureFlags);
}

void loading_DrawBar(float x0, float y0, float x1, float y1, int32_t animation) {
    if (GMaterial* m = Ghw::GetDefaultMaterial(1)) GMaterial::Apply(m, kBarMaterialFlags);
    const TLVertex fill[4] = {loading_Vertex(x0, y0, kBarFill), loading_Vertex(x1, y0, kBarFill),
                              loading_Vertex(x0, y1, kBarFill), loading_Vertex(x1, y1, kBarFill)};
    // The corners run top left, top right, bottom left, bottom right; both triangles wind the same
    // way.
    static constexpr uint16_t kQuad[6] = {0, 1, 2, 1, 3, 2};
    static constexpr uint16_t kTwoQuads[12] = {0, 1, 2, 1, 3, 2, 4, 5, 6, 5, 7, 6};
    Ghw::DrawIndexedPrimitive2D(kTriangleList, fill, 4, kQuad, 6);
    // One unit is left free at each end. At 1024 x 768 the bar is 286 wide, so a cell is 284 / 16
    // = 17.75.
    const float c = (x1 - x0 - 2.0f) / kLoadingBarCells;
    const float top = y0 + 1.0f, bottom = y1 - 1.0f;
    // The second modulo brings a negative count into 0..15 as well: -1 becomes 15.
    const int32_t a = ((animation % kLoadingBarCells) + kLoadingBarCells) % kLoadingBarCells;
    for (int32_t i = 0; i < kLoadingBarCells; ++i) {
        const float left = x0 + 1.0f + static_cast<float>(i) * c, right = left + c;
        // Palette entry 4 lands in cell a + 4, wrapped: a = 1 lights cell 5 and a = 14 lights cell
        // 2.
        const uint32_t k = kLoadingBarPalette[(i - a + kLoadingBarCells) % kLoadingBarCells];
        // Halves all four channels at once; the mask drops the bit each byte gets from its
        // neighbour, so 0xFF0050F0 becomes 0x7F002878.
        const uint32_t half = (k >> 1) & 0x7F7F7F7F;
        const float o = 0.05f * c, n = 0.125f * c;
        const TLVertex v[8] = {
            loading_Vertex(left + o, top + o, half),     loading_Vertex(right - o, top + o, half),
            loading_Vertex(left + o, bottom - o, half),  loading_Vertex(right - o, bottom - o, half),
            loading_Vertex(left + n, top + n, k),        loading_Vertex(right - n, top + n, k),
            loading_Vertex(left + n, bottom - n, k),     loading_Vertex(right - n, bottom - n, k),
        };
        // The half-bright quad comes first in the index list, so the smaller full-colour quad lies
        // over it and leaves a dim rim.
        Ghw::DrawIndexedPrimitive2D(kTriangleList, v, 8, kTwoQuads, 12);
    }
}

void loading_Reset() { loading_Screen = LoadingScreen{0, kPictureWhite, 0, 0, 0, 0}; }
