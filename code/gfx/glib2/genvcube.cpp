// Cube maps: their surfaces, the faces filled on the CPU, the scene
// rendered one face a call, binding with the texture statistics, and the
// device reset.
#include "gfx/glib2/genvcube.h"

#include <bit>
#include <cmath>
#include <new>

#include "gfx/glib2/ghw_local.h"
#include "gfx/glib2/gtarget.h"
#include "gfx/glib2/gtexture_local.h"
#include "platform/gfx8/x/gfx8x.h"

namespace {

// Process lifetime: the cube list (genvcube_ResetProcess).
GEnvCube* s_cubeHead = nullptr;

// Each face's look and up vectors, as the device numbers the faces; its
// right vector is look x up.
struct FaceAxes {
    gfx8::Vector3 look, up;
};
constexpr FaceAxes kFaces[6] = {
    {{1, 0, 0}, {0, 1, 0}},  {{-1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, -1}},
    {{0, -1, 0}, {0, 0, 1}}, {{0, 0, 1}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}},
};

gfx8::Vector3 vec_Cross(const gfx8::Vector3& a, const gfx8::Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The unit directions through a row j of texels of a face: at their
// corners for the normaliser, at their centres (offset 0.5) for the
// lighting. gfx8x_Vec3Normalize's arithmetic over the row at once, so the
// row's square roots and divisions go side by side.
struct FaceRow {
    float *x, *y, *z;  // size each
};
void face_Directions(const FaceRow& row, uint32_t face, int32_t half, uint32_t size, float j, float offset) {
    const FaceAxes& a = kFaces[face];
    const gfx8::Vector3 right = vec_Cross(a.look, a.up);
    // A one-texel edge has no half: its texel is read as the face's corner.
    const float h = static_cast<float>(half > 0 ? half : 1);
    const float sv = (h - j) / h;
    for (uint32_t i = 0; i < size; ++i) {
        const float su = (h - (static_cast<float>(i) + offset)) / h;
        const float x = a.look.x + a.up.x * sv + right.x * su, y = a.look.y + a.up.y * sv + right.y * su,
                    z = a.look.z + a.up.z * sv + right.z * su;
        const float len = std::sqrt(x * x + y * y + z * z);
        const bool none = len == 0.0f;
        row.x[i] = none ? 0.0f : x / len;
        row.y[i] = none ? 0.0f : y / len;
        row.z[i] = none ? 0.0f : z / len;
    }
}

uint32_t channel_FromUnit(float v) {
    return static_cast<uint32_t>(static_cast<int32_t>(v * 127.5f + 128.0f));
}

// A row's working arrays, size each: its directions, each light's
// dot products and powers, the channel sums, and the powers' products.
struct RowWork {
    FaceRow dir;
    float *t, *f, *sum[3];
    double *base, *result;
};
constexpr size_t kRowFloats = 8, kRowDoubles = 2;

struct NormalizerFill {
    void operator()(const RowWork& w, uint32_t* out, uint32_t size) const {
        for (uint32_t i = 0; i < size; ++i)
            out[i] = 0xFF000000u | channel_FromUnit(w.dir.x[i]) << 16 | channel_FromUnit(w.dir.y[i]) << 8 |
                     channel_FromUnit(w.dir.z[i]);
    }
    float offset() const { return 0.0f; }
};

// t to a whole power over the row: the products in double, rounded once
// to float, are the float power's own value; other powers go to the
// library.
void light_Powers(const RowWork& w, int32_t exponent, uint32_t size) {
    if (exponent < 1 || exponent > 64) {
        for (uint32_t i = 0; i < size; ++i) w.f[i] = std::pow(w.t[i], static_cast<float>(exponent));
        return;
    }
    double *__restrict base = w.base, *__restrict result = w.result;
    const float* __restrict t = w.t;
    float* __restrict f = w.f;
    for (uint32_t i = 0; i < size; ++i) {
        base[i] = t[i];
        result[i] = 1.0;
    }
    for (uint32_t e = static_cast<uint32_t>(exponent);;) {
        if ((e & 1) != 0)
            for (uint32_t i = 0; i < size; ++i) result[i] *= base[i];
        e >>= 1;
        if (e == 0) break;
        for (uint32_t i = 0; i < size; ++i) base[i] *= base[i];
    }
    for (uint32_t i = 0; i < size; ++i) f[i] = static_cast<float>(result[i]);
}

// Light by light over the row, so each step runs side by side; a texel a
// light does not face (or a not-a-number dot product) keeps its sums.
struct LightingFill {
    const CubeLight* lights;
    int32_t count;
    void operator()(const RowWork& w, uint32_t* out, uint32_t size) const {
        for (int c = 0; c < 3; ++c)
            for (uint32_t i = 0; i < size; ++i) w.sum[c][i] = 0.0f;
        for (int32_t k = 0; k < count; ++k) {
            const CubeLight& l = lights[k];
            const float lx = l.direction[0], ly = l.direction[1], lz = l.direction[2];
            float* __restrict t = w.t;
            const float *__restrict x = w.dir.x, *__restrict y = w.dir.y, *__restrict z = w.dir.z;
            for (uint32_t i = 0; i < size; ++i) t[i] = -(x[i] * lx + y[i] * ly + z[i] * lz);
            light_Powers(w, l.exponent, size);
            for (int c = 0; c < 3; ++c) {
                const float scale = static_cast<float>(l.colour >> (16 - 8 * c) & 0xFF) * l.intensity;
                float* __restrict sum = w.sum[c];
                const float* __restrict t = w.t;
                const float* __restrict f = w.f;
                // Adding +0 leaves a sum as it is (a sum is never -0): the
                // light's part masked to +0 where it does not face, without
                // a branch, lets the row go side by side.
                for (uint32_t i = 0; i < size; ++i) {
                    const uint32_t faces = 0u - static_cast<uint32_t>(t[i] > 0.0f);
                    sum[i] += std::bit_cast<float>(std::bit_cast<uint32_t>(scale * f[i]) & faces);
                }
            }
        }
        for (uint32_t i = 0; i < size; ++i) {
            uint32_t texel = 0xFF000000u;
            for (int c = 0; c < 3; ++c) {
                // Not-a-number and negative light (a negative intensity) give 0.
                const float v = w.sum[c][i];
                const float s = v > 255.0f ? 255.0f : (v > 0.0f ? v : 0.0f);
                texel |= static_cast<uint32_t>(s) << (16 - 8 * c);
            }
            out[i] = texel;
        }
    }
    float offset() const { return 0.5f; }
};

// Each face whose surface can be had, filled row by row through a staging
// texture in the display format.
template <typename Fill>
void cube_FillFaces(GEnvCube* c, const Fill& fill) {
    gfx8::Device* d = ghw_Object.m_pDevice;
    if (c->noSurfaces != 0 || c->cube == nullptr || d == nullptr) return;
    const uint32_t size = static_cast<uint32_t>(c->size);
    gfx8::Texture* staging = nullptr;
    if (gfx8::Failed(
            d->CreateTexture(size, size, 1, 0, ghw_Object.m_DisplayFormat, gfx8::POOL_SYSTEMMEM, &staging)))
        return;
    gfx8::Surface* stagingLevel = nullptr;
    uint32_t* pixels = new (std::nothrow) uint32_t[size_t{size} * size];
    float* floats = new (std::nothrow) float[size_t{size} * kRowFloats];
    double* doubles = new (std::nothrow) double[size_t{size} * kRowDoubles];
    RowWork row{};
    if (floats != nullptr && doubles != nullptr) {
        row.dir = {floats, floats + size, floats + 2 * size};
        row.t = floats + 3 * size;
        row.f = floats + 4 * size;
        for (int c = 0; c < 3; ++c) row.sum[c] = floats + (5 + c) * size;
        row.base = doubles;
        row.result = doubles + size;
    }
    if (pixels != nullptr && floats != nullptr && doubles != nullptr &&
        !gfx8::Failed(staging->GetSurfaceLevel(0, &stagingLevel))) {
        const int32_t half = c->size / 2;
        const float o = fill.offset();
        const gfx8::Rect whole{0, 0, c->size, c->size};
        for (uint32_t face = 0; face < 6; ++face) {
            gfx8::Surface* target = nullptr;
            if (gfx8::Failed(c->cube->GetCubeMapSurface(face, 0, &target))) continue;
            for (uint32_t j = 0; j < size; ++j) {
                face_Directions(row.dir, face, half, size, static_cast<float>(j) + o, o);
                fill(row, pixels + size_t{j} * size, size);
            }
            gfx8::gfx8x_LoadSurfaceFromMemory(stagingLevel, nullptr, nullptr, pixels, gfx8::FMT_A8R8G8B8,
                                              size * 4, nullptr, &whole, gfx8::X_FILTER_NONE, 0);
            d->CopyRects(stagingLevel, nullptr, 0, target, nullptr);
            target->Release();
        }
    }
    delete[] pixels;
    delete[] floats;
    delete[] doubles;
    if (stagingLevel != nullptr) stagingLevel->Release();
    staging->Release();
}

uint32_t cube_ByteSize(int32_t size) {
    if (size <= 0 || size > kGEnvCubeMaxSize) return 0;
    return static_cast<uint32_t>(size) * static_cast<uint32_t>(size) * 26u;
}

void cube_ReleaseSurfaces(GEnvCube* c) {
    if (c->depth != nullptr) c->depth->Release();
    c->depth = nullptr;
    if (c->cube != nullptr) c->cube->Release();
    c->cube = nullptr;
}

}  // namespace

