// GLib2, the graphics layer: the one graphics-hardware object, Ghw, with its
// device, frame, render-state cache, device log and object registry, the
// interface table that the menu library takes its entry points from, and
// the layer's result codes. Everything runs on the main thread.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/gfx8/gfx8.h"
#include "runtime/sysinfo.h"

struct GTexture;
struct GMaterial;

// Results shared by every entry point.
constexpr int32_t kGhwOk = 0;
constexpr int32_t kGhwFailed = -1;             // a device call failed, or no usable result
constexpr int32_t kGhwAlreadyInit = -32768;    // already initialised, or a device already exists
constexpr int32_t kGhwNotReady = -32767;       // no root object, or no device
constexpr int32_t kGhwOldDirect3D = -32766;    // the graphics system is too old
constexpr int32_t kGhwNoRoot = -32765;         // the root object could not be made, or is missing
constexpr int32_t kGhwNotAWindow = -32760;     // not a window, or no window given
constexpr int32_t kGhwDeviceLost = -32759;     // CheckDevice: the device is lost
constexpr int32_t kGhwInScene = -32758;        // BeginScene inside a scene
constexpr int32_t kGhwModeNotListed = -32753;  // TestDisplayMode: not listed, but a format works
constexpr int32_t kGhwBadAdapter = -65280;     // adapter index out of range
constexpr int32_t kGhwNotLive = -65279;        // null object, or one no longer on its live list

constexpr int32_t kGhwInterfaceVersion = 3;
constexpr uint32_t kGhwSdkVersion = gfx8::SDK_VERSION;

// The capability summary of one adapter: 32 words, flags 0 or 1 unless
// noted.
struct CapsSummary {
    uint32_t one0, one1;  // always 1
    uint32_t maxTextureWidth, maxTextureHeight;
    uint32_t maxAspectRatio;
    uint32_t maxStages;
    uint32_t texOpBasic;
    uint32_t nonLocalVidMem;  // 0x1000 or 0
    uint32_t textureMemory;   // bytes
    uint32_t cubeMaps, volumeMaps;
    uint32_t one11;  // always 1
    uint32_t win2000;
    uint32_t drawPrimTLVertex;
    uint32_t dx6Level, dx7Level, dx8Level;
    uint32_t whql;
    uint32_t hwTnL, hwVertexShaders, hwPixelShaders, paletteSkinning;
    uint32_t notNv0100;
    uint32_t aaModes;  // bit n: n samples; bit 1 whenever any
    uint32_t fullscreenGamma;
    uint32_t notNv0110, oldNvDriver, nv0250, nv0300, ati514x;
    uint32_t fogTable, wFog;
};
static_assert(sizeof(CapsSummary) == 128);

// Rectangles of Clear {x1, y1, x2, y2}, of TakeSnapshot and GetViewportRect
// {left, top, right, bottom}.
struct GhwRect {
    int32_t left, top, right, bottom;
};
struct GhwRectF {
    float left, top, right, bottom;
};
struct GhwPoint {
    int32_t x, y;
};

// The pre-transformed vertex of all 2D drawing (FVF 0x2C4).
struct TLVertex {
    float x, y, z, rhw;
    uint32_t diffuse, specular;
    float tu0, tv0, tu1, tv1;
};
static_assert(sizeof(TLVertex) == 40);
constexpr uint32_t kTLVertexFvf = 0x2C4;

using GhwCallback = void (*)();

