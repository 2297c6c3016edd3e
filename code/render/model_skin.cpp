/*
 * Blends skinned vertices on the processor in a single pass, finishing each output vertex before
 * the next is read and keeping no state between vertices or calls.
 */
#include "render/model_skin.h"

// The graphics layer's vector routines (the device layer's math).
#include "gfx/glib2/gtexture.h"

void model_SkinVertices(const SkinVertexIn* in, SkinVertexOut* out, int32_t count, const gfx8::Matrix* bones) {
    for (int32_t k = 0; k < count; ++k) {
        const SkinVertexIn& v = in[k];
        SkinVertexOut& o = out[k];
        const gfx8::Vector3 p{v.x, v.y, v.z};
        // The vertex supplies three weights and the fourth is what they leave of 1: 0.5, 0.25 and
        // 0.125 leave 0.125. Weights summing above 1 make it negative, and it is used unclamped.
        const float w3 = 1.0f - ((v.w2 + v.w1) + v.w0);
        const uint8_t index[4] = {v.i0, v.i1, v.i2, v.i3};
        const float weight[4] = {v.w0, v.w1, v.w2, w3};
        gfx8::Vector3 sum{0.0f, 0.0f, 0.0f};
        for (int32_t b = 0; b < 4; ++b) {
            gfx8::Vector3 t;
            gfx8x_Vec3TransformCoord(&t, &p, &bones[index[b]]);
            sum.x += weight[b] * t.x;
            sum.y += weight[b] * t.y;
            sum.z += weight[b] * t.z;
        }
        const gfx8::Vector3 n{v.nx, v.ny, v.nz};
        gfx8::Vector3 turned;
        gfx8x_Vec3TransformNormal(&turned, &n, &bones[v.i0]);
        o.x = sum.x;
        o.y = sum.y;
        o.z = sum.z;
        o.nx = turned.x;
        o.ny = turned.y;
        o.nz = turned.z;
        o.diffuse = v.diffuse;
        o.u0 = v.u0;
        o.v0 = v.v0;
        o.u1 = v.u1;
        o.v1 = v.v1;
    }
}
