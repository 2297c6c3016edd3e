// The terrain's game step: the mission script, the environment's blending
// and the dynamic lights' countdowns. On its own, so that the terrain's fake
// can stand in for it.
#include "gfx/light.h"
#include "mission/mission.h"
#include "render/render.h"
#include "terrain/polytrn_life.h"

void polytrn_FrameTick() {
    wac_Tick();
    sky_StepEnvironment();
    light_Tick(env_InverseTerrainRgb);
}
