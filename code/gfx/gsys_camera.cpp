// The viewport, the cameras with their projections, the world matrix, fog
// and the texture projections of projected shadows.
#include <cmath>
#include <cstring>

#include "gfx/gsys.h"
#include "platform/gfx8/x/gfx8x.h"

namespace {

// Computes the view, projection and related matrices, keeps them in gsys_Camera and gsys_Scene,
// and passes them to the device when there is one. Each camera call sets its view and projection,
// then ends in camera_Tail, which derives the combined matrix and resets the lighting material.
// The perspective cameras read the kept viewport, clip distances and scene ambient, so those have
// to be set first. The camera-space shadow projections use the inverse view left by the last
// camera, so they must follow it.
constexpr uint32_t kMaxZBits = 0x3F7FFE00;      // 0.999969482421875: the world's far end
constexpr uint32_t kNearMaxZBits = 0x3DCCCCCD;  // 0.1: models in front of the world
constexpr uint32_t kThirdBits = 0x3EAA7EFA;     // 0.333 of the second projection's depth

// Copies the bit pattern, so the depth limits are exact and do not depend on how a decimal is
// rounded.
float fromBits(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// A plain copy both ways, which relies on the two matrix types having the same size and element
// order.
gfx8::Matrix toDevice(const RenderMatrix& m) {
    gfx8::Matrix d;
    std::memcpy(&d, &m, sizeof d);
    return d;
}

RenderMatrix fromDevice(const gfx8::Matrix& d) {
    RenderMatrix m;
    std::memcpy(&m, &d, sizeof m);
    return m;
}

// e counts row by row: 14 is row 3, column 2, the z translation for row vectors.
float& at(RenderMatrix& m, int e) { return m.m[e / 4][e % 4]; }
float at(const RenderMatrix& m, int e) { return m.m[e / 4][e % 4]; }

void setTransform(uint32_t which, const RenderMatrix& m) {
    gfx8::Device* d = Ghw::GetDevice();
    if (d == nullptr) return;
    const gfx8::Matrix dm = toDevice(m);
    d->SetTransform(which, &dm);
}

void setViewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height, uint32_t maxZBits) {
    gfx8::Viewport& v = gsys_Camera.viewport;
    // The viewport is kept even without a device, because the perspective cameras take their
    // aspect from it.
    v = gfx8::Viewport{x, y, width, height, 0.0f, fromBits(maxZBits)};
    if (gfx8::Device* d = Ghw::GetDevice(); d != nullptr) d->SetViewport(&v);
}

// What every camera ends with: the kept products, the neutral white
// lighting material with the given ambient, and lighting on. The view x
// projection is the full 4 x 4 product (the render layer's product is
// affine and would drop a perspective projection's w).
void camera_Tail(const gfx8::ColorValue& ambient) {
    GsysCamera& c = gsys_Camera;
    const gfx8::Matrix view = toDevice(c.view), projection = toDevice(c.projection);
    gfx8::Matrix viewProj;
    gfx8::gfx8x_MatrixMultiply(&viewProj, &view, &projection);
    c.viewProj = fromDevice(viewProj);
    // Stored transposed, so each group of four floats is one column and a shader gets a coordinate
    // from one dot product. The x translation m[3][0], for example, lands in float 3. This is done
    // before the device check, so the constants stay current without a device.
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) gsys_Scene.constants[kSceneViewProj + r * 4 + k] = c.viewProj.m[k][r];
    gfx8::Device* d = Ghw::GetDevice();
    if (d == nullptr) return;
    gfx8::Material m{};
    m.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    m.Ambient = ambient;
    d->SetMaterial(&m);
    d->SetRenderState(gfx8::RS_DIFFUSEMATERIALSOURCE, gfx8::MCS_MATERIAL);
    d->SetRenderState(gfx8::RS_AMBIENTMATERIALSOURCE, gfx8::MCS_MATERIAL);
    d->SetRenderState(gfx8::RS_EMISSIVEMATERIALSOURCE, gfx8::MCS_COLOR1);
    // White global ambient leaves the material's ambient colour alone to set the ambient level.
    d->SetRenderState(gfx8::RS_AMBIENT, 0x00FFFFFF);
    d->SetRenderState(gfx8::RS_LIGHTING, 1);
}

