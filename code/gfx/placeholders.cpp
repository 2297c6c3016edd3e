// Until the model draws exist their entry points do nothing; the model
// draws' switches only toggle.
#include "gfx/mission_gfx.h"
#include "gfx/model_draw.h"

// Process lifetime: the model draws' switches.
static int32_t s_segmentedDraw = 1;
static int32_t s_skinnedDraw = 1;

int32_t model_ToggleSegmentedDraw() { return s_segmentedDraw ^= 1; }
int32_t model_ToggleSkinnedDraw() { return s_skinnedDraw ^= 1; }

void model_ResetDraws() { s_segmentedDraw = s_skinnedDraw = 1; }

// Until the segmented draws exist, a group draw draws nothing.
void model_DrawGroup(const ModelBinding*, const ModelGroup*) {}
