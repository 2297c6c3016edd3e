/*
 * Runs the modules' own resets one after another, since each module clears its own state. The
 * device layer goes first, then the materials and the drawing modules; the game's record and the
 * device-loss hooks are emptied last, after the other resets have run.
 */
#include "gfx/gfx_reset.h"

#include "gfx/face.h"
#include "gfx/font.h"
#include "gfx/gfx_device_objects.h"
#include "gfx/gfx_game.h"
#include "gfx/grm.h"
#include "gfx/glib2/ghw_local.h"
#include "gfx/glib2/gmaterial.h"
#include "gfx/gsys.h"
#include "gfx/light.h"
#include "gfx/mission_gfx.h"
#include "gfx/model_draw.h"
#include "gfx/model_file.h"
#include "gfx/model_material.h"
#include "gfx/model_shaders.h"
#include "gfx/pcx_loader.h"
#include "gfx/texbox.h"

void gfx_Reset() {
    ghw_ResetProcess();
    // Without a device ghw_ResetProcess destroys nothing.
    GMaterial::DestroyAll();
    font_Reset();
    pcx_Reset();
    model_ResetDraws();
    model_ResetWords();
    gsys_ResetProcess();
    light_ResetProcess();
    face_ResetProcess();
    grm_ResetProcess();
    gpm_ResetFileWords();
    gpm_ResetShaders();
    gpm_ClearPassSets();
    texbox_ResetTable();
    gfx_ResetGame();
    gfx_ClearDeviceHooks();
}
