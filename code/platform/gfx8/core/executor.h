// The executor: what stands behind the device core. The core keeps every
// piece of state and a CPU shadow of every resource, checks every call and
// then hands the executor what it must carry out: resources to mirror,
// shadow ranges that changed, render-target contents to read back, clears,
// draws and presents. Executors: the null one (null/), the recorder that
// wraps another (rec/), and the GL one.
//
// Every call the core accepted also reaches Note(), in order, with its
// arguments as 32-bit words (floats as their bits, objects by their id,
// 0 for none), so a decorator can log the whole call stream.
#pragma once

#include <cstdint>

#include "platform/gfx8/gfx8.h"

namespace gfx8 {

struct DeviceState;

enum class Method : uint16_t {
    CreateDevice,  // adapter, type, flags, width, height, format, windowed, multisample, depth format (0:
                   // none)
    Reset,         // result, width, height, format, windowed, multisample, depth format (0: none)
    TestCooperativeLevel,       // result
    Present,                    // result
    GetBackBuffer,              // surface
    SetGammaRamp,               // flags; data: the ramp
    CreateTexture,              // texture, width, height, levels, usage, format, pool
    CreateCubeTexture,          // texture, edge, levels, usage, format, pool
    CreateVertexBuffer,         // buffer, length, usage, fvf, pool
    CreateIndexBuffer,          // buffer, length, usage, format, pool
    CreateRenderTarget,         // surface, width, height, format, multisample, lockable
    CreateDepthStencilSurface,  // surface, width, height, format, multisample
    CreateImageSurface,         // surface, width, height, format
    CopyRects,                  // source, count, dest; data: the rects, then the points
    SetRenderTarget,            // colour, depth
    GetRenderTarget,            // surface
    GetDepthStencilSurface,     // surface
    BeginScene,
    EndScene,
    Clear,                    // count, flags, colour, z, stencil; data: the rects
    SetTransform,             // state; data: the matrix
    MultiplyTransform,        // state; data: the matrix multiplied in
    SetViewport,              // x, y, width, height, minZ, maxZ
    SetMaterial,              // data: the material
    SetLight,                 // index; data: the light
    LightEnable,              // index, enable
    SetRenderState,           // state, value
    SetTexture,               // stage, texture
    SetTextureStageState,     // stage, type, value
    ValidateDevice,           // result, passes
    DrawPrimitive,            // type, start vertex, primitives
    DrawIndexedPrimitive,     // type, min index, vertices, start index, primitives
    DrawPrimitiveUP,          // type, primitives, stride
    DrawIndexedPrimitiveUP,   // type, min index, vertices, primitives, index format, stride
    CreateVertexShader,       // handle, usage, has function
    SetVertexShader,          // handle
    DeleteVertexShader,       // handle
    SetVertexShaderConstant,  // register, count; data: the floats
    SetStreamSource,          // stream, buffer, stride
    SetIndices,               // buffer, base vertex index
    CreatePixelShader,        // handle
    SetPixelShader,           // handle
    DeletePixelShader,        // handle
    SetPixelShaderConstant,   // register, count; data: the floats
    AddRef,                   // object, new count
    Release,                  // object, new count
    GetSurfaceLevel,          // texture, level, surface
    GetCubeMapSurface,        // texture, face, level, surface
    Lock,                     // buffer, offset, size, flags
    Unlock,                   // buffer
    LockRect,                 // surface, left, top, right, bottom (all 0: whole), flags
    UnlockRect,               // surface
    Count
};

const char* exec_MethodName(Method m);

inline constexpr uint32_t kMaxCallArgs = 10;

struct Call {
    Method method;
    uint32_t argc;
    uint32_t args[kMaxCallArgs];
    const void* data;  // valid during Note() only
    uint32_t dataBytes;
};

// A shadow range that changed and must reach the executor's copy. For
// buffers offset and size are bytes; for surfaces rect is in texels.
struct UploadRange {
    Resource* resource;  // the buffer, texture, cube texture or surface
    Surface* surface;    // the changed surface (a texture's level), null for buffers
    uint32_t face, level;
    Rect rect;
    uint32_t offset, size;
    uint32_t lockFlags;  // DISCARD and NOOVERWRITE of the lock, 0 after a copy
};

enum class DrawKind : uint8_t { Arrays, Indexed, ArraysUP, IndexedUP };

struct DrawCall {
    DrawKind kind = DrawKind::Arrays;
    uint32_t primitiveType = 0;
    uint32_t primitiveCount = 0;
    uint32_t vertexCount = 0;  // vertices the primitives take (or numVertices when indexed)
    uint32_t startVertex = 0;  // Arrays: first vertex
    uint32_t minIndex = 0, startIndex = 0, indexCount = 0;  // indexed draws
    uint32_t baseVertexIndex = 0;                           // Indexed: added to every index
    const void* vertices = nullptr;                         // UP draws: caller memory
    uint32_t stride = 0;
    const void* indices = nullptr;  // IndexedUP: caller memory
    Format indexFormat = FMT_UNKNOWN;
};

class Executor {
public:
    virtual ~Executor() = default;
    virtual const char* Name() const = 0;

    virtual void Note(const Call& call) { (void)call; }

    // Device lifetime. The back buffer and the automatic depth surface
    // exist (with their shadows) before OpenDevice and ResetDevice.
    virtual int32_t OpenDevice(Device* device) {
        (void)device;
        return OK;
    }
    virtual void CloseDevice(Device* device) { (void)device; }
    virtual int32_t ResetDevice(Device* device) {
        (void)device;
        return OK;
    }
    // The client size of a window, for a windowed back buffer of size 0.
    virtual bool WindowSize(WindowHandle window, uint32_t* width, uint32_t* height) {
        (void)window, (void)width, (void)height;
        return false;
    }

    virtual int32_t CreateResource(Resource* resource) {
        (void)resource;
        return OK;
    }
    virtual void DestroyResource(Resource* resource) { (void)resource; }
    virtual void Upload(const UploadRange& range) { (void)range; }
    // Brings the shadow of a render-target surface up to date before the
    // core reads it (a lock or a copy from it).
    virtual void ReadBack(Surface* surface, const Rect& rect) { (void)surface, (void)rect; }

    virtual void CreateShader(bool pixel, uint32_t handle) { (void)pixel, (void)handle; }
    virtual void DeleteShader(bool pixel, uint32_t handle) { (void)pixel, (void)handle; }

    // rects are already confined to the viewport and the surfaces.
    virtual void Clear(Device* device, const DeviceState& state, uint32_t count, const ClearRect* rects,
                       uint32_t flags, uint32_t color, float z, uint32_t stencil) {
        (void)device, (void)state, (void)count, (void)rects, (void)flags, (void)color, (void)z, (void)stencil;
    }
    virtual void Draw(Device* device, const DeviceState& state, const DrawCall& draw) {
        (void)device, (void)state, (void)draw;
    }
    virtual int32_t Present(Device* device, WindowHandle window) {
        (void)device, (void)window;
        return OK;
    }
};

// The executor the next devices are created with (not owned); null
// returns to the built-in null executor.
void gfx8_SetExecutor(Executor* executor);
Executor* gfx8_GetExecutor();
// True while an executor chosen with gfx8_SetExecutor is in place (not the
// built-in null one).
bool gfx8_ExecutorChosen();

}  // namespace gfx8
