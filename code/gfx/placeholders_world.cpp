// Until the model manager exists the mission file's level-of-detail option
// goes nowhere, and a model has no size.
#include "gfx/mission_gfx.h"

void gpm_SetLodOption(uint32_t) {}

void gpm_GetModelBounds(const ModelRecord*, FixVec* min, FixVec* max) {
    *min = FixVec{};
    *max = FixVec{};
}

int32_t gpm_GetModelRadius(const ModelRecord*) { return 0; }
