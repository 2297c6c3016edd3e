// The per-object projector table: a skinned object's projected lights
// brought into its frame before it is drawn.
#include <cstring>

#include "gfx/glib2/ghw.h"
#include "gfx/glib2/gmaterial.h"
#include "gfx/gsys.h"
#include "gfx/model_apply.h"
#include "gfx/model_draw.h"
#include "gfx/model_file.h"

// Draws models under projected lights, rigid ones straight from the file's records and skinned
// ones from a table prepared for the object. model_PrepareProjectors brings the records into the
// object's frame and sets model_Words.projectorCount; model_DrawSkinnedProjected reads that table
// and count, so it must follow a prepare for the same object. Both draws start with a plain lit
// pass, add the passes of each projector and end the lights with dimmedPass. The record copied for
// each entry must match the file's size, which this line checks.
static_assert(sizeof(ModelPreparedProjector::record) == kModelProjectorSize);

ModelProjectorTable model_Projectors;

// Entries keep their old contents; a count of 0 is enough to keep the skinned draw from reading
// them.
void model_ClearProjectors() { model_Words.projectorCount = 0; }

void model_PrepareProjectors(const ModelHeader* model, const RenderMatrix* object) {
    // Cleared before the early return, so an object without a render model does not inherit the
    // projectors of the one before.
    model_Words.projectorCount = 0;
    const ModelRModel* rm = model != nullptr ? model->blocks.rmodels[0] : nullptr;
    if (rm == nullptr) return;
    const RenderMatrix inverse = *math_MatInverse(object);
    // The table has room for 8; a model file may list more.
    const int32_t count = rm->projectorCount < kModelMaxProjectors ? rm->projectorCount : kModelMaxProjectors;
    for (int32_t i = 0; i < count; ++i) {
        const ModelProjector& r = rm->projectors[i];
        ModelPreparedProjector& q = model_Projectors.entries[i];
        std::memcpy(q.record, r.bytes, sizeof q.record);
        q.material = r.material;
        q.deviceMaterial = r.deviceMaterials[1];
        RenderMatrix m;
        std::memcpy(&m, r.bytes + kProjectorMatrix, sizeof m);
        // The stored matrix first takes a world position into the object's frame and then applies
        // the record's own projection.
        q.matrix = *math_MatMultiply(&inverse, &m);
        const float d[3] = {gpm_ReadFloat(r.bytes + kProjectorDirection), gpm_ReadFloat(r.bytes + kProjectorDirection + 4),
                            gpm_ReadFloat(r.bytes + kProjectorDirection + 8)};
        float o[3];
        // Row 3 of the inverse is left out, since a direction must not be moved.
        for (int j = 0; j < 3; ++j) o[j] = d[0] * inverse.m[0][j] + d[1] * inverse.m[1][j] + d[2] * inverse.m[2][j];
        q.direction = {o[0], o[1], o[2]};
    }
    // Set after the entries are filled and capped at the table's size.
    model_Words.projectorCount = count;
}

namespace {

// Words 0 to 6 of the record (animateFrames to lightingMaterial) cleared.
RenderStateRecord* pushPlain() {
    // The caller owns the pushed record and must pop it; flags outside the cleared words are left
    // as pushed.
    RenderStateRecord* r = gsys_PushState();
    r->animateFrames = r->applyOwnMaterial = r->applyAltMaterial = 0;
    r->overrideMaterial = nullptr;
    r->alphaTest = r->texCoordSetups = r->lightingMaterial = 0;
    return r;
}

// The same grey goes to all three colour channels. Emissive and specular stay 0 from the
// initializer.
void setMaterial(gfx8::Device* d, float ambient, float diffuse, float diffuseAlpha) {
    gfx8::Material m{};
    m.Diffuse = {diffuse, diffuse, diffuse, diffuseAlpha};
    m.Ambient = {ambient, ambient, ambient, 0.0f};
    d->SetMaterial(&m);
}

void lightsOff(gfx8::Device* d) {
    for (uint32_t i = 0; i < 4; ++i) d->LightEnable(i, 0);
}

// The projection from camera space, with the material's texture animation.
RenderMatrix projection(const RenderMatrix& objectFrame, const ModelMaterial* material) {
    RenderMatrix m = *math_MatMultiply(&gsys_Camera.camera, &objectFrame);
    if (material != nullptr && (material->bytes[kMatChannelU] != 0 || material->bytes[kMatChannelV] != 0)) {
        RenderMatrix a;
        std::memcpy(&a, model_TexAnimMatrix(material->bytes + kMatChannelU, material->bytes + kMatChannelV), sizeof a);
        // Its offsets go where camera-space positions carry their 1.
        a.m[3][0] = a.m[2][0];
        a.m[3][1] = a.m[2][1];
        // Row 2 has to be cleared after the move, or the offsets would also be added in proportion
        // to the projected z.
        a.m[2][0] = a.m[2][1] = 0.0f;
        m = *math_MatMultiply(&m, &a);
    }
    return m;
}

// The model once more over the projected lights, dimmed: its alternative
// material under a half ambient, the lights off.
template <class Draw>
void dimmedPass(gfx8::Device* d, Draw draw) {
    // The draw argument must be the same kind of segment draw as the caller's other passes.
    // Material state is reset on both sides, so neither the projector's settings nor this half
    // ambient leak across.
    gsys_ResetMaterial();
    lightsOff(d);
    setMaterial(d, 0.5f, 0.0f, 1.0f);
    RenderStateRecord* dim = gsys_PushState();
    dim->applyOwnMaterial = 0;
    dim->applyAltMaterial = 1;
    dim->lightingMaterial = 0;
    draw();
    gsys_PopState();
    gsys_ResetMaterial();
}

}  // namespace

