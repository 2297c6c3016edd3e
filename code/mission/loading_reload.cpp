// The dimmed picture shown while the menus reload after a mission.
#include "gfx/glib2/ghw.h"
#include "gfx/glib2/gimage.h"
#include "hud/canvas.h"
#include "mission/loading.h"

namespace {

// Reads the reload picture, draws it dimmed over the whole canvas and releases it again, all
// within one call.
constexpr uint32_t kReloadColour = 0x7F7F7F;
constexpr uint32_t kReloadFlags = 0x300600;

}  // namespace

void loading_ShowReloadPicture() {
    GImage* image = loading_ReadPicture("mnurelod.pcx", kReloadFlags);
    if (image == nullptr) return;
    const GhwRect screen{0, 0, canvas_Main.width, canvas_Main.height};
    for (int32_t frame = 0; frame < 2; ++frame) {
        // Leaves only the loop, so the picture is still released when a scene cannot begin.
        if (Ghw::BeginScene() != kGhwOk) break;
        Ghw::Clear(nullptr, 3);
        GImage::Draw(image, &screen, kReloadColour);
        Ghw::EndScene();
        Ghw::Present();
    }
    GImage::Release(image);
}
