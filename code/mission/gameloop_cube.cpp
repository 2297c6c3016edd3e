// The environment cube's faces: the terrain and the sky seen from the
// terrain's cube centre, drawn into the face its cube builder selected.
#include <bit>

#include "gfx/glib2/ghw.h"
#include "gfx/gsys.h"
#include "mission/gameloop_draw.h"
#include "mission/mission.h"
#include "render/render.h"
#include "terrain/polytrn_life.h"
#include "terrain/polytrn_view.h"
#include "world/view.h"

void game_DrawEnvCubeFace(uint32_t face) {
    const CameraDescription c = gameloop_CubeFaceCamera(face, &polytrn_Life.cubePosition);
    view_Setup(&view_Current, &c);
    Ghw::SetClearColor(env_ClearColour | 0xFF000000u);
    Ghw::SetClearDepth(std::bit_cast<float>(kFrameClearDepthBits));
    Ghw::Clear(nullptr, 3);
    polytrn_PrepareCubeFace();
    if (Ghw::BeginScene() != 0) return;
    // The terrain's cube pass sets its viewport and camera from the face's
    // view; the sky's pass resets the material and takes the face's 256 x 256.
    polytrn_DrawCubeFace();
    polytrn_SetViewAndDrawSky();
    sky_DrawSun();
    gsys_ForceStateFlags();
    Ghw::EndScene();
}

void scene_DrawEnvCubeFace(const gfx8::Matrix*, uint32_t face) { game_DrawEnvCubeFace(face); }
