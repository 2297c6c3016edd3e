// The shader constants every shader draw of a model shares, set once per
// model draw.
#include <cmath>
#include <cstring>

#include "gfx/glib2/ghw.h"
#include "gfx/gsys.h"
#include "gfx/model_draw.h"

namespace {

// num / den, or 0 where that is not a finite number (fog switched off).
float quotientOrZero(float num, float den) {
    if (den == 0.0f) return 0.0f;
    const float q = num / den;
    return std::isfinite(q) ? q : 0.0f;
}

void copy4(float* to, const float* from) { std::memcpy(to, from, 4 * sizeof(float)); }

}  // namespace

void model_SetShaderConstants() {
    gfx8::Device* d = Ghw::GetDevice();
    if (d == nullptr) return;
    const float* scene = gsys_Scene.constants;
    const GsysCamera& cam = gsys_Camera;
    // Registers 10 to 12, then 14 to 20.
    float low[3][4] = {{0.0f, 0.5f, 1.0f, 0.25f}};
    copy4(low[1], scene + kSceneGround);
    copy4(low[2], scene + kSceneSky);
    float high[7][4] = {{-1.0f, 1.0f, 1.0f, 1.0f}};
    copy4(high[1], scene + kSceneSun);
    float sun[3];
    gsys_SunDirection(sun);
    const float length = std::sqrt(sun[0] * sun[0] + sun[1] * sun[1] + sun[2] * sun[2]);
    for (int i = 0; i < 3; ++i) high[2][i] = -quotientOrZero(sun[i], length);
    high[2][3] = 0.8f;
    for (int i = 0; i < 3; ++i) high[3][i] = cam.camera.m[3][i];
    high[3][3] = 1.0f;
    copy4(high[4], scene + 36);
    high[5][0] = quotientOrZero(6.0f, cam.fogEnd);  // log2(64) / fog end
    const float p33 = cam.projection.m[2][2], p43 = cam.projection.m[3][2];
    const float zs = p33 * cam.fogStart + p43, ze = p33 * cam.fogEnd + p43;
    high[6][0] = zs;
    high[6][1] = quotientOrZero(1.0f, ze - zs);
    high[6][2] = 1.0f;
    high[6][3] = quotientOrZero(1.1f, ze - zs);
    d->SetVertexShaderConstant(10, low, 3);
    d->SetVertexShaderConstant(14, high, 7);
    d->SetPixelShaderConstant(4, scene + kSceneSun, 1);
    d->SetPixelShaderConstant(5, scene + kSceneAmbient, 1);
}
