// The generated textures, the shared materials and the environment cubes.
#include <cmath>
#include <new>
#include <vector>

#include "gfx/glib2/gmaterial.h"
#include "gfx/glib2/gtexture.h"
#include "gfx/gsys.h"

namespace {

// Builds in memory the textures that the reflection, clip and phong effects use, wraps some of
// them in shared materials, and makes and paints three environment cubes, all held in
// gsys_Objects. The cubes are created whatever the hardware, but gsys_CreateEnvCubes and
// gsys_RebuildEnvCubes paint them only when the masked capabilities allow it. The scene cube is
// painted from fixed lobes, or drawn through a callback when the caller passes one.
constexpr int32_t kSkyCubeSize = 64;
constexpr int32_t kNormalCubeSize = 64;

std::vector<uint32_t> texture_Ramp() {
    std::vector<uint32_t> p(64 * 8);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 64; ++x) p[y * 64 + x] = 0xFF000000u + x * 0x040404u;
    return p;
}

// Opaque white right of the middle, transparent white left of it: the
// alpha test of the clip pass.
std::vector<uint32_t> texture_Clip() {
    std::vector<uint32_t> p(4 * 4);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) p[y * 4 + x] = x >= 2 ? 0xFFFFFFFFu : 0x00FFFFFFu;
    return p;
}

// Alpha the column; red, green and blue t^4, t^16 and t^64 of the row.
std::vector<uint32_t> texture_Phong() {
    std::vector<uint32_t> p(256 * 256);
    for (uint32_t y = 0; y < 256; ++y) {
        // Higher powers give a tighter highlight, and the casts truncate. Row 230 has t = 0.902,
        // which gives red 168, green 48 and blue 0.
        const float t = static_cast<float>(y) * (1.0f / 255.0f);
        const float t4 = t * t * t * t;
        const float t16 = t4 * t4 * t4 * t4;
        const float t64 = t16 * t16 * t16 * t16;
        const uint32_t rgb = static_cast<uint32_t>(255.0f * t4) << 16 | static_cast<uint32_t>(255.0f * t16) << 8 |
                             static_cast<uint32_t>(255.0f * t64);
        for (uint32_t x = 0; x < 256; ++x) p[y * 256 + x] = x << 24 | rgb;
    }
    return p;
}

void material_Replace(GMaterial** slot, GMaterial* made) {
    // The new material already exists when the old one is released. A slot whose material is no
    // longer live is simply overwritten, and a failed creation leaves null in it.
    if (GMaterial::IsLive(*slot)) GMaterial::Release(*slot);
    *slot = made;
}

CubeLight lobe(float x, float y, float z, uint32_t rgb, float strength, int32_t exponent) {
    return CubeLight{{x, y, z}, rgb, strength, exponent};
}

// (x, y, z) at unit length in single precision; zero stays zero.
CubeLight lobe_Normalised(float x, float y, float z, uint32_t rgb, float strength, int32_t exponent) {
    const float length = std::sqrt(x * x + y * y + z * z);
    if (length == 0.0f) return lobe(0, 0, 0, rgb, strength, exponent);
    return lobe(x / length, y / length, z / length, rgb, strength, exponent);
}

bool cubes_Fillable() {
    // Reads the capabilities after gsys_SetCapsMask, so masking hardware transform and lighting
    // also stops the painting.
    const CapsSummary& c = gsys_Scene.caps;
    return c.hwTnL != 0 && c.cubeMaps != 0;
}

GEnvCube* cube_Make(int32_t size) {
    // A failed allocation returns null instead of throwing, so callers test the pointer before
    // painting.
    GEnvCube* c = size == kGEnvCubeDefaultSize ? new (std::nothrow) GEnvCube() : new (std::nothrow) GEnvCube(size);
    if (c != nullptr) c->CreateSurfaces();
    return c;
}

// The sky: a blue glow from above and the sun.
void cube_PaintSky(GEnvCube* cube) {
    float sun[3];
    // Negated as in gsys_SetSceneLights, the sun lobe lies near (0.174, -0.696, 0.696), on the
    // same negative y side as the glow from above.
    gsys_SunDirection(sun);
    const CubeLight lobes[2] = {
        lobe(0, -1, 0, 0x4080FF, 0.15f, 1),
        lobe_Normalised(-sun[0], -sun[1], -sun[2], 0xFFF0A0, 1.5f, 8),
    };
    cube->BuildLighting(lobes, 2);
}

}  // namespace

