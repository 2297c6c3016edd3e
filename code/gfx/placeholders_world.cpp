// Until the model manager exists the mission file's level-of-detail option
// goes nowhere.
#include "gfx/mission_gfx.h"

void gpm_SetLodOption(uint32_t) {}
