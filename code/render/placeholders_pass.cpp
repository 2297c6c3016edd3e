// Until the world renderer exists there are no casters to follow, no
// disturbance volumes and no wakes, and every destruction sequence is over.
#include "render/render.h"

void shadow_UpdateCaster(DCB*) {}
void disturb_StepAll() {}
void wake_StepAll() {}
float render_DestroyProgress(const DCB*) { return 1.0f; }
