// Until the faces and the shadow textures exist a person gets no face and
// no shadow texture loads.
#include "gfx/mission_gfx.h"

uint16_t face_Create(DCB*, const char*) { return 0; }
GTexture* shadow_LoadTexture(const char*) { return nullptr; }
