// Until the optics views exist nobody looks through a scope. On its own, so
// that a test can put its answering version in its place.
#include "render/render.h"

int32_t optics_IsActive() { return 0; }
