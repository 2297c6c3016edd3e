// The light textures, the materials of the terrain's light passes and the
// glows, and the per-pixel light shader, kept across device resets.
#include <cmath>
#include <vector>

#include "gfx/glib2/ghw.h"
#include "gfx/glib2/gmaterial.h"
#include "gfx/glib2/gtexture.h"
#include "gfx/light.h"
#include "gfx/light_local.h"
#include "platform/gfx8/x/gfx8x.h"

namespace {

constexpr int32_t kLight2dSize = 64;
constexpr int32_t kCoronaSize = 128;
constexpr uint32_t kPerPixelStages = 4;

// The clamped dot product of the light direction (the normalising cube on
// stage 0) and the terrain normal (stage 1), times the horizontal and
// vertical falloffs (stages 2 and 3) and the light colour c0.
constexpr char kLightShader[] =
    "ps.1.1\r\n"
    "tex t0\r\n"
    "tex t1\r\n"
    "tex t2\r\n"
    "tex t3\r\n"
    "mov r0, t0\r\n"
    "dp3_sat r0, r0_bx2, t1_bx2\r\n"
    "mov r1, t2\r\n"
    "mul r1, r1, t3\r\n"
    "mul r0, r0, r1\r\n"
    "mul r0, r0, c0\r\n";

uint32_t light_Grey(int32_t g) {
    if (g < 0) g = 0;
    if (g > 255) g = 255;
    return 0xFF000000u + static_cast<uint32_t>(g) * 0x010101u;
}

// A Gaussian falloff along both axes; transparent black on the border.
std::vector<uint32_t> light_Falloff() {
    const int32_t n = kLight2dSize;
    std::vector<uint32_t> p(static_cast<size_t>(n) * n, 0);
    for (int32_t y = 1; y < n - 1; ++y) {
        const double v = (2.0 * y + 1.0) / n - 1.0;
        for (int32_t x = 1; x < n - 1; ++x) {
            const double u = (2.0 * x + 1.0) / n - 1.0;
            const double g = std::exp(-4.0 * u * u) * std::exp(-4.0 * v * v) * 255.0;
            p[static_cast<size_t>(y) * n + x] = light_Grey(static_cast<int32_t>(g));
        }
    }
    return p;
}

// A cone of light falling to black at 0.4 / 0.45 of the half size.
std::vector<uint32_t> light_Corona() {
    const int32_t n = kCoronaSize, h = kCoronaSize / 2;
    std::vector<uint32_t> p(static_cast<size_t>(n) * n, 0);
    for (int32_t y = 1; y < n - 1; ++y) {
        const double dy = std::abs(y - h) / static_cast<double>(h);
        for (int32_t x = 1; x < n - 1; ++x) {
            const double dx = std::abs(x - h) / static_cast<double>(h);
            const double g = (0.4 - 0.45 * std::sqrt(dx * dx + dy * dy)) * 255.0;
            p[static_cast<size_t>(y) * n + x] = light_Grey(static_cast<int32_t>(g));
        }
    }
    return p;
}

void light_Replace(GMaterial** slot, GMaterial* made) {
    if (GMaterial::IsLive(*slot)) GMaterial::Release(*slot);
    *slot = made;
}

void light_DeleteShader() {
    LightObjects& o = light_Objects;
    gfx8::Device* d = Ghw::GetDevice();
    if (o.shader != 0 && d != nullptr) d->DeletePixelShader(o.shader);
    o.shader = 0;
}

// The light shader's device handle, 0 when it cannot be made.
uint32_t light_MakeShader() {
    gfx8::Device* d = Ghw::GetDevice();
    if (d == nullptr) return 0;
    gfx8::XBuffer* code = nullptr;
    uint32_t handle = 0;
    if (gfx8::gfx8x_AssembleShader(kLightShader, sizeof kLightShader - 1, 0, nullptr, &code, nullptr) ==
            gfx8::OK &&
        code != nullptr) {
        if (d->CreatePixelShader(static_cast<const uint32_t*>(code->GetBufferPointer()), &handle) != gfx8::OK)
            handle = 0;
    }
    if (code != nullptr) code->Release();
    return handle;
}

// Additive or not: source ONE, destination ZERO or ONE.
GMatPermutation light_PerPixelStates(uint32_t destBlend, uint32_t blendEnable) {
    GMatPermutation p{};
    p.srcBlend = gfx8::BLEND_ONE;
    p.destBlend = destBlend;
    p.blendEnable = blendEnable;
    return p;
}

}  // namespace

const char* light_ShaderText() { return kLightShader; }

void light_CreateTextures() {
    LightObjects& o = light_Objects;
    const std::vector<uint32_t> falloff = light_Falloff();
    o.light2d = GTexture::CreateFromPixels("texlight2d", falloff.data(), kLight2dSize, kLight2dSize, 0, 0x40001);
    const std::vector<uint32_t> corona = light_Corona();
    o.corona = GTexture::CreateFromPixels("texlightcrn", corona.data(), kCoronaSize, kCoronaSize, 0, 0x1);
    light_Replace(&o.projectedA, GMaterial::Create2(o.light2d, o.light2d, 0x600, 0));
    light_Replace(&o.projectedB, GMaterial::Create2(o.light2d, o.light2d, 0x602, 0));
    light_Replace(&o.glow, GMaterial::Create(o.corona, 0x20602));
    CapsSummary caps{};
    const bool perPixel = Ghw::GetCaps(&caps) == kGhwOk && caps.hwPixelShaders != 0 &&
                          caps.maxStages >= kPerPixelStages;
    light_DeleteShader();
    GMaterial* a = nullptr;
    GMaterial* b = nullptr;
    if (perPixel) {
        o.shader = light_MakeShader();
        const GMatPermutation sa = light_PerPixelStates(gfx8::BLEND_ZERO, 0);
        const GMatPermutation sb = light_PerPixelStates(gfx8::BLEND_ONE, 1);
        a = GMaterial::CreateWithState4(o.light2d, o.light2d, o.light2d, o.light2d, &sa, o.shader, 0);
        b = GMaterial::CreateWithState4(o.light2d, o.light2d, o.light2d, o.light2d, &sb, o.shader, 0);
    }
    light_Replace(&o.perPixelA, a);
    light_Replace(&o.perPixelB, b);
}

void light_CreateDeviceObjects() { light_CreateTextures(); }

void light_ReleaseDeviceObjects() { light_DeleteShader(); }

void light_Shutdown() {
    light_DisableBelowCount();
    light_DeleteShader();
    light_Table.count = 0;
}