void genvcube_ResetProcess() {
    while (s_cubeHead != nullptr) delete s_cubeHead;
}

GEnvCube::GEnvCube() : GEnvCube(kGEnvCubeDefaultSize) {}

GEnvCube::GEnvCube(int32_t edge)
    : header(kGEnvCube),
      cube(nullptr),
      size(edge),
      byteSize(cube_ByteSize(edge)),
      depth(nullptr),
      nextFace(0),
      noSurfaces(0),
      lastFrame(0),
      next(s_cubeHead) {
    gtexture_AddLiveBytes(byteSize);
    s_cubeHead = this;
}

GEnvCube::~GEnvCube() {
    gtexture_SubLiveBytes(byteSize);
    cube_ReleaseSurfaces(this);
    for (GEnvCube** p = &s_cubeHead; *p != nullptr; p = &(*p)->next) {
        if (*p == this) {
            *p = next;
            break;
        }
    }
}

bool GEnvCube::IsLive(const GEnvCube* c) {
    if (c == nullptr) return false;
    for (const GEnvCube* p = s_cubeHead; p != nullptr; p = p->next)
        if (p == c) return true;
    return false;
}

int32_t GEnvCube::CreateSurfaces() {
    gfx8::Device* d = ghw_Object.m_pDevice;
    cube_ReleaseSurfaces(this);
    if (d == nullptr || byteSize == 0) return kGhwFailed;
    const gfx8::Format format = ghw_Object.m_DisplayFormat;
    const uint32_t edge = static_cast<uint32_t>(size);
    if (gfx8::Failed(
            d->CreateCubeTexture(edge, 1, gfx8::USAGE_RENDERTARGET, format, gfx8::POOL_DEFAULT, &cube))) {
        cube = nullptr;
        return kGhwFailed;
    }
    return gtarget_CreateDepth(format, edge, edge, &depth);
}