void model_DrawProjected(const ModelRModel* rm, RenderMatrix* inputs) {
    gfx8::Device* d = Ghw::GetDevice();
    if (d == nullptr) return;
    // This record stays pushed under the base, projector and dimmed passes, keeping 0x20000
    // segments out of them; they get one ordinary draw at the end.
    gsys_PushState()->excludeFlags |= 0x20000;
    GMaterial::Apply(Ghw::GetDefaultMaterial(1), 0);
    pushPlain()->lightingMaterial = 1;
    model_DrawSegments(rm, inputs, nullptr, 0);
    gsys_PopState();

    // A rigid model's first input matrix stands for the object, so the table is not needed here
    // and the loop is not bound by its size.
    const RenderMatrix inverse = *math_MatInverse(&inputs[0]);
    for (int32_t i = 0; i < rm->projectorCount; ++i) {
        const ModelProjector& r = rm->projectors[i];
        RenderMatrix own;
        std::memcpy(&own, r.bytes + kProjectorMatrix, sizeof own);
        const RenderMatrix objectFrame = *math_MatMultiply(&inverse, &own);
        gfx8::Matrix m;
        const RenderMatrix p = projection(objectFrame, r.material);
        std::memcpy(&m, &p, sizeof m);
        Ghw::SetStageOp(0, 12, &m);
        Ghw::SetStageOp(1, 12, &m);
        lightsOff(d);
        // With no ambient, the surface shows just what the projector's directional light gives it.
        // Lights 0 to 3 were switched off first so that none left on adds to it.
        setMaterial(d, 0.0f, 1.0f, 1.0f);
        float dir[3];
        for (int j = 0; j < 3; ++j)
            dir[j] = gpm_ReadFloat(r.bytes + kProjectorDirection) * inverse.m[0][j] +
                     gpm_ReadFloat(r.bytes + kProjectorDirection + 4) * inverse.m[1][j] +
                     gpm_ReadFloat(r.bytes + kProjectorDirection + 8) * inverse.m[2][j];
        gsys_SetDirectionalLight(0, dir, 0x7F7F7F);
        pushPlain()->overrideMaterial = r.deviceMaterials[1];
        d->SetRenderState(gfx8::RS_EMISSIVEMATERIALSOURCE, gfx8::MCS_MATERIAL);
        model_DrawSegments(rm, inputs, nullptr, 1);
        gsys_PopState();
        setMaterial(d, 0.1f, 0.0f, 1.0f);
        RenderStateRecord* lit = pushPlain();
        lit->overrideMaterial = r.deviceMaterials[1];
        // The exclusion has to go before the same bit is required, or the segments asked for would
        // be dropped. This second pass reaches 0x10000 segments with a tenth of ambient and no
        // diffuse.
        lit->excludeFlags &= ~0x10000u;
        lit->requireFlags |= 0x10000;
        model_DrawSegments(rm, inputs, nullptr, 1);
        gsys_PopState();
    }

    dimmedPass(d, [&] { model_DrawSegments(rm, inputs, nullptr, 0); });

    gsys_PopState();
    // Draws the segments held back above, under the state in force before this method.
    gsys_PushState()->requireFlags |= 0x20000;
    model_DrawSegments(rm, inputs, nullptr, 0);
    gsys_PopState();
}

// Follows the rigid draw with blended segments, but without its extra 0x10000 pass and without
// holding back 0x20000 segments. The projectors come from the prepared table, not from rm.
void model_DrawSkinnedProjected(const ModelRModel* rm, RenderMatrix* inputs) {
    gfx8::Device* d = Ghw::GetDevice();
    if (d == nullptr) return;
    GMaterial::Apply(Ghw::GetDefaultMaterial(1), 0);
    pushPlain()->lightingMaterial = 1;
    model_DrawBlended(rm, inputs, nullptr, 2);
    gsys_PopState();

    const RenderMatrix& camera = gsys_Camera.camera;
    // The count is capped again here, so a larger value in model_Words cannot read past the table.
    const int32_t count = model_Words.projectorCount < kModelMaxProjectors ? model_Words.projectorCount
                                                                           : kModelMaxProjectors;
    for (int32_t i = 0; i < count; ++i) {
        const ModelPreparedProjector& q = model_Projectors.entries[i];
        const gfx8::Matrix m = model_ToDevice(projection(q.matrix, q.material));
        Ghw::SetStageOp(0, 12, &m);
        Ghw::SetStageOp(1, 12, &m);
        lightsOff(d);
        setMaterial(d, 0.0f, 1.0f, 1.0f);
        // The table's direction is in the object's frame; the light takes
        // it through the camera's rotation rows.
        const float o[3] = {q.direction.x, q.direction.y, q.direction.z};
        float dir[3];
        for (int j = 0; j < 3; ++j) dir[j] = o[0] * camera.m[0][j] + o[1] * camera.m[1][j] + o[2] * camera.m[2][j];
        gsys_SetDirectionalLight(0, dir, 0x7F7F7F);
        pushPlain()->overrideMaterial = q.deviceMaterial;
        model_DrawBlended(rm, inputs, nullptr, 2);
        gsys_PopState();
    }

    dimmedPass(d, [&] { model_DrawBlended(rm, inputs, nullptr, 2); });
}
