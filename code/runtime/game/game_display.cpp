// The list of 3D devices and the display mode.
#include <bit>
#include <cstdio>

#include "frontend/frontend.h"
#include "gfx/glib2/ghw.h"
#include "hud/hud.h"
#include "runtime/game/game.h"
#include "runtime/sys.h"
#include "runtime/text.h"

namespace {

// Fills the device table in game_Shell from the graphics layer's adapters, and switches the
// display by shutting the old device down and creating a new one. A successful switch copies the
// new size to the system manager, the shell record, the main canvas and the screen bands, so these
// agree with each other. A failed switch leaves those sizes as they were, but the old device is
// already gone.
constexpr uint32_t kWsCaption = 0x00C00000;
// The world is cleared to just short of the far plane.
constexpr uint32_t kClearDepthBits = 0x3F7FFE00;

struct ModeSize {
    int32_t width, height;
};
// Display modes 3 to 10.
constexpr ModeSize kModeSizes[] = {{512, 384},   {640, 480},   {800, 600},   {1024, 768},
                                   {1280, 1024}, {1600, 1200}, {1920, 1440}, {2048, 1536}};

// key names the message within the "Vidtest" section of the string table, so the texts must be
// loaded before the device list is built.
void deviceList_Box(const char* key) {
    sys_MessageBox(nullptr, text_Get("Vidtest", key), text_Get("Vidtest", "INIT3DHWDEVICELIST"),
                   MB_ICONERROR);
}

int32_t hook_PassOn(PlatWindow*, uint32_t, PlatWParam, PlatLParam) { return 0; }

}  // namespace

// Returns 1 only with at least one device listed; on failure the table stays cleared and the count
// 0, after a box has told the player.
int game_InitDeviceList() {
    for (DeviceListEntry& d : game_Shell.devices) d = DeviceListEntry{};
    game_Shell.deviceCount = 0;
    const int32_t init = Ghw::Init();
    if (init != 0) {
        deviceList_Box(init == kGhwOldDirect3D ? "GHWINIT_ERR_D3DVERSION" : "GHWINIT_ERR");
        return 0;
    }
    int32_t count = static_cast<int32_t>(Ghw::GetAdapterCount());
    if (count > kGameMaxDevices) count = kGameMaxDevices;
    if (count <= 0) {
        deviceList_Box("NO_3DCARDS");
        return 0;
    }
    for (int32_t i = 0; i < count; ++i) {
        DeviceListEntry& d = game_Shell.devices[i];
        const uint32_t adapter = static_cast<uint32_t>(i);
        const char* name = Ghw::GetAdapterName(adapter);
        std::snprintf(d.name, sizeof d.name, "%s", name != nullptr ? name : "");
        Ghw::GetAdapterCaps(adapter, &d.caps);
        gfx8::Guid g{};
        Ghw::GetAdapterGuid(adapter, &g);
        // The text is 35 characters, 8+4+4+16 digits and three hyphens, so with its terminator it
        // fills guidText's 36 bytes exactly.
        std::snprintf(d.guidText, sizeof d.guidText, "%08X-%04X-%04X-%02X%02X%02X%02X%02X%02X%02X%02X",
                      g.Data1, g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4],
                      g.Data4[5], g.Data4[6], g.Data4[7]);
    }
    game_Shell.deviceCount = count;
    return 1;
}

int game_SetDisplayMode(int32_t mode) {
    Ghw::Shutdown();
    sys_SetMessageHook(nullptr);
    // A mode outside 3 to 10 is taken as the side of a square: 256 gives 256 by 256, while 4 picks
    // entry 1, 640 by 480.
    ModeSize size{mode, mode};
    if (mode >= 3 && mode <= 10) size = kModeSizes[mode - 3];
    const int32_t depth = game_Shell.depth16 ? 16 : game_Shell.colourDepth;
    SysMgr.windowStyle &= ~kWsCaption;
    const int32_t antiAlias =
        game_Shell.antiAlias != 0 ? game_Shell.antiAlias : gamecfg_Config.antialias_mode;
    // Any result but 0 is a failure; the message hook then stays removed.
    if (Ghw::CreateDevice(SysMgr.hInstance, SysMgr.hWnd, static_cast<uint32_t>(hw3d_deviceno),
                          static_cast<uint32_t>(size.width), static_cast<uint32_t>(size.height), 1, 0, depth,
                          antiAlias) != 0) {
        return 0;
    }
    // The bits read as a float are 1 - 2^-15, about 0.99997.
    Ghw::SetClearDepth(std::bit_cast<float>(kClearDepthBits));
    Ghw::SetAlphaRef(128);
    sys_SetMessageHook(hook_PassOn);
    Ghw::SetGamma(gamecfg_Config.gamma);
    SysMgr.displayWidth = size.width;
    SysMgr.displayHeight = size.height;
    game_Shell.displayMode = mode;
    game_Shell.displayWidth = size.width;
    game_Shell.displayHeight = size.height;
    canvas_Main.width = size.width;
    canvas_Main.height = size.height;
    canvas_ResetClip(&canvas_Main);
    const int32_t h = size.height;
    // Only entries 1 and 2 follow the mode: at 640 by 480 they are 480, and the 768s stay.
    const int32_t bands[8] = {0, h, h, 0, 768, 768, 0, 768};
    for (int i = 0; i < 8; ++i) game_ScreenBands[i] = bands[i];
    return 1;
}
