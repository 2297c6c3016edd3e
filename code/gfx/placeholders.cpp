// Until the graphics layer exists: one device that answers as a working one
// would and draws nothing. Start-up's calls are recorded; the per-frame ones
// are only counted.
#include "gfx/placeholders.h"

#include <cstdio>

#include "gfx/font.h"
#include "gfx/ghw.h"
#include "runtime/placeholders.h"

GfxPlaceholderSetup gfx_Placeholder;
FontRecord game_Fonts[kGameFontCount];

namespace Ghw {

int32_t Init() {
    placeholder_Record("Ghw::Init");
    return gfx_Placeholder.initResult;
}

int32_t GetDeviceCount() {
    placeholder_Record("Ghw::GetDeviceCount");
    return gfx_Placeholder.deviceCount;
}

const char* GetDeviceName(int32_t index) {
    placeholder_Record("Ghw::GetDeviceName(%i)", index);
    static char name[64];
    if (index < 0 || index >= gfx_Placeholder.deviceCount) return nullptr;
    std::snprintf(name, sizeof name, "Kestrel placeholder device %i", index);
    return name;
}

int32_t GetDeviceGuid(int32_t index, GhwGuid* out) {
    placeholder_Record("Ghw::GetDeviceGuid(%i)", index);
    *out = GhwGuid{0x4B455354u + static_cast<uint32_t>(index), 0x0001, 0x0002, {1, 2, 3, 4, 5, 6, 7, 8}};
    return 0;
}

int32_t GetDeviceCaps(int32_t index, CapsSummary* out) {
    placeholder_Record("Ghw::GetDeviceCaps(%i)", index);
    if (out == nullptr) return -1;
    *out = CapsSummary{};
    out->word[0] = 1;  // hardware transform and lighting
    return 0;
}

int32_t CreateDevice(void*, void*, int32_t device, int32_t width, int32_t height, int32_t, int32_t windowed,
                     int32_t bitsPerPixel, int32_t antiAlias) {
    placeholder_Record("Ghw::CreateDevice(%i,%ix%i,%i,%i,%i)", device, width, height, windowed, bitsPerPixel,
                       antiAlias);
    return gfx_Placeholder.createResult;
}

void Shutdown() { placeholder_Record("Ghw::Shutdown"); }

int32_t ReleaseD3D() {
    placeholder_Record("Ghw::ReleaseD3D");
    return 0;
}

int32_t BeginScene() { return 0; }
int32_t EndScene() { return 0; }
int32_t Present() {
    ++gfx_Placeholder.frames;
    return 0;
}
void Clear(const void*, uint32_t) {}
void SetClearDepth(float) { placeholder_Record("Ghw::SetClearDepth"); }
void SetAlphaRef(int32_t reference) { placeholder_Record("Ghw::SetAlphaRef(%i)", reference); }
void SetGamma(float) { placeholder_Record("Ghw::SetGamma"); }

}  // namespace Ghw

void font_InitRecord(FontRecord* record) {
    placeholder_Record("font_InitRecord");
    *record = FontRecord{};
}

static int32_t font_Record(const char* align, FontRecord* record, int32_t x, int32_t y, const char* text,
                           uint32_t colour, uint8_t flags) {
    if (gfx_Placeholder.fontRecorder != nullptr)
        gfx_Placeholder.fontRecorder(align, record, x, y, text, colour, flags);
    return 0;
}

int32_t font_DrawVirtualLeft(FontRecord* record, int32_t x, int32_t y, const char* text, uint32_t colour,
                             uint8_t flags) {
    return font_Record("left", record, x, y, text, colour, flags);
}

int32_t font_DrawVirtualCenter(FontRecord* record, int32_t x, int32_t y, const char* text, uint32_t colour,
                               uint8_t flags) {
    return font_Record("center", record, x, y, text, colour, flags);
}

int32_t font_DrawVirtualRight(FontRecord* record, int32_t x, int32_t y, const char* text, uint32_t colour,
                              uint8_t flags) {
    return font_Record("right", record, x, y, text, colour, flags);
}
