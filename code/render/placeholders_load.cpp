// Until the world renderer exists its part of the mission load makes nothing.
// The sun, weather and sky stay as they are, and no water, scorch or optics
// resource is made.
#include "render/render.h"

void weather_SetSun(int32_t, int32_t) {}
void weather_SetRandomSun() {}
void weather_SetValue(uint32_t) {}
void env_SetHeaderValues(int32_t, int32_t) {}
void sky_LoadModels() {}
void disturb_Reset() {}
void scene_ResetTraversal() {}
void optics_ChooseTargetSizes() {}
void scar_SetupArena() {}
void water_MakeNoise() {}
void water_LoadResources() {}
void scar_LoadTextures() {}
void optics_LoadResources() {}
