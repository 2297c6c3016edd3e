// Until the models, the faces and the shadow textures exist a model has no
// attach points, a person gets no face and no shadow texture loads.
#include "gfx/mission_gfx.h"

int32_t gpm_FindAttachPoint(const ModelRecord*, const char*) { return -1; }
uint16_t face_Create(DCB*, const char*) { return 0; }
GTexture* shadow_LoadTexture(const char*) { return nullptr; }
