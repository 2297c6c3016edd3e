// Until the world renderer exists there are no casters to follow and no
// disturbance volumes, and every destruction sequence is over.
#include "render/render.h"

void shadow_UpdateCaster(DCB*) {}
void disturb_StepAll() {}
float render_DestroyProgress(const DCB*) { return 1.0f; }
