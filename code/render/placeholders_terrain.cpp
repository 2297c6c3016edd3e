// Until the world renderer exists the terrain's hooks call nothing of it.
// The shadows, the sky dome, the environment's time of day and the water
// reflection do nothing. On their own, so that a fake can record them in a
// program that runs the real terrain.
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
void water_RenderReflection() {}
