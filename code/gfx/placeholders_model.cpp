// Until the model shader set and the model materials exist there are no
// shaders (every handle 0), a material gets no device material or pass set,
// and there are no pass sets to clear.
#include "gfx/model_material.h"
#include "gfx/model_shaders.h"

uint32_t ModelDeclTangent = 0;
uint32_t ModelDeclPalette = 0;

void gpm_CreateVertexShaders() {}
void gpm_CreatePixelShaders() {}
void gpm_ReleaseVertexShaders() {}
void gpm_ReleasePixelShaders() {}

GMaterial* gpm_SetupMaterial(ModelRecord*, ModelMaterial*) { return nullptr; }
GMaterial* gpm_SetupSkinnedMaterial(ModelRecord*, ModelMaterial*) { return nullptr; }
void gpm_ClearPassSets() {}
void gpm_EmptyPassSets() {}
