// Mirror planes of a rigid model: the plane in the caller's frame and the
// two ramp matrices that fade the model's reflection with its distance from
// the plane.
#include "gfx/gsys.h"
#include "gfx/model_draw.h"
#include "gfx/model_file.h"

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
        t.m[3][0] = -along * k[i] + 1.0f;
        t.m[3][3] = 1.0f;
        // The stage's coordinates are camera-space positions.
        *out[i] = *math_MatMultiply(&gsys_Camera.camera, &t);
    }
}
