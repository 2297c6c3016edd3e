// The four scene lights, the projectors' directional light and the sun.
#include <cstring>

#include "gfx/gsys.h"
#include "platform/gfx8/x/gfx8x.h"

namespace {

// Turns a scene light record into device lights and matching shader constants, so fixed-function
// and shader drawing see the same sun, ambient and hemisphere. gsys_SetSceneLights keeps a copy of
// the record in gsys_Lights, works out the ambient there and writes gsys_Scene.constants; without
// a device it still does all of that and skips only the device calls. gsys_ResetScene zeroes those
// constants, so the lights have to be set again after it.
constexpr BinAngle kSunAngle = 0x9FFFF600;  // a hair under 225 degrees
constexpr int32_t kCos10 = 64540;           // cos 10 degrees, 16.16
constexpr int32_t kSin10 = 11380;           // sin 10 degrees, 16.16
constexpr uint32_t kSunAcrossBits = 0xBE31D000;  // -0.17364502: -sin 10 degrees
constexpr float kRange = 100000.0f;

// gsys_DisableSceneLights loops from the first slot to the last, so these indices must stay
// contiguous.
enum : uint32_t { kSunLight = 0, kFillLight = 1, kSkyLight = 2, kGroundLight = 3 };

// Reduced from 2.22 to 16.16, then scaled by the cosine of 10 degrees.
int32_t sun_Scale(int32_t v) { return static_cast<int32_t>((static_cast<int64_t>(v >> 6) * kCos10) >> 16); }

gfx8::Light light_Directional(const gfx8::Vector3& direction, float r, float g, float b) {
    gfx8::Light l{};
    l.Type = gfx8::LIGHT_DIRECTIONAL;
    l.Diffuse = {r, g, b, 0.0f};
    l.Direction = direction;
    l.Range = kRange;
    l.Attenuation0 = 1.0f;
    return l;
}

void light_Set(gfx8::Device* d, uint32_t index, const gfx8::Light& l) {
    d->SetLight(index, &l);
    d->LightEnable(index, 1);
}

}  // namespace

void gsys_SunDirectionFixed(FixVec* out) {
    int32_t s = 0, c = 0;
    math_SinCos(kSunAngle, &s, &c);
    *out = FixVec{sun_Scale(s), kSin10, sun_Scale(-c)};
}

void gsys_SunDirection(float out[3]) {
    FixVec w;
    gsys_SunDirectionFixed(&w);
    float across;
    // The axes are reordered: out is (-w.y, w.z, w.x), the first taken from the bit constant,
    // since 11380 / 65536 = 0.173645. The result is about (-0.174, 0.696, -0.696).
    std::memcpy(&across, &kSunAcrossBits, sizeof across);
    out[0] = across;
    out[1] = static_cast<float>(w.z) / 65536.0f;
    out[2] = static_cast<float>(w.x) / 65536.0f;
}

void gsys_SetSceneLights(const SceneLightRecord* record) {
    GsysLights& k = gsys_Lights;
    k.kept = *record;
    // From here on the kept copy is read, not the caller's record.
    const SceneLightRecord& r = k.kept;
    gfx8::Device* d = Ghw::GetDevice();
    if (r.sunOn != 0) {
        float v[3];
        gsys_SunDirection(v);
        gfx8::Vector3 dir{v[0], v[1], v[2]};
        gfx8::gfx8x_Vec3Normalize(&dir, &dir);
        dir = {-dir.x, -dir.y, -dir.z};
        if (d != nullptr) light_Set(d, kSunLight, light_Directional(dir, r.sun[0], r.sun[1], r.sun[2]));
        // The kept colour feeds the shader constants at the end; with the sun off it is cleared,
        // so shaders get black too.
        std::memcpy(k.sunColor, r.sun, sizeof k.sunColor);
    } else {
        if (d != nullptr) d->LightEnable(kSunLight, 0);
        std::memset(k.sunColor, 0, sizeof k.sunColor);
    }
    if (r.fillOn != 0) {
        gfx8::Vector3 dir{-0.15f, -1.0f, -1.2f};
        gfx8::gfx8x_Vec3Normalize(&dir, &dir);
        if (d != nullptr) light_Set(d, kFillLight, light_Directional(dir, r.fill[0], r.fill[1], r.fill[2]));
    } else if (d != nullptr) {
        d->LightEnable(kFillLight, 0);
    }
    float* a = k.kept.ambient;
    // The ambient is the mean of sky and ground and replaces whatever the record carried;
    // gsys_ResetMaterial reads it from the kept copy later.
    for (int i = 0; i < 3; ++i) a[i] = (r.sky[i] + r.ground[i]) * 0.5f;
    float* constants = gsys_Scene.constants;
    if (r.hemisphere > 0.0f) {
        const float f = r.hemisphere < 1.0f ? r.hemisphere : 1.0f;
        float sky[3], ground[3];
        for (int i = 0; i < 3; ++i) {
            // The two lights carry only the difference from the ambient, so one is the negative of
            // the other. With sky 0.8, ground 0.2 and hemisphere 0.5 the ambient is 0.5, the
            // lights are +0.15 and -0.15, and the constants hold the sums 0.65 and 0.35.
            sky[i] = (r.sky[i] - a[i]) * f;
            ground[i] = (r.ground[i] - a[i]) * f;
            constants[kSceneSky + i] = a[i] + sky[i];
            constants[kSceneGround + i] = a[i] + ground[i];
        }
        if (d != nullptr) {
            light_Set(d, kSkyLight, light_Directional({0, -1, 0}, sky[0], sky[1], sky[2]));
            light_Set(d, kGroundLight, light_Directional({0, 1, 0}, ground[0], ground[1], ground[2]));
        }
    } else {
        if (d != nullptr) {
            d->LightEnable(kSkyLight, 0);
            d->LightEnable(kGroundLight, 0);
        }
        for (int i = 0; i < 3; ++i) constants[kSceneSky + i] = constants[kSceneGround + i] = a[i];
    }
    for (int i = 0; i < 3; ++i) {
        constants[kSceneAmbient + i] = a[i];
        constants[kSceneSun + i] = k.sunColor[i];
    }
}

void gsys_DisableSceneLights() {
    gfx8::Device* d = Ghw::GetDevice();
    if (d == nullptr) return;
    for (uint32_t i = kSunLight; i <= kGroundLight; ++i) d->LightEnable(i, 0);
}

void gsys_SetDirectionalLight(uint32_t index, const float direction[3], uint32_t colour) {
    gfx8::Device* d = Ghw::GetDevice();
    if (d == nullptr) return;
    // The index goes to the device as given, so 0 to 3 would replace a scene light. The colour is
    // 0xRRGGBB with the top byte ignored: 0x804020 gives about 0.50, 0.25 and 0.13.
    gfx8::Vector3 dir{direction[0], direction[1], direction[2]};
    gfx8::gfx8x_Vec3Normalize(&dir, &dir);
    constexpr float kByte = 1.0f / 255.0f;
    light_Set(d, index,
              light_Directional(dir, static_cast<float>(colour >> 16 & 0xFF) * kByte,
                                static_cast<float>(colour >> 8 & 0xFF) * kByte,
                                static_cast<float>(colour & 0xFF) * kByte));
}