void camera_Perspective(const RenderMatrix* view, float fov, float width, float height) {
    GsysCamera& c = gsys_Camera;
    c.view = *view;
    c.camera = *math_MatInverse(view);
    setTransform(gfx8::TS_VIEW, c.view);
    // Width and height must both be nonzero: each is a divisor here or below.
    const float aspect = width / height;
    // Degrees to half the angle in radians: 90 gives about 0.785.
    const float t = fov * (1.0f / 180.0f) * 3.141592f * 0.5f;
    // The projection call wants the vertical field. For 90 degrees at 640 x 480, tan(t) is 1,
    // times 0.75, giving 2 x atan(0.75), about 1.287 radians or 73.7 degrees.
    const float vertical = 2.0f * std::atan(std::tan(t) * height / width);
    gfx8::Matrix p;
    gfx8::gfx8x_MatrixPerspectiveFovLH(&p, vertical, aspect, gsys_Scene.nearClip, gsys_Scene.farClip);
    c.projection = fromDevice(p);
    setTransform(gfx8::TS_PROJECTION, c.projection);
    // The ambient is read at this moment, so lights meant for this camera's material must be set
    // before it.
    const float* a = gsys_Lights.kept.ambient;
    camera_Tail(gfx8::ColorValue{a[0], a[1], a[2], 0.1f});
}

// The shadow cameras' projection: x and y scaled by 1/size, a thin depth.
void camera_Flat(float size, float depthScale, float depthOffset) {
    GsysCamera& c = gsys_Camera;
    // The caller must have finished c.view, depth shift included, before this point.
    setTransform(gfx8::TS_VIEW, c.view);
    c.projection = RenderMatrix{};
    // Positions from -size to size cover -1 to 1. With element 15 at 1 and no other w term, w
    // stays 1 and nothing shrinks with distance.
    at(c.projection, 0) = at(c.projection, 5) = 1.0f / size;
    at(c.projection, 10) = depthScale;
    at(c.projection, 14) = depthOffset;
    at(c.projection, 15) = 1.0f;
    setTransform(gfx8::TS_PROJECTION, c.projection);
    camera_Tail(gfx8::ColorValue{0.1f, 0.1f, 0.1f, 0.1f});
}

// Direction's frame scaled by k, with position mapped to the origin; with
// camera set, it takes camera-space positions.
RenderMatrix projection_Frame(const RenderVec* direction, float k, const RenderVec* p, bool camera) {
    RenderMatrix a = *math_MatFromDirection(direction);
    // Only the nine direction entries are scaled; the translation is worked out from them next, so
    // it carries the scale already.
    for (int e : {0, 1, 2, 4, 5, 6, 8, 9, 10}) at(a, e) *= k;
    for (int col = 0; col < 3; ++col)
        at(a, 12 + col) = -(at(a, col) * p->x + at(a, 4 + col) * p->y + at(a, 8 + col) * p->z);
    // Row vectors meet the left factor first: a camera-space position goes back to the world, then
    // into the frame. The position p itself is a world point in both cases.
    if (camera) a = *math_MatMultiply(&gsys_Camera.camera, &a);
    return a;
}

}  // namespace

void gsys_SetViewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
    setViewport(x, y, width, height, kMaxZBits);
}

void gsys_SetViewportNear(uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
    setViewport(x, y, width, height, kNearMaxZBits);
}

void gsys_SetCamera(const RenderMatrix* view, float fov) {
    const gfx8::Viewport& v = gsys_Camera.viewport;
    camera_Perspective(view, fov, static_cast<float>(v.Width), static_cast<float>(v.Height));
}

void gsys_SetCameraEx(const RenderMatrix* view, float fov, float scaleX, float scaleY) {
    const gfx8::Viewport& v = gsys_Camera.viewport;
    // Only the ratio counts, so equal positive scales change nothing. At 640 x 480 and 90 degrees,
    // scaleY 0.5 gives aspect 2.67 and a vertical field of about 41 degrees.
    camera_Perspective(view, fov, static_cast<float>(v.Width) * scaleX, static_cast<float>(v.Height) * scaleY);
}

void gsys_SetOrthoCamera(const RenderVec* direction, float size) {
    GsysCamera& c = gsys_Camera;
    c.view = *math_MatFromDirection(direction);
    // The inverse is taken before the depth shift, so c.camera does not undo the 2 x size that
    // places the world origin in front of the camera.
    c.camera = *math_MatInverse(&c.view);
    at(c.view, 14) = 2.0f * size;
    camera_Flat(size, 0.0002f, -0.00004f);
}

void gsys_SetObliqueCamera(const RenderVec* direction, float size) {
    GsysCamera& c = gsys_Camera;
    gfx8::Vector3 d{direction->x, direction->y, direction->z};
    gfx8::gfx8x_Vec3Normalize(&d, &d);
    // With row vectors this gives x' = z + d.z * y, y' = -(x + d.x * y) and depth d.y * y, so
    // height skews the picture and ground at y = 0 keeps its shape. The determinant is -d.y: a
    // horizontal direction has no inverse.
    c.view = RenderMatrix{{{0, -1, 0, 0}, {d.z, -d.x, d.y, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}}};
    c.camera = *math_MatInverse(&c.view);
    // At y = 0 the view depth becomes 0.1, and 0.1 x 0.0005 - 0.00005 puts it at about 0, the near
    // end.
    at(c.view, 14) += 0.1f;
    camera_Flat(size, 0.0005f, -0.00005f);
}

