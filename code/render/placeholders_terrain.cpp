// Until the shadows, the sky dome, the environment's blending and the water
// reflection exist, what the terrain's life cycle and frame hooks call of
// them does nothing, but for the view distance that the blend's reset
// settles. On their own, so that a fake can record them in a program that
// runs the real terrain.
#include "render/render.h"

void shadow_ResetFrame() {}
void shadow_CreateTargets() {}
void shadow_ReleaseTargets() {}
void shadow_CreateDeviceObjects() {}
void shadow_CreateTextures() {}
void shadow_RenderPass(int32_t) {}
void sky_DomeSetHeight(SkyDome*, float) {}
void sky_DomeLoadTextures(SkyDome*) {}
void sky_DomeFreeTextures(SkyDome*) {}
void sky_StepEnvironment() {}
void env_SelectTimeOfDay() {}
// The view distance takes its target at once: the default 1024 units, within
// the terrain's largest and at least 2 units.
void env_ResetBlend() {
    constexpr int32_t kDefaultViewDistance = 1024 << 16, kLeastViewDistance = 2 << 16;
    const int32_t largest = env_Colours.maxViewDistance;
    const int32_t d = largest > 0 && largest < kDefaultViewDistance ? largest : kDefaultViewDistance;
    env_ViewDistance = d < kLeastViewDistance ? kLeastViewDistance : d;
}
void water_RenderReflection() {}
