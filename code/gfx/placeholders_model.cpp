// The model manager's entry points the material set-up calls, until the
// model manager and its buffers land.
#include "gfx/model_material.h"

void gpm_LoadTextureRecord(ModelTextureRecord*, int32_t, int32_t) {}
void gpm_RebuildModelBuffers() {}
void gpm_ForEachModelMaterials(ModelMaterialVisitor) {}