void gsys_CreateTextures() {
    GsysObjects& o = gsys_Objects;
    const std::vector<uint32_t> ramp = texture_Ramp();
    o.reflectRamp = GTexture::CreateFromPixels("ReflectRamp", ramp.data(), 64, 8, 0, 0x1);
    // The ramp has to exist before this material, which is built on it; the clip materials depend
    // on their texture in the same way.
    material_Replace(&o.reflection, GMaterial::Create(o.reflectRamp, 0x606));
    material_Replace(&o.environment[0], GMaterial::Create(nullptr, 0x100600));
    material_Replace(&o.environment[1], GMaterial::Create(nullptr, 0x100622));
    material_Replace(&o.environment[2], GMaterial::Create2(nullptr, nullptr, 0x100600, 0));
    material_Replace(&o.environment[3], GMaterial::Create2(nullptr, nullptr, 0x100622, 0));
    const std::vector<uint32_t> clip = texture_Clip();
    o.clipTexture = GTexture::CreateFromPixels("GSysClip", clip.data(), 4, 4, 0, 0x140003);
    material_Replace(&o.clip[0], GMaterial::Create2(o.clipTexture, o.clipTexture, 0x60630, 7));
    material_Replace(&o.clip[1], GMaterial::Create2(o.clipTexture, o.clipTexture, 0x60651, 2));
    material_Replace(&o.clip[2], GMaterial::Create2(o.clipTexture, o.clipTexture, 0x60630, 2));
    const std::vector<uint32_t> phong = texture_Phong();
    o.phong = GTexture::CreateFromPixels("gsys_phong", phong.data(), 256, 256, 0, 0x100001);
}

void gsys_CreateEnvCubes() {
    // Freeing first lets this be called again without leaking the earlier cubes.
    gsys_FreeEnvCubes();
    GsysObjects& o = gsys_Objects;
    o.sceneCube = cube_Make(kGEnvCubeDefaultSize);
    o.skyCube = cube_Make(kSkyCubeSize);
    o.normalCube = cube_Make(kNormalCubeSize);
    if (!cubes_Fillable()) return;
    // With no callback this paints the fixed lobes into the scene cube, and the position is not
    // used.
    gsys_RenderEnvCube(0, 0, 0, nullptr);
    if (o.skyCube != nullptr) cube_PaintSky(o.skyCube);
    if (o.normalCube != nullptr) o.normalCube->BuildNormalizer();
}

void gsys_RebuildEnvCubes() {
    GsysObjects& o = gsys_Objects;
    // The scene cube is left alone here; it is repainted through gsys_RenderEnvCube.
    if (!cubes_Fillable()) return;
    if (GEnvCube::IsLive(o.normalCube)) o.normalCube->BuildNormalizer();
    if (GEnvCube::IsLive(o.skyCube)) cube_PaintSky(o.skyCube);
}

void gsys_RenderEnvCube(float x, float y, float z, GEnvCubeDrawFace drawFace) {
    if (drawFace != nullptr) {
        gsys_RenderEnvCubeFace(x, y, z, drawFace);
        return;
    }
    GEnvCube* cube = gsys_Objects.sceneCube;
    if (!GEnvCube::IsLive(cube)) return;
    // A blue lobe from above, a weaker amber one from below, and three narrow warm highlights
    // whose high exponents keep them small.
    const CubeLight lobes[5] = {
        lobe(0, -1, 0, 0x4040FF, 0.3f, 2),
        lobe(0, 1, 0, 0xFFC000, 0.25f, 3),
        lobe_Normalised(-0.15f, -1.0f, -0.2f, 0xFFF080, 1.25f, 50),
        lobe_Normalised(-0.5f, -1.0f, -0.65f, 0xFFF080, 1.0f, 60),
        lobe_Normalised(-0.45f, -1.0f, 0.5f, 0xFFF080, 1.0f, 60),
    };
    cube->BuildLighting(lobes, 5);
}

void gsys_RenderEnvCubeFace(float x, float y, float z, GEnvCubeDrawFace drawFace) {
    GEnvCube* cube = gsys_Objects.sceneCube;
    // Both checks are needed here because this can be called directly, not only through
    // gsys_RenderEnvCube.
    if (drawFace == nullptr || !GEnvCube::IsLive(cube)) return;
    cube->RenderNextFace(x, y, z, drawFace);
}
