// Until the model header's bounds are read a model has no size.
#include "gfx/mission_gfx.h"

void gpm_GetModelBounds(const ModelRecord*, FixVec* min, FixVec* max) {
    *min = FixVec{};
    *max = FixVec{};
}

int32_t gpm_GetModelRadius(const ModelRecord*) { return 0; }
