// What the program hands the graphics layer at start-up: the record of the
// game values the layer reads.
#include "gfx/gfx_game.h"
#include "hud/canvas.h"
#include "render/model_skin.h"
#include "render/render.h"
#include "render/wave.h"
#include "runtime/game/game.h"
#include "world/ctrlreg.h"
#include "world/dcb.h"

namespace {

int32_t game_ObjectDead(const DCB* object) { return (object->flags & DCB_DEAD) != 0 ? 1 : 0; }
int32_t game_ObjectCarried(const DCB* object) { return (object->flags & DCB_CARRIED) != 0 ? 1 : 0; }
void game_VirtualToCanvas(int32_t* x, int32_t* y) { canvas_VirtualToScreen(&canvas_Main, x, y); }

}  // namespace

void game_InstallGfxGame() {
    GfxGame g;
    g.registers = ctrlreg_Values;
    g.registerCount = kCtrlRegCount;
    g.flickerRegister = kCtrlRegFlicker;
    g.lightSwitchRegister = kCtrlRegLightSwitch0;
    g.findRegister = ctrlreg_FindIndex;
    g.waves = &wave_Shared;
    g.sampleWave = wave_Sample;
    g.flickerRing = env_Flicker.ring;
    g.flickerNewest = &env_Flicker.newest;
    g.ownerDead = game_ObjectDead;
    g.ownerCarried = game_ObjectCarried;
    g.ownerPartVisible = render_TestVisibleBit;
    g.virtualToScreen = game_VirtualToCanvas;
    g.skinVertices = model_SkinVertices;
    gfx_InstallGame(g);
}