// The interface table: 47 slots in this order. GetInterface writes every
// slot but 13, which keeps what the caller stored there.
struct GLib2Interface {
    int32_t (*CreateDevice)(void* reserved, void* window, uint32_t adapter, uint32_t width, uint32_t height,
                            int32_t depthFlag, int32_t windowed, int32_t bitsPerPixel, int32_t antiAlias);
    int32_t (*ReturnZero)();
    void (*Shutdown)();
    int32_t (*ResetDevice)(void* window, uint32_t width, uint32_t height);
    int32_t (*GetCaps)(CapsSummary* summary);
    void (*GetViewportRect)(GhwRect* rect);
    uint32_t (*GetTextureMemStat)(int32_t which);
    GMaterial* (*GetDefaultMaterial)(int32_t index);
    int32_t (*DestroyAllObjects)();
    int32_t (*CheckDevice)();
    int32_t (*BeginScene)();
    int32_t (*EndScene)();
    int32_t (*Present)();
    void* slot13;
    int32_t (*SetWindow)(void* window);
    GTexture* (*TextureFromFile)(const char* name, int32_t ignored, uint32_t flags);
    GTexture* (*TextureFromPixels)(const char* name, const uint32_t* pixels, int32_t width, int32_t height,
                                   int32_t ignored, uint32_t flags);
    GTexture* (*TextureFromMemory)(const char* name, const void* data, uint32_t size, int32_t ignored,
                                   uint32_t flags);
    GTexture* (*TextureWithFormat)(const char* name, const uint8_t* indices, const uint32_t* palette,
                                   int32_t width, int32_t height, int32_t ignored, uint32_t flags);
    int32_t (*UpdateTexturePixels)(GTexture* texture, const uint32_t* pixels);
    int32_t (*ReleaseTexture)(GTexture* texture);
    GMaterial* (*CreateMaterial)(GTexture* texture0, uint32_t flags);
    GMaterial* (*CreateMaterial2)(GTexture* texture0, GTexture* texture1, uint32_t flags, uint32_t mode);
    int32_t (*ApplyMaterial)(GMaterial* material, uint32_t extraFlags);
    int32_t (*ReleaseMaterial)(GMaterial* material);
    void (*SetFogColor)(uint32_t colour);
    void (*SetClearColor)(uint32_t colour);
    void (*SetDrawColor)(uint32_t colour);
    uint32_t (*SetTextureFactor)(uint32_t value);
    void (*SetClearDepth)(float depth);
    void (*SetDrawDepth)(float depth);
    void (*SetAlphaRef)(int32_t reference);
    GMaterial* (*Set2DMaterial)(GMaterial* material);
    void (*Clear)(const GhwRect* rect, uint32_t flags);
    int32_t (*MoveToPoint)(GhwPoint point);
    int32_t (*MoveTo)(int32_t x, int32_t y);
    int32_t (*DrawLinePoints)(GhwPoint from, GhwPoint to);
    int32_t (*DrawLine)(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    int32_t (*LineToPoint)(GhwPoint point);
    int32_t (*LineTo)(int32_t x, int32_t y);
    int32_t (*DrawPrimitive2D)(uint32_t type, const TLVertex* vertices, uint32_t count);
    int32_t (*DrawIndexedPrimitive2D)(uint32_t type, const TLVertex* vertices, uint32_t count,
                                      const uint16_t* indices, uint32_t indexCount);
    int32_t (*DrawQuad)(const GhwRectF* uv, const GhwRectF* rect);
    int32_t (*TakeSnapshot)(const GhwRect* rect, uint32_t* buffer, uint32_t pixelCount, int32_t mode);
    void (*SetStageOp)(uint32_t stage, uint32_t mode, const gfx8::Matrix* matrix);
    void (*SetStateFlags)(uint32_t flags);
    void (*SetFogRange)(float start, float end, int32_t linear);
};
static_assert(sizeof(GLib2Interface) == 47 * sizeof(void*));

// Where the layer learns about the machine; tests put sources of their own
// in place.
struct GhwSystem {
    SysCpuidFn cpuid;                     // false: no such instruction
    uint64_t (*timeStamp)();              // the processor's time-stamp counter
    uint64_t (*clockNs)();                // a monotonic clock untouched by time adjustments, in ns
    void (*machine)(SysInfo* out);        // processor count and memory
    int32_t (*hasDirectX81)();            // the graphics system is new enough
    gfx8::Root* (*createRoot)(uint32_t);  // the root object for a version word
};

// Slot 1 of the interface table: takes nothing, returns 0.
int32_t sys_ReturnZero();

namespace Ghw {

// Start-up and adapters.
int32_t Init();
int32_t ReleaseD3D();
uint32_t GetAdapterCount();
const char* GetAdapterName(uint32_t adapter);  // none past the count or without a root
int32_t GetAdapterGuid(uint32_t adapter, gfx8::Guid* out);
int32_t GetAdapterCaps(uint32_t adapter, CapsSummary* summary);
int32_t GetCapsFor(CapsSummary* summary, uint32_t adapter);
int32_t GetCaps(CapsSummary* summary);
uint32_t CheckAAModes(uint32_t adapter, gfx8::Format backBuffer, int32_t windowed);
int32_t TestDisplayMode(uint32_t adapter, uint32_t width, uint32_t height, uint32_t bitsPerPixel);
uint32_t SupportsDxt3();
gfx8::Device* GetDevice();
void GetInterface(GLib2Interface* table, int32_t version);

// The device.
int32_t CreateDevice(void* reserved, void* window, uint32_t adapter, uint32_t width, uint32_t height,
                     int32_t depthFlag, int32_t windowed, int32_t bitsPerPixel, int32_t antiAlias);
int32_t CreateDeviceEx(void* reserved, void* window, uint32_t adapter, uint32_t width, uint32_t height,
                       int32_t depthFlag, int32_t windowed, int32_t bitsPerPixel, int32_t antiAlias);
int32_t DetectDriverQuirks();
void Shutdown();
int32_t DestroyDevice();
void SetGamma(float gamma);
uint32_t GetTextureMemStat(int32_t which);

// The frame, device loss and reset.
int32_t BeginScene();
int32_t EndScene();
int32_t Present();
int32_t SetWindow(void* window);
void SetClearColor(uint32_t colour);
void SetClearDepth(float depth);
void Clear(const GhwRect* rect, uint32_t flags);
int32_t CheckDevice();
int32_t ResetDevice(void* window, uint32_t width, uint32_t height);
int32_t Reset();
void SetDeviceCallbacks(GhwCallback preReset, GhwCallback postReset);
int32_t TakeSnapshot(const GhwRect* rect, uint32_t* buffer, uint32_t pixelCount, int32_t mode);

// The render-state cache and the state entry points.
void FlushRenderState();
void SetFogColor(uint32_t colour);
uint32_t SetTextureFactor(uint32_t value);
void SetAlphaRef(int32_t reference);
uint32_t SetCullWinding(uint32_t value);
int32_t SetStateOverride(uint32_t index, uint32_t value);
void SetStageOp(uint32_t stage, uint32_t mode, const gfx8::Matrix* matrix);
void SetStateFlags(uint32_t flags);
void SetFogRange(float start, float end, int32_t linear);
void GetViewportRect(GhwRect* rect);

// Objects.
void ReportObjects();
const char* ObjectTypeName(uint32_t kind);
GMaterial* GetDefaultMaterial(int32_t index);
int32_t DestroyAllObjects();
const char* FormatName(gfx8::Format format);

// 2D drawing.
void SetDrawColor(uint32_t colour);
void SetDrawDepth(float depth);
GMaterial* Set2DMaterial(GMaterial* material);
int32_t MoveTo(int32_t x, int32_t y);
int32_t MoveToPoint(GhwPoint point);
int32_t DrawLinePoints(GhwPoint from, GhwPoint to);
int32_t DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
int32_t LineToPoint(GhwPoint point);
int32_t LineTo(int32_t x, int32_t y);
int32_t DrawPrimitive2D(uint32_t type, const TLVertex* vertices, uint32_t count);
int32_t DrawIndexedPrimitive2D(uint32_t type, const TLVertex* vertices, uint32_t count,
                               const uint16_t* indices, uint32_t indexCount);
int32_t DrawQuad(const GhwRectF* uv, const GhwRectF* rect);
// The clip rectangle {left, top, right, bottom} of ClipTriangle, kept until set again.
void SetClipRect(const GhwRectF* rect);
// Cuts triangle (three indices into vertices) against the clip rectangle
// into a convex polygon, written to outIndices (room for 7) to be drawn as
// a fan; returns the number of indices, 0 when nothing is inside. New
// vertices are appended at *vertexCount, or shared with an equal one from
// firstShared on; when they would not fit the array's capacity nothing is
// written and the result is 0.
uint32_t ClipTriangle(TLVertex* vertices, uint32_t capacity, uint32_t* vertexCount, const uint16_t* triangle,
                      uint16_t* outIndices, uint32_t firstShared);

// The device log "ghw.txt" and the machine report in its head.
int32_t WriteLog(const char* text);
int32_t Log(const char* text);
void LogSystemInfo(std::FILE* file);
uint64_t MeasureCpuClock();  // Hz
// The sources in use before; null puts back the machine's own.
const GhwSystem* SetSystem(const GhwSystem* sources);

}  // namespace Ghw
