// What the program hands the graphics layer at start-up: the record of the
// game values the layer reads, and the subsystems' device-loss hooks in the
// order both walks keep.
#include "gfx/gfx_device_objects.h"
#include "gfx/gfx_game.h"
#include "gfx/gsys.h"
#include "gfx/light.h"
#include "gfx/model_material.h"
#include "hud/canvas.h"
#include "particles/particles.h"
#include "render/model_skin.h"
#include "render/render.h"
#include "render/wave.h"
#include "runtime/game/game.h"
#include "terrain/polytrn_device.h"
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

// Releases run first to last and restores last to first, so this order
// gives the release lights, sky, water, shadows, shared buffers, wakes,
// scars, particles, models, terrain, optics, and the restore the reverse
// with the material reset, the terrain's cube counter and the environment
// cubes before the lights at its end.
void game_AddDeviceHooks() {
    light_AddDeviceHooks();
    gsys_AddEnvCubeHooks();
    polytrn_AddEnvCubeHooks();
    gsys_AddMaterialHooks();
    render_AddDeviceHooks();
    particle_AddDeviceHooks();
    gpm_AddDeviceHooks();
    polytrn_AddDeviceHooks();
    optics_AddDeviceHooks();
}
