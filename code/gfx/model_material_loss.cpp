// The model manager's handling of a lost and restored device: buffers and
// shaders released, then made again, and every material set up anew from
// an emptied pass-set table. Apart from the materials so that what sets up
// materials does not pull the manager's passes in.
#include "gfx/glib2/gmaterial.h"
#include "gfx/mission_gfx.h"
#include "gfx/model_manager.h"
#include "gfx/model_material.h"
#include "gfx/model_shaders.h"

void gpm_OnDeviceLost() {
    gpm_ReleaseBuffers();
    gpm_ReleasePixelShaders();
    gpm_ReleaseVertexShaders();
}

namespace {

// A material's own device material that no pass holds (the plain set-up
// makes one of its own) would outlive the pass sets: release it first.
void releaseOwnMaterials(const ModelRecord*, ModelMaterial* materials, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        ModelMaterial& m = materials[i];
        GMaterial* own = m.deviceMaterial;
        bool inPass = false;
        if (own && m.passSet)
            for (const ModelPassRecord& p : m.passSet->passes) inPass |= p.deviceMaterial == own;
        if (own && !inPass) GMaterial::Release(own);
        m.deviceMaterial = nullptr;
    }
}

// Every render model's material array of every loaded model.
void forEachModelMaterials(void (*visit)(const ModelRecord*, ModelMaterial*, int32_t)) {
    for (ModelRecord* r = gpm_File.head; r; r = r->next) {
        const int32_t n = gpm_RModelCount(&r->header);
        for (int32_t i = 0; i < n && i < kModelRModelSlots; ++i) {
            ModelRModel* rm = r->header.blocks.rmodels[i];
            if (rm && rm->materials) visit(r, rm->materials, rm->materialCount);
        }
    }
}

}  // namespace

void gpm_OnDeviceRestored() {
    gpm_CreateVertexShaders();
    gpm_CreatePixelShaders();
    for (ModelRecord* r = gpm_File.head; r; r = r->next) r->buffersBuilt = 0;
    gpm_BuildVertexBuffers();
    forEachModelMaterials(releaseOwnMaterials);
    gpm_EmptyPassSets();
    // Each restore hands out fresh sets; refilled from the start, repeated
    // losses in one mission do not use the table up and leave materials
    // passless.
    gpm_PassSets.count = 0;
    forEachModelMaterials(gpm_SetupModelMaterials);
}
