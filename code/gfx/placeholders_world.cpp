// Until the model header's bounds and faces are read a model has no size
// and no faces.
#include "gfx/mission_gfx.h"

void gpm_GetModelBounds(const ModelRecord*, FixVec* min, FixVec* max) {
    *min = FixVec{};
    *max = FixVec{};
}

int32_t gpm_GetModelRadius(const ModelRecord*) { return 0; }

int32_t gpm_GetFaceNormal(const ModelRecord*, int32_t, int32_t, FixVec*) { return -1; }
