// GEnvCube, a cube map of six faces the layer can render into: the scene
// seen from a point one face per call, or faces filled on the CPU with
// direction colours (a normalisation cube) or with directional light.
// Cubes live in the default pool: their surfaces go before a device reset
// and come back after it, without their contents.
#pragma once

#include <cstdint>

#include "gfx/glib2/gobject.h"
#include "platform/gfx8/gfx8.h"

// A directional light of GEnvCube::BuildLighting; records follow each
// other in an array.
struct CubeLight {
    float direction[3];  // the way the light travels, a unit vector
    uint32_t colour;     // 0xAARRGGBB, alpha not read
    float intensity;     // scale of the colour
    int32_t exponent;    // power of the cosine term
};

// The caller's scene, drawn into one face with the view already set.
using GEnvCubeDrawFace = void (*)(const gfx8::Matrix* view, uint32_t face);

constexpr int32_t kGEnvCubeDefaultSize = 256;
constexpr int32_t kGEnvCubeMaxSize = 4096;  // larger edges make no surfaces

struct GEnvCube {
    GObject header;           // kind 4
    gfx8::CubeTexture* cube;  // null until created
    int32_t size;             // edge in texels
    uint32_t byteSize;        // size x size x 26, counted among the live textures
    gfx8::Surface* depth;     // the cube's depth-stencil surface
    uint32_t nextFace;        // face the next RenderNextFace draws, 0 to 5
    uint32_t noSurfaces;      // nonzero: never makes or fills surfaces
    uint32_t lastFrame;       // frame its byteSize was last counted as bound in
    GEnvCube* next;

    GEnvCube();
    explicit GEnvCube(int32_t size);
    ~GEnvCube();
    GEnvCube(const GEnvCube&) = delete;
    GEnvCube& operator=(const GEnvCube&) = delete;

    // 0, -1 when the cube texture cannot be made, -28668 when no depth
    // format can.
    int32_t CreateSurfaces();
    // Every face: its texels' own unit direction as colour.
    void BuildNormalizer();
    // Every face: the light of count records arriving from each direction.
    void BuildLighting(const CubeLight* lights, int32_t count);
    // The next face, 0 to 5 in turn, seen from the eye: drawScene draws it.
    void RenderNextFace(float eyeX, float eyeY, float eyeZ, GEnvCubeDrawFace drawScene);
    // Binds the cube on stage 0 to 3 with linear filtering and clamped
    // addressing, its byteSize counted once a frame; other stages: nothing.
    void Bind(int32_t stage);

    static bool IsLive(const GEnvCube* cube);
    // Before and after a device reset: their device surfaces go and come back.
    static void ReleaseAllSurfaces();
    static void RecreateAllSurfaces();
};

// The cube module back to the program's start: every cube destroyed.
void genvcube_ResetProcess();