void GEnvCube::BuildNormalizer() { cube_FillFaces(this, NormalizerFill{}); }

void GEnvCube::BuildLighting(const CubeLight* lights, int32_t count) {
    if (lights == nullptr || count < 0) count = 0;
    cube_FillFaces(this, LightingFill{lights, count});
}

void GEnvCube::RenderNextFace(float eyeX, float eyeY, float eyeZ, GEnvCubeDrawFace drawScene) {
    GhwRecord& g = ghw_Object;
    gfx8::Device* d = g.m_pDevice;
    if (noSurfaces != 0 || cube == nullptr || d == nullptr || drawScene == nullptr) return;
    gfx8::Viewport savedViewport{};
    gfx8::Matrix savedWorld{}, savedView{}, savedProjection{};
    gfx8::Surface* savedColour = nullptr;
    gfx8::Surface* savedDepth = nullptr;
    d->GetViewport(&savedViewport);
    d->GetTransform(gfx8::TS_WORLD, &savedWorld);
    d->GetTransform(gfx8::TS_VIEW, &savedView);
    d->GetTransform(gfx8::TS_PROJECTION, &savedProjection);
    if (gfx8::Failed(d->GetRenderTarget(&savedColour))) savedColour = nullptr;
    if (gfx8::Failed(d->GetDepthStencilSurface(&savedDepth))) savedDepth = nullptr;

    const uint32_t face = nextFace % 6;
    nextFace = (nextFace + 1) % 6;
    gfx8::Surface* faceSurface = nullptr;
    if (!gfx8::Failed(cube->GetCubeMapSurface(face, 0, &faceSurface))) {
        d->SetRenderTarget(faceSurface, depth);
        faceSurface->Release();
        // The face's own rectangle: a saved viewport off the origin would not fit it.
        gfx8::Viewport vp = savedViewport;
        vp.X = 0;
        vp.Y = 0;
        vp.Width = vp.Height = static_cast<uint32_t>(size);
        d->SetViewport(&vp);

        const FaceAxes& a = kFaces[face];
        const gfx8::Vector3 eye{eyeX, eyeY, eyeZ};
        const gfx8::Vector3 at{eyeX + a.look.x, eyeY + a.look.y, eyeZ + a.look.z};
        gfx8::Matrix view, world, projection;
        gfx8::gfx8x_MatrixLookAtLH(&view, &eye, &at, &a.up);
        gfx8::gfx8x_MatrixIdentity(&world);
        gfx8::gfx8x_MatrixPerspectiveFovLH(&projection, 3.14159265f / 2.0f, 1.0f, 0.5f, 1000.0f);
        d->SetTransform(gfx8::TS_VIEW, &view);
        d->SetTransform(gfx8::TS_WORLD, &world);
        d->SetTransform(gfx8::TS_PROJECTION, &projection);
        // The faces have no stencil: the state cache must send no stencil modes.
        const uint32_t stencilBits = g.m_StencilBits;
        g.m_StencilBits = 0;
        drawScene(&view, face);
        g.m_StencilBits = stencilBits;
    }

    d->SetRenderTarget(savedColour, savedDepth);
    if (savedColour != nullptr) savedColour->Release();
    if (savedDepth != nullptr) savedDepth->Release();
    d->SetTransform(gfx8::TS_WORLD, &savedWorld);
    d->SetTransform(gfx8::TS_VIEW, &savedView);
    d->SetTransform(gfx8::TS_PROJECTION, &savedProjection);
    d->SetViewport(&savedViewport);
}

void GEnvCube::Bind(int32_t stage) {
    if (stage < 0 || stage > 3) return;
    gtexture_CountFrameUse(&lastFrame, ghw_Object.m_FrameNumber, byteSize);
    if (gfx8::Device* d = ghw_Object.m_pDevice; d != nullptr)
        d->SetTexture(static_cast<uint32_t>(stage), cube);
    RenderStateSet& w = ghw_Object.m_Wanted;
    w.stageFilter[stage] = 1;
    w.stageClamp[stage] = 1;
    Ghw::FlushRenderState();
}

void GEnvCube::ReleaseAllSurfaces() {
    for (GEnvCube* c = s_cubeHead; c != nullptr; c = c->next)
        if (c->noSurfaces == 0) cube_ReleaseSurfaces(c);
}

void GEnvCube::RecreateAllSurfaces() {
    for (GEnvCube* c = s_cubeHead; c != nullptr; c = c->next)
        if (c->noSurfaces == 0) c->CreateSurfaces();
}
