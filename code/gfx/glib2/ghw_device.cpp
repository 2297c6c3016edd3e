// Device creation with its search for a display, back-buffer and depth
// format that work together, the display-mode test of the video test, and
// the end of a device.
#include "gfx/glib2/ghw_local.h"
#include "gfx/glib2/gmaterial.h"
#include "gfx/glib2/gsurfaces.h"
#include "gfx/glib2/gtexture.h"

namespace {

using gfx8::Format;

// One combination that must work as a whole. In the tables below inWindow is set just where
// display and back buffer have the same layout; the rows whose back buffer adds alpha are left to
// full screen. stencilBits is not tested against the card, it is copied to m_StencilBits once the
// row has been chosen.
struct DisplayFormatRow {
    Format display, backBuffer, depthStencil;
    uint32_t stencilBits;
    bool inWindow;
};

// In search order.
constexpr DisplayFormatRow kFormats32[] = {
    {gfx8::FMT_X8R8G8B8, gfx8::FMT_A8R8G8B8, gfx8::FMT_D24S8, 8, false},
    {gfx8::FMT_X8R8G8B8, gfx8::FMT_X8R8G8B8, gfx8::FMT_D24S8, 8, true},
    {gfx8::FMT_X8R8G8B8, gfx8::FMT_A8R8G8B8, gfx8::FMT_D24X4S4, 4, false},
    {gfx8::FMT_X8R8G8B8, gfx8::FMT_X8R8G8B8, gfx8::FMT_D24X4S4, 4, true},
    {gfx8::FMT_X8R8G8B8, gfx8::FMT_A8R8G8B8, gfx8::FMT_D32, 0, false},
    {gfx8::FMT_X8R8G8B8, gfx8::FMT_X8R8G8B8, gfx8::FMT_D32, 0, true},
    {gfx8::FMT_X8R8G8B8, gfx8::FMT_A8R8G8B8, gfx8::FMT_D24X8, 0, false},
    {gfx8::FMT_X8R8G8B8, gfx8::FMT_X8R8G8B8, gfx8::FMT_D24X8, 0, true},
    {gfx8::FMT_X8R8G8B8, gfx8::FMT_A8R8G8B8, gfx8::FMT_D16, 0, false},
    {gfx8::FMT_X8R8G8B8, gfx8::FMT_X8R8G8B8, gfx8::FMT_D16, 0, true},
    {gfx8::FMT_X8R8G8B8, gfx8::FMT_A8R8G8B8, gfx8::FMT_D15S1, 1, false},
    {gfx8::FMT_X8R8G8B8, gfx8::FMT_X8R8G8B8, gfx8::FMT_D15S1, 1, true},
};
// Serves requests for 16 bits and is also the fallback when no 32-bit row works. The first working
// row wins, so D15S1 and its one stencil bit are reached only after D16 has failed for the same
// display and back buffer.
constexpr DisplayFormatRow kFormats16[] = {
    {gfx8::FMT_R5G6B5, gfx8::FMT_R5G6B5, gfx8::FMT_D16, 0, true},
    {gfx8::FMT_R5G6B5, gfx8::FMT_R5G6B5, gfx8::FMT_D15S1, 1, true},
    {gfx8::FMT_X1R5G5B5, gfx8::FMT_A1R5G5B5, gfx8::FMT_D16, 0, false},
    {gfx8::FMT_X1R5G5B5, gfx8::FMT_X1R5G5B5, gfx8::FMT_D16, 0, true},
    {gfx8::FMT_X1R5G5B5, gfx8::FMT_A1R5G5B5, gfx8::FMT_D15S1, 1, false},
    {gfx8::FMT_X1R5G5B5, gfx8::FMT_X1R5G5B5, gfx8::FMT_D15S1, 1, true},
    {gfx8::FMT_X4R4G4B4, gfx8::FMT_A4R4G4B4, gfx8::FMT_D16, 0, false},
    {gfx8::FMT_X4R4G4B4, gfx8::FMT_X4R4G4B4, gfx8::FMT_D16, 0, true},
    {gfx8::FMT_X4R4G4B4, gfx8::FMT_A4R4G4B4, gfx8::FMT_D15S1, 1, false},
    {gfx8::FMT_X4R4G4B4, gfx8::FMT_X4R4G4B4, gfx8::FMT_D15S1, 1, true},
};

struct FormatTable {
    const DisplayFormatRow* rows;
    uint32_t count;
};
// The counts come from the arrays, 12 rows here and 10 in the next, so a row can be added without
// touching anything else.
constexpr FormatTable kTable32{kFormats32, sizeof kFormats32 / sizeof kFormats32[0]};
constexpr FormatTable kTable16{kFormats16, sizeof kFormats16 / sizeof kFormats16[0]};

// Card modes: 0x12345678 in a field matches any value.
constexpr uint32_t kAny = 0x12345678;

// A size has three possible outcomes: allowed 1 lists it, allowed 0 refuses it outright, and a
// size with no row is merely unlisted, which leaves the decision to the format checks.
struct ModeRow {
    uint32_t width, height, bitsPerPixel, allowed;
};

// The last two sizes are refused by name: 1280x1024 fails here before any format is tried.
constexpr ModeRow kModesNvLow[] = {{512, 384, kAny, 1},  {640, 480, kAny, 1},   {800, 600, kAny, 1},
                                   {1024, 768, kAny, 1}, {1280, 1024, kAny, 0}, {1600, 1200, kAny, 0}};
// The larger sizes are absent, not refused, so 1280x1024 can still end as kGhwModeNotListed when a
// format row works.
constexpr ModeRow kModesNvMid[] = {
    {512, 384, kAny, 1}, {640, 480, kAny, 1}, {800, 600, kAny, 1}, {1024, 768, kAny, 1}};
constexpr ModeRow kModesAll[] = {{512, 384, kAny, 1},  {640, 480, kAny, 1},   {800, 600, kAny, 1},
                                 {1024, 768, kAny, 1}, {1280, 1024, kAny, 1}, {1600, 1200, kAny, 1}};
constexpr ModeRow kModes640[] = {{640, 480, kAny, 1},
                                 {800, 600, kAny, 0},
                                 {1024, 768, kAny, 0},
                                 {1280, 1024, kAny, 0},
                                 {1600, 1200, kAny, 0}};
constexpr ModeRow kModes800[] = {{640, 480, kAny, 1},
                                 {800, 600, kAny, 1},
                                 {1024, 768, kAny, 0},
                                 {1280, 1024, kAny, 0},
                                 {1600, 1200, kAny, 0}};

// firstDevice and lastDevice are both inside the range. Only the first row that matches a card is
// used, so ranges of one vendor must not overlap, or the later one is ignored for the shared ids.
struct CardModeRow {
    uint32_t vendor, firstDevice, lastDevice;
    const ModeRow* modes;
    uint32_t modeCount;
};

// Takes the mode array by reference so that N is deduced from it and modeCount cannot disagree
// with the list.
template <size_t N>
constexpr CardModeRow card(uint32_t vendor, uint32_t first, uint32_t last, const ModeRow (&modes)[N]) {
    return CardModeRow{vendor, first, last, modes, N};
}

// Device 0x0150 of vendor 0x10DE falls in 0x0110 to 0x0153 and gets kModesNvMid; 0x0105 falls
// between two ranges, so every mode of that card counts as unlisted.
constexpr CardModeRow kCardModes[] = {
    card(0x10DE, 0x0028, 0x00A0, kModesNvLow), card(0x10DE, 0x0100, 0x0103, kModesNvLow),
    card(0x10DE, 0x0110, 0x0153, kModesNvMid), card(0x10DE, 0x0200, 0x0200, kModesAll),
    card(0x10DE, 0x0250, 0x025F, kModesAll),   card(0x121A, 0x0001, 0x0001, kModes640),
    card(0x121A, 0x0002, 0x0002, kModes800),   card(0x121A, 0x0003, 0x0003, kModes640),
    card(0x121A, 0x0005, 0x0005, kModes800),
};

// Only the row's side can be the wildcard. All mode rows above use it for the depth, so at present
// width and height alone decide a match.
bool field_Matches(uint32_t row, uint32_t value) { return row == kAny || row == value; }

// The three checks of one row, with its log line.
bool row_Works(uint32_t adapter, const DisplayFormatRow& row, int32_t windowed) {
    // Used without a null test: callers must have checked m_pD3D first, as both CreateDeviceEx and
    // TestDisplayMode do.
    gfx8::Root* root = ghw_Object.m_pD3D;
    ghw_Logf("Testing display format:   %s  %s  %s\n", Ghw::FormatName(row.display),
             Ghw::FormatName(row.backBuffer), Ghw::FormatName(row.depthStencil));
    // The checks stop at the first that fails, and the pairing of depth format with back buffer is
    // asked last, once each is accepted on its own.
    return root->CheckDeviceType(adapter, gfx8::DEVTYPE_HAL, row.display, row.backBuffer, windowed) ==
               gfx8::OK &&
           root->CheckDeviceFormat(adapter, gfx8::DEVTYPE_HAL, row.display, gfx8::USAGE_DEPTHSTENCIL,
                                   gfx8::RTYPE_SURFACE, row.depthStencil) == gfx8::OK &&
           root->CheckDepthStencilMatch(adapter, gfx8::DEVTYPE_HAL, row.display, row.backBuffer,
                                        row.depthStencil) == gfx8::OK;
}

// The result points into a constant table, so it stays valid for the whole run; null means that no
// row fits.
const DisplayFormatRow* table_Search(uint32_t adapter, const FormatTable& table, int32_t windowed) {
    for (uint32_t i = 0; i < table.count; ++i) {
        const DisplayFormatRow& row = table.rows[i];
        // Skipped before row_Works, so rows unfit for a window cost no query and leave no log
        // line.
        if (windowed && !row.inWindow) continue;
        if (row_Works(adapter, row, windowed)) return &row;
    }
    return nullptr;
}

// The window takes the device's size: the whole screen, or a client area
// of that size.
void window_Fit(void* window, uint32_t width, uint32_t height, int32_t windowed) {
    gfx8::gfx8_GetWindowHost().fitWindow(window, width, height, windowed == 0);
}

}  // namespace

