// The model manager's passes over every model: textures loaded and
// released, buffers built and released, and everything unloaded.
#include "gfx/mission_gfx.h"
#include "gfx/model_buffers.h"
#include "gfx/model_manager.h"
#include "gfx/model_material.h"
#include "gfx/model_shaders.h"
#include "gfx/model_textures.h"

void gpm_ReloadTextures() {
    for (ModelRecord* r = gpm_File.head; r != nullptr; r = r->next) {
        gpm_LoadModelTextures(r);
        if (gpm_Options.loadingTick != nullptr) gpm_Options.loadingTick();
    }
}

void gpm_FreeTextures() {
    gpm_EmptyPassSets();
    for (ModelRecord* r = gpm_File.head; r != nullptr; r = r->next) gpm_FreeModelTextures(r);
}

int32_t gpm_BuildVertexBuffers() { return gpm_BuildAllBuffers(); }

void gpm_ReleaseBuffers() { gpm_ReleaseAllBuffers(); }

void gpm_UnloadAll() {
    gpm_LogBoundsAndLadders();
    gpm_DestroyModels();
    gpm_ReleaseAllBuffers();
    gpm_ReleasePixelShaders();
    gpm_ReleaseVertexShaders();
}

