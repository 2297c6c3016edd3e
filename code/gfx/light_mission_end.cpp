// The mission end's share of the lights' textures: they live to the device
// layer's end (light_CreateTextures replaces them), so there are none of
// theirs to release. On its own, so that a fake can record it.
#include "gfx/light.h"

void light_FreeTextures() {}