namespace Ghw {

// Makes the device and records what was chosen, but prepares no buffers, materials or default
// states; CreateDevice adds those. Every refusal comes before m_pDevice is set, so a failed call
// can be repeated with other arguments. depthFlag only reaches the log.
int32_t CreateDeviceEx(void*, void* window, uint32_t adapter, uint32_t width, uint32_t height,
                       int32_t depthFlag, int32_t windowed, int32_t bitsPerPixel, int32_t antiAlias) {
    GhwRecord& g = ghw_Object;
    if (g.m_pDevice != nullptr) return kGhwAlreadyInit;
    if (g.m_pD3D == nullptr) return kGhwNoRoot;
    if (adapter >= g.m_AdapterCount) return kGhwBadAdapter;
    // A window shares the desktop's depth, so the caller's value is replaced.
    if (windowed) bitsPerPixel = static_cast<int32_t>(gfx8::gfx8_DesktopBpp());
    ghw_Logf("CreateDevice:  device:%ld   %ldx%ld  %s  %s  %ldbpp  aa%ld\n", static_cast<long>(adapter),
             static_cast<long>(width), static_cast<long>(height), depthFlag ? "Z" : "NoZ",
             windowed ? "Windowed" : "Fullscreen", static_cast<long>(bitsPerPixel),
             static_cast<long>(antiAlias));
    // Any depth other than 16 is treated as 32, so 24 or 0 searches the 32-bit table first. The
    // log line above still shows the value before this rounding.
    if (bitsPerPixel != 16) bitsPerPixel = 32;
    if (antiAlias == 1) antiAlias = 0;
    gfx8::Caps caps{};
    g.m_pD3D->GetDeviceCaps(adapter, gfx8::DEVTYPE_HAL, &caps);
    // Full screen at 1280 is refused on a card without hardware transform, before any format is
    // tried; 1024 still passes, and windows are not limited.
    if (!windowed && width > 1024 && !(caps.DevCaps & gfx8::DEVCAPS_HWTRANSFORMANDLIGHT)) return kGhwFailed;
    const DisplayFormatRow* row = nullptr;
    if (bitsPerPixel == 32) row = table_Search(adapter, kTable32, windowed);
    if (row == nullptr) row = table_Search(adapter, kTable16, windowed);
    if (row == nullptr) {
        WriteLog("Unable to find any valid display combinations\n");
        return kGhwFailed;
    }
    WriteLog("Found valid display combination\n");
    gfx8::PresentParameters pp{};
    pp.BackBufferWidth = width;
    pp.BackBufferHeight = height;
    pp.BackBufferFormat = row->backBuffer;
    pp.BackBufferCount = 1;
    pp.hDeviceWindow = window;
    pp.Windowed = windowed;
    // The depth buffer is created along with the device whatever depthFlag says.
    pp.EnableAutoDepthStencil = 1;
    pp.AutoDepthStencilFormat = row->depthStencil;
    const uint32_t aaMask = CheckAAModes(adapter, row->backBuffer, windowed);
    const uint32_t samples = antiAlias >= 2 && antiAlias <= 16 ? static_cast<uint32_t>(antiAlias) : 0;
    // Bit n of the mask stands for n samples: a request for 4 tests 0x10. If the bit is clear, or
    // the request lies outside 2 to 16, the device is made without multisampling instead of
    // failing.
    pp.MultiSampleType = samples != 0 && (aaMask & (1u << samples)) ? samples : gfx8::MULTISAMPLE_NONE;
    if (!windowed) {
        pp.SwapEffect = gfx8::SWAPEFFECT_DISCARD;
        pp.FullScreen_PresentationInterval = gfx8::PRESENT_INTERVAL_IMMEDIATE;
    } else {
        // Direct3D 8 accepts multisampling only with the discard effect, so a window gives up the
        // copy effect when samples are in use.
        pp.SwapEffect =
            pp.MultiSampleType != gfx8::MULTISAMPLE_NONE ? gfx8::SWAPEFFECT_DISCARD : gfx8::SWAPEFFECT_COPY;
    }
    gfx8::gfx8_GetWindowHost().open(window);
    g.m_PresentParams = pp;
    int32_t r = g.m_pD3D->CreateDevice(adapter, gfx8::DEVTYPE_HAL, window,
                                       gfx8::CREATE_MIXED_VERTEXPROCESSING, &g.m_PresentParams, &g.m_pDevice);
    if (r != gfx8::OK) {
        // CreateDevice may write to the parameters it is given, so the second attempt, with
        // software vertex processing, starts again from the untouched local copy.
        g.m_PresentParams = pp;
        r = g.m_pD3D->CreateDevice(adapter, gfx8::DEVTYPE_HAL, window, gfx8::CREATE_SOFTWARE_VERTEXPROCESSING,
                                   &g.m_PresentParams, &g.m_pDevice);
    }
    if (r != gfx8::OK) {
        // A null m_pDevice is how the rest of the layer knows there is no device, and it lets a
        // later call get past kGhwAlreadyInit.
        g.m_pDevice = nullptr;
        ghw_Logf("Failed to initialize...  (%8X)\n", static_cast<uint32_t>(r));
        return kGhwFailed;
    }
    g.m_ZFunc = gfx8::CMP_LESSEQUAL;
    g.m_CurrentAdapter = adapter;
    g.m_bModulate2X = 1;
    g.m_bForceStates = 1;
    g.m_StencilBits = row->stencilBits;
    g.m_DisplayFormat = row->display;
    DetectDriverQuirks();
    CapsSummary summary{};
    GetCapsFor(&summary, g.m_CurrentAdapter);
    WriteLog(g.m_bWhql ? "Driver:   WHQL certified\n" : "Driver:   non-WHQL certified\n");
    if (summary.dx8Level) {
        WriteLog("Driver:   DX8 level\n");
    } else if (summary.dx7Level) {
        WriteLog("Driver:   DX7 level\n");
    } else if (summary.dx6Level) {
        WriteLog("Driver:   DX6 level\n");
    }
    ghw_Logf("Supports: T&L:%s  HWVS:%s  HWPS:%s  PALSKIN:%s\n", summary.hwTnL ? "YES" : "NO",
             summary.hwVertexShaders ? "YES" : "NO", summary.hwPixelShaders ? "YES" : "NO",
             summary.paletteSkinning ? "YES" : "NO");
    WriteLog("<BREAK>");
    return kGhwOk;
}

// The full start: once CreateDeviceEx succeeds, everything that depends on the device is built
// anew. On failure its code is returned and nothing else has been touched.
int32_t CreateDevice(void* reserved, void* window, uint32_t adapter, uint32_t width, uint32_t height,
                     int32_t depthFlag, int32_t windowed, int32_t bitsPerPixel, int32_t antiAlias) {
    if (window == nullptr) return kGhwNotAWindow;
    const int32_t r = CreateDeviceEx(reserved, window, adapter, width, height, depthFlag, windowed,
                                     bitsPerPixel, antiAlias);
    if (r != kGhwOk) return r;
    window_Fit(window, width, height, windowed);
    ghw_CreateDynamicBuffers();
    GMaterial::DestroyAll();
    GTexture::DestroyAll();
    // The caps must be read before the two limits below are taken from them. The default materials
    // come after DestroyAll, which would otherwise remove them again.
    GetCaps(&ghw_Module.deviceCaps);
    GTexture::SetMaxSize(ghw_Module.deviceCaps.maxTextureWidth, ghw_Module.deviceCaps.maxTextureHeight);
    GMaterial::SetMaxStages(ghw_Module.deviceCaps.maxStages);
    ghw_CreateDefaultMaterials();
    ghw_SendDeviceDefaults(false);
    ghw_Object.m_Wanted.cullMode = gfx8::CULL_NONE;
    ghw_Module.stateFlags = 0xFFFFFFFF;
    // Set last, when buffers, limits and default states are in place; Shutdown clears it.
    ghw_Module.deviceReady = 1;
    return kGhwOk;
}

// Answers for full screen only and creates nothing. kGhwOk means a format row works and the card's
// list allows the size, kGhwModeNotListed that a row works but the list is silent, kGhwFailed
// anything else.
int32_t TestDisplayMode(uint32_t adapter, uint32_t width, uint32_t height, uint32_t bitsPerPixel) {
    GhwRecord& g = ghw_Object;
    GhwModule& m = ghw_Module;
    if (g.m_pD3D == nullptr) return kGhwFailed;
    if (m.testedAdapter != static_cast<int32_t>(adapter)) {
        // The identifier is kept between calls for the same adapter. Marking it invalid before the
        // query means a failed query is repeated next time, not answered from a half-filled
        // record.
        m.testedAdapter = -1;
        if (gfx8::Failed(
                g.m_pD3D->GetAdapterIdentifier(adapter, gfx8::ENUM_NO_WHQL_LEVEL, &m.testedIdentifier)))
            return kGhwFailed;
        m.testedAdapter = static_cast<int32_t>(adapter);
    }
    const gfx8::AdapterIdentifier& id = m.testedIdentifier;
    bool listed = false;
    for (const CardModeRow& c : kCardModes) {
        if (c.vendor != id.VendorId || id.DeviceId < c.firstDevice || id.DeviceId > c.lastDevice) continue;
        for (uint32_t i = 0; i < c.modeCount; ++i) {
            const ModeRow& mode = c.modes[i];
            if (!field_Matches(mode.width, width) || !field_Matches(mode.height, height) ||
                !field_Matches(mode.bitsPerPixel, bitsPerPixel))
                continue;
            // A refusal by the list is final, even where the format checks would have passed.
            if (mode.allowed == 0) return kGhwFailed;
            listed = true;
        }
        break;
    }
    // Unlike CreateDeviceEx, a 32-bit request does not fall back to the 16-bit table here, so the
    // answer holds for the depth asked about.
    const FormatTable& table = bitsPerPixel == 32 ? kTable32 : kTable16;
    for (uint32_t i = 0; i < table.count; ++i) {
        if (row_Works(adapter, table.rows[i], 0)) return listed ? kGhwOk : kGhwModeNotListed;
    }
    return kGhwFailed;
}

// Whatever was built on the device goes first, while the device still exists, and ReportObjects
// runs between that and the device's own release.
void Shutdown() {
    GImage::DestroyAll();
    GMaterial::DestroyAll();
    GTexture::DestroyAll();
    ghw_ReleaseDynamicBuffers();
    ReportObjects();
    DestroyDevice();
    ghw_Module.deviceReady = 0;
}

// Can be called with no device, and then only resets inScene. It leaves deviceReady and the
// images, materials, textures and buffers alone, so a full stop goes through Shutdown.
int32_t DestroyDevice() {
    WriteLog("Destroying device....\n");
    GhwRecord& g = ghw_Object;
    if (g.m_pDevice != nullptr) {
        g.m_pDevice->Release();
        g.m_pDevice = nullptr;
    }
    // A scene left open dies with its device; the next device starts outside one.
    ghw_Module.inScene = 0;
    return kGhwOk;
}

}  // namespace Ghw
