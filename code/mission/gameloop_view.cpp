// The draw frame's view: the camera shake, the optics' field of view, the
// flash tints, the screen's black frame and the environment cube's faces.
#include <bit>
#include <cmath>

#include "gfx/glib2/ghw.h"
#include "gfx/glib2/gmaterial.h"
#include "mission/gameloop_draw.h"
#include "combat/player.h"
#include "runtime/math_fixed.h"
#include "world/world.h"

namespace {

constexpr int32_t kBinocularFov = 20 << 16;
// With 90 degrees on a square face, the six views meet at their edges without gap or overlap.
constexpr int32_t kCubeFaceFov = 90 << 16;
constexpr uint32_t kFrameMaterialFlags = 0x300000;
constexpr uint32_t kFrameDepthBits = 0x3F666666;

}  // namespace

// The offsets depend on the shake value alone, with no clock or random source, so the camera moves
// from frame to frame only as that value changes. Each axis uses its own frequency, which keeps
// the three from swinging together.
void gameloop_ShakeCamera(int32_t shake, int32_t* x, int32_t* y, int32_t* z) {
    if (shake == 0) return;
    const float s = static_cast<float>(shake);
    // A shake of 400 allows up to 100 units an axis; one of 1 to 3 gives 0 and moves nothing.
    const float a = static_cast<float>(shake >> 2);
    *x += static_cast<int32_t>(std::sin(s * 2.0f / 3.0f) * a);
    *y += static_cast<int32_t>(std::cos(s * 0.5f) * a);
    *z += static_cast<int32_t>(std::sin(s * 0.35714287f) * a);
}

void gameloop_ApplyOptics(CameraDescription* camera, const OpticsView* optics) {
    const int32_t fov = gameloop_Settings.fov;
    // Binoculars win over a sight, and a sight over a scope; the binocular angle ignores the
    // configured one.
    if (optics->binocular != 0) {
        if (gameloop_Draw.binocularStarted == 0) {
            // The first frame of a binocular view picks its steady offset.
            player_SetBinocularJitter();
            gameloop_Draw.binocularStarted = 1;
        }
        camera->fov = kBinocularFov;
        camera->yaw += player_State.binocularYaw;
        camera->pitch += player_State.binocularPitch;
        return;
    }
    // Any frame without binoculars clears the mark, so the next binocular view picks a new offset.
    gameloop_Draw.binocularStarted = 0;
    if (optics->sighted != 0) {
        // A configured 90 degrees becomes 72.
        camera->fov = static_cast<int32_t>(static_cast<float>(fov) * 0.8f);
    } else if (optics->scoped != 0) {
        const int32_t zoom = player_ClampZoom();
        // The floor of 2 also keeps a zoom of 0 from dividing by zero. At 90 degrees a zoom of 4
        // gives 22.5.
        camera->fov = fov / (zoom < 2 ? 2 : zoom);
        camera->pitch -= optics->rangeElevation;
    } else {
        camera->fov = fov;
    }
}

float gameloop_ParticleDetailScale(int32_t detail) {
    const int32_t d = detail < 0 ? 0 : detail > 2 ? 2 : detail;
    // Detail 0 shifts by 2: 0x4000 / 65536 is 0.25. The clamp keeps the shift within 0..2.
    return static_cast<float>(0x10000 >> (2 - d)) / 65536.0f;
}

uint32_t gameloop_WhiteFlashColour(int32_t level) {
    // The level becomes the top byte over white: 128 gives 0x80FFFFFF. Bits above the low eight
    // are lost.
    return static_cast<uint32_t>(level) << 24 | 0xFFFFFF;
}

uint32_t gameloop_RedFlashColour(int32_t level) {
    // Half the level is taken from the two low bytes, green and blue, so the multiply blend leaves
    // red. Level 100 gives 0xFFFFCDCD; above 511 the subtraction would borrow from the next byte.
    return 0xFFFFFFFFu - static_cast<uint32_t>(level >> 1) * 0x101u;
}

uint32_t gameloop_BlueFlashColour(int32_t level) {
    // Here red and green lose half the level instead: 100 gives 0xFFCDCDFF.
    return 0xFFFFFFFFu - static_cast<uint32_t>(level >> 1) * 0x10100u;
}

void gameloop_DrawScreenFrame(int32_t w, int32_t h) {
    if (GMaterial* m = Ghw::GetDefaultMaterial(1)) GMaterial::Apply(m, kFrameMaterialFlags);
    Ghw::SetDrawColor(0);
    Ghw::SetDrawDepth(std::bit_cast<float>(kFrameDepthBits));
    Ghw::MoveTo(0, 0);
    // The last column is w - 1 and the last row h - 1; a line at w or h would lie off the screen.
    Ghw::LineTo(w - 1, 0);
    Ghw::LineTo(w - 1, h - 1);
    Ghw::LineTo(0, h - 1);
    Ghw::LineTo(0, 0);
}

CameraDescription gameloop_CubeFaceCamera(uint32_t face, const FixVec* centre) {
    CameraDescription c{};
    c.x = centre->x;
    c.y = centre->y;
    c.z = centre->z;
    // 0x40000000 is a quarter turn and 0x80000000 a half. Face 4 takes the default with no turn,
    // as would a number above 5.
    switch (face) {
        case 0: c.yaw = -0x40000000; break;
        case 1: c.yaw = 0x40000000; break;
        case 2: c.pitch = 0x40000000; break;
        case 3: c.pitch = -0x40000000; break;
        case 5: c.yaw = static_cast<int32_t>(0x80000000u); break;
        default: break;
    }
    // The edges are inclusive, so 256 pixels end at 255, as in the main frame's camera.
    c.right = kCubeFaceSize - 1;
    c.bottom = kCubeFaceSize - 1;
    c.fov = kCubeFaceFov;
    return c;
}