// Takes effect at the next perspective camera, not on the current projection. The returned value
// lets the caller put the old distance back; the near plane works alike.
float gsys_SwapFarPlane(float farClip) {
    const float was = gsys_Scene.farClip;
    gsys_Scene.farClip = farClip;
    return was;
}

float gsys_SwapNearPlane(float nearClip) {
    const float was = gsys_Scene.nearClip;
    gsys_Scene.nearClip = nearClip;
    return was;
}

void gsys_SetWorldMatrix(const RenderMatrix* matrix) { setTransform(gfx8::TS_WORLD, *matrix); }

// Call it after the camera, since camera_Tail switches lighting on again.
void gsys_LightingOff() {
    if (gfx8::Device* d = Ghw::GetDevice(); d != nullptr) d->SetRenderState(gfx8::RS_LIGHTING, 0);
}

void gsys_SetFogColor(uint32_t colour) {
    gsys_Camera.fogColor = colour;
    Ghw::SetFogColor(colour);
}

void gsys_SetFogRange(float start, float end, int32_t mode) {
    int32_t linear = 1;
    if (mode == 0) {
        linear = 0;
    } else if (mode == 2) {
        // Modes 2 and 3 ignore the given start: with end 800 they begin at 400 and 200. The kept
        // fogStart is this adjusted value.
        start = end * 0.5f;
    } else if (mode == 3) {
        start = end * 0.25f;
    }
    Ghw::SetFogRange(start, end, linear);
    gsys_Camera.fogStart = start;
    gsys_Camera.fogEnd = end;
}

void gsys_BuildProjectedTexMatrices(const RenderVec* directionA, float size, const RenderVec* position,
                                    const RenderVec* directionB, bool camera, RenderMatrix* m0,
                                    RenderMatrix* m1) {
    // Scales -size to size down to -0.5 to 0.5; the later 0.5 offsets move that to the 0 to 1
    // texture range.
    const float k = 0.5f / size;
    const RenderMatrix a = projection_Frame(directionA, k, position, camera);
    const float depthA[4] = {at(a, 2), at(a, 6), at(a, 10), at(a, 14)};
    *m0 = a;
    // Flips the second coordinate to 0.5 - y. With size 10, a point 5 units along the frame's y
    // axis gives 0.5 - 0.25 = 0.25.
    for (int e : {1, 5, 9}) at(*m0, e) = -at(*m0, e);
    at(*m0, 13) = 0.5f - at(*m0, 13);
    at(*m0, 12) += 0.5f;
    const RenderMatrix b = projection_Frame(directionB, k, position, camera);
    const float third = fromBits(kThirdBits);
    *m1 = RenderMatrix{};
    at(*m1, 0) = at(b, 2);
    at(*m1, 4) = at(b, 6);
    at(*m1, 8) = at(b, 10);
    at(*m1, 12) = at(b, 14) + 0.5f;
    // depthA already contains k, so the depth along A is scaled by k twice. With size 10, 100
    // units give 5, then 5 x 0.05 x 0.333 = 0.083, and the coordinate is 0.583.
    at(*m1, 1) = depthA[0] * k * third;
    at(*m1, 5) = depthA[1] * k * third;
    at(*m1, 9) = depthA[2] * k * third;
    at(*m1, 13) = depthA[3] * k * third + 0.5f;
}

void gsys_SetProjectedTexMatrices(const RenderVec* directionA, float size, const RenderVec* position,
                                  const RenderVec* directionB) {
    RenderMatrix m0, m1;
    gsys_BuildProjectedTexMatrices(directionA, size, position, directionB, true, &m0, &m1);
    const gfx8::Matrix s0 = toDevice(m0), s1 = toDevice(m1);
    Ghw::SetStageOp(0, 12, &s0);
    Ghw::SetStageOp(1, 12, &s1);
    // Built again for world positions. The stage matrices above are separate copies, so m0 and m1
    // can be reused.
    gsys_BuildProjectedTexMatrices(directionA, size, position, directionB, false, &m0, &m1);
    if (gfx8::Device* d = Ghw::GetDevice(); d != nullptr) {
        // Four registers each, 32-35 and 36-39, sent row by row and not transposed as the scene's
        // view x projection is.
        d->SetVertexShaderConstant(32, &m0, 4);
        d->SetVertexShaderConstant(36, &m1, 4);
    }
}
