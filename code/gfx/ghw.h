// The graphics layer: what the program shell uses of the one graphics-
// hardware object, Ghw, and its adapter list.
#pragma once

#include <cstdint>

// A device's 16-byte identifier.
struct GhwGuid {
    uint32_t data1;
    uint16_t data2, data3;
    uint8_t data4[8];
};

// The 128-byte capability summary of a device: 32 words of flags.
struct CapsSummary {
    uint32_t word[32];
};
static_assert(sizeof(CapsSummary) == 128);

constexpr int32_t kGhwOldDirect3D = -32766;  // Init: the installed graphics system is too old
constexpr int32_t kGhwNotReady = -32767;

namespace Ghw {
// 0, or a result code.
int32_t Init();
int32_t GetDeviceCount();
const char* GetDeviceName(int32_t index);  // none past the count
int32_t GetDeviceGuid(int32_t index, GhwGuid* out);
int32_t GetDeviceCaps(int32_t index, CapsSummary* out);
// 0 when the device was created.
int32_t CreateDevice(void* hInstance, void* hWnd, int32_t device, int32_t width, int32_t height,
                     int32_t depthFlag, int32_t windowed, int32_t bitsPerPixel, int32_t antiAlias);
void Shutdown();
int32_t ReleaseD3D();
int32_t BeginScene();
int32_t EndScene();
int32_t Present();
void Clear(const void* rect, uint32_t flags);
void SetClearDepth(float depth);
void SetAlphaRef(int32_t reference);
void SetGamma(float gamma);
}  // namespace Ghw
