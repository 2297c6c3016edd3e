// Until the world renderer exists the simulation pass steps nothing of it.
// No caster to follow, no disturbance volume, and every destruction sequence
// is over.
#include "render/render.h"

void shadow_UpdateCaster(DCB*) {}
void disturb_StepAll() {}
float render_DestroyProgress(const DCB*) { return 1.0f; }
