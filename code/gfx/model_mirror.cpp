// Mirror planes of a rigid model: the model's own reflection in each plane,
// faded by a ramp texture with its distance from the plane, the mirrored
// scene through the registered callback, and the plane's polygon over it.
#include <cstring>

#include "gfx/glib2/ghw.h"
#include "gfx/gsys.h"
#include "gfx/model_apply.h"
#include "gfx/model_draw.h"
#include "gfx/model_file.h"

// Draws the specials whose first word is 1 as mirrors. For each one, model_DrawMirrors draws the
// plane's polygon, builds a reflection from the point and normal of model_MirrorPlane, draws the
// segments through it plain and then under the ramps of model_MirrorRamps, lets the scene callback
// draw, and lays the polygon over the result with its own material. Positions are row vectors, so
// the point takes the matrix's row 3 and the normal leaves it out. model_Mirror holds the
// reflection and the guard flag while the callback runs.
void model_MirrorPlane(const uint8_t* special, const RenderMatrix* input0, RenderVec* point, RenderVec* normal) {
    const float p[3] = {gpm_ReadFloat(special + 4), gpm_ReadFloat(special + 8), gpm_ReadFloat(special + 12)};
    const float n[3] = {gpm_ReadFloat(special + 16), gpm_ReadFloat(special + 20), gpm_ReadFloat(special + 24)};
    const auto& M = input0->m;
    float out[2][3];
    for (int j = 0; j < 3; ++j) {
        out[0][j] = p[0] * M[0][j] + p[1] * M[1][j] + p[2] * M[2][j] + M[3][j];
        out[1][j] = n[0] * M[0][j] + n[1] * M[1][j] + n[2] * M[2][j];
    }
    *point = {out[0][0], out[0][1], out[0][2]};
    *normal = {out[1][0], out[1][1], out[1][2]};
}

// Both matrices turn a camera-space position into u = 1 + k * distance along the normal, with k
// 0.5 in t1 and 0.125 in t2; v stays 0.
void model_MirrorRamps(const RenderVec* point, const RenderVec* normal, RenderMatrix* t1, RenderMatrix* t2) {
    const RenderVec& n = *normal;
    const float along = n.x * point->x + n.y * point->y + n.z * point->z;
    RenderMatrix* out[2] = {t1, t2};
    const float k[2] = {0.5f, 0.125f};
    for (int i = 0; i < 2; ++i) {
        RenderMatrix t{};
        t.m[0][0] = n.x * k[i];
        t.m[1][0] = n.y * k[i];
        t.m[2][0] = n.z * k[i];
        // With a unit normal, u is 1 on the plane. Two units behind it t1 gives 1 - 2 * 0.5 = 0,
        // while t2 still gives 0.75 and reaches 0 at eight units.
        t.m[3][0] = -along * k[i] + 1.0f;
        t.m[3][3] = 1.0f;
        // The stage's coordinates are camera-space positions.
        *out[i] = *math_MatMultiply(&gsys_Camera.camera, &t);
    }
}

ModelMirrorState model_Mirror;

namespace {

void setWorld(gfx8::Device* d, const RenderMatrix& m) {
    gfx8::Matrix w;
    std::memcpy(&w, &m, sizeof w);
    d->SetTransform(gfx8::TS_WORLDMATRIX(0), &w);
}

// With these sources the colours given to SetMaterial decide the lighting, not the colours stored
// in the vertices.
void setMaterialSources(gfx8::Device* d) {
    d->SetRenderState(gfx8::RS_DIFFUSEMATERIALSOURCE, gfx8::MCS_MATERIAL);
    d->SetRenderState(gfx8::RS_AMBIENTMATERIALSOURCE, gfx8::MCS_MATERIAL);
    d->SetRenderState(gfx8::RS_EMISSIVEMATERIALSOURCE, gfx8::MCS_MATERIAL);
}

// The plane's own polygon from the model's fixed-function binding.
void drawPlane(gfx8::Device* d, const ModelBinding* b, const uint8_t* s) {
    d->SetStreamSource(0, b->vertexBuffer, 44);
    d->SetIndices(b->indexBuffer, gpm_ReadU32(s + 64) + static_cast<uint32_t>(b->baseVertex));
    // The vertex format is position, normal, diffuse colour and two texture coordinate sets: 12 +
    // 12 + 4 + 16 = 44 bytes, the stride given above.
    d->SetVertexShader(0x252);
    model_DrawIndexed(b, gpm_ReadU32(s + kSpecialFirstIndex), gpm_ReadU16(s + kSpecialIndexCount),
                      gpm_ReadU32(s + 60), gpm_ReadU32(s + 68));
}

void setStage0(uint32_t setup, const RenderMatrix& m) {
    gfx8::Matrix t;
    std::memcpy(&t, &m, sizeof t);
    Ghw::SetStageOp(0, setup, &t);
}

}  // namespace

