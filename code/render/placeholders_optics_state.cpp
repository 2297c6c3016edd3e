// Until the world renderer exists nobody looks through optics.
// On its own, so that a fake can answer it.
#include "render/render.h"

int32_t optics_IsActive() { return 0; }
