// The model manager's entry points the material set-up calls, until the
// model textures and buffers land.
#include "gfx/model_material.h"

void gpm_LoadTextureRecord(ModelTextureRecord*, int32_t, int32_t) {}
int32_t gpm_BuildVertexBuffers() { return 0; }
