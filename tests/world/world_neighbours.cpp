// The world's tests run the real world code: the reset that the fakes'
// process reset calls for the world is the world's own.
#include "fakes/world_fake.h"
#include "gfx/mission_gfx.h"

void world_ResetFake() { world_Reset(); }

// The terrain's read hands the environment's vertex colour to the model
// reader, an entry point the graphics fake does not stand in for; nothing
// here draws a model, so the colour is dropped.
void gpm_SetVertexRgb(uint32_t) {}