void model_DrawMirrors(const ModelRModel* rm, RenderMatrix* inputs) {
    gfx8::Device* d = Ghw::GetDevice();
    const ModelBinding* b = rm->binding;
    if (d == nullptr || b == nullptr) return;
    // The callback draws other objects through the caller's array.
    const int32_t n = rm->segmentCount < 1 ? 1 : rm->segmentCount < kModelMaxSegments ? rm->segmentCount : kModelMaxSegments;
    static RenderMatrix kept[kModelMaxSegments];
    // At least one matrix is kept even when segmentCount is 0, because the first one also places
    // the plane.
    std::memcpy(kept, inputs, sizeof(RenderMatrix) * static_cast<size_t>(n));
    for (int32_t k = 0; k < rm->specialCount; ++k) {
        const ModelSpecial& special = rm->specials[k];
        const uint8_t* s = special.bytes;
        if (gpm_ReadU32(s) != 1 || b->vertexBuffer == nullptr || b->indexBuffer == nullptr) continue;
        setWorld(d, inputs[0]);
        const gfx8::Material none{};
        d->SetMaterial(&none);
        setMaterialSources(d);
        drawPlane(d, b, s);

        // A reflection reverses the winding of triangles, so the culled side is flipped for the
        // reflected draws.
        gsys_SetCullWinding(gsys_Scene.cullWinding ^ 1);
        Ghw::SetStateOverride(1, 5);
        RenderVec p, nrm;
        model_MirrorPlane(s, &inputs[0], &p, &nrm);
        const RenderMatrix r = *math_MatReflect(&p, &nrm);
        RenderStateRecord* state = gsys_PushState();
        state->excludeFlags |= 0x40000;
        model_DrawSegments(rm, inputs, &r, 0);

        RenderMatrix t1, t2;
        model_MirrorRamps(&p, &nrm, &t1, &t2);
        setStage0(12, t1);
        d->SetRenderState(gfx8::RS_AMBIENT, 0x7F7F7F);
        gfx8::Material ramp{};
        // Without diffuse light the colour comes from the ambient term alone, 0x7F of 0xFF or
        // about half grey; the diffuse alpha of 1 keeps the vertices opaque.
        ramp.Diffuse = {0.0f, 0.0f, 0.0f, 1.0f};
        ramp.Ambient = {1.0f, 1.0f, 1.0f, 0.0f};
        d->SetMaterial(&ramp);
        setMaterialSources(d);
        state->animateFrames = state->applyOwnMaterial = state->applyAltMaterial = 0;
        state->overrideMaterial = gsys_Objects.reflection;
        state->alphaTest = state->texCoordSetups = state->lightingMaterial = 0;
        // Flag 0x80000 splits the segments between the two ramps: excluded here under the steep
        // one, required below under the shallow one.
        state->excludeFlags |= 0x80000;
        model_DrawSegments(rm, inputs, &r, 0);

        gfx8::Matrix slow;
        std::memcpy(&slow, &t2, sizeof slow);
        // Replaces just the matrix; the rest of stage 0 stays as setStage0 left it.
        d->SetTransform(gfx8::TS_TEXTURE0, &slow);
        state->excludeFlags &= ~0x80000u;
        state->requireFlags |= 0x80000;
        model_DrawSegments(rm, inputs, &r, 0);
        gsys_PopState();

        // A mirror seen in the mirrored scene does not call back again.
        if (gsys_Scene.callback != nullptr && model_Mirror.reflecting == 0) {
            model_Mirror.reflection = r;
            model_Mirror.reflecting = 1;
            // The record with the same exclusion has been popped by now, so the callback gets its
            // own.
            gsys_PushState()->excludeFlags |= 0x40000;
            gsys_Scene.callback(gsys_Scene.callbackA, gsys_Scene.callbackB);
            gsys_PopState();
            model_Mirror.reflecting = 0;
        }
        Ghw::SetStateOverride(1, 1);
        gsys_SetCullWinding(gsys_Scene.cullWinding ^ 1);
        gsys_ResetMaterial();

        gsys_PushState()->excludeFlags &= ~0x10000u;
        // The polygon takes the saved matrix, since the callback may have overwritten inputs[0].
        setWorld(d, kept[0]);
        if (model_ApplyMaterial(rm, special.material, 0) == 0) drawPlane(d, b, s);
        gsys_PopState();
        Ghw::SetStateOverride(1, 0xFFFFFFFF);
    }
    std::memcpy(inputs, kept, sizeof(RenderMatrix) * static_cast<size_t>(n));
}
