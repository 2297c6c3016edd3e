// Inside the graphics layer: the graphics-hardware record, the module state
// beside it and what the layer's files share.
#pragma once

#include <cstdint>

#include "gfx/glib2/dynbuf.h"
#include "gfx/glib2/ghw.h"
#include "gfx/glib2/gobject.h"
#include "platform/gfx8/gfx8.h"

// A record of a forced-permutation table {kind, layout, key, choice}; a key
// of 0xFFFFFFFF ends the table.
struct GhwForcedPermutation {
    uint32_t kind, layout, key, choice;
};

// The seventeen cached render states, wanted or sent.
struct RenderStateSet {
    uint32_t zWrite;
    uint32_t zTest;
    uint32_t alphaTest;
    uint32_t fog;
    uint32_t specular;
    uint32_t stageFilter[4];
    uint32_t stageClamp[4];
    uint32_t textureFactor;
    uint32_t stencilMode;
    uint32_t fogColor;
    uint32_t cullMode;
};
static_assert(sizeof(RenderStateSet) == 17 * sizeof(uint32_t));

constexpr uint32_t kGhwOverrides = 256;  // only 1 to 6 are ever set

// Process lifetime: the graphics-hardware object.
struct GhwRecord {
    gfx8::Root* m_pD3D;
    gfx8::Device* m_pDevice;
    gfx8::PresentParameters m_PresentParams;
    gfx8::Format m_DisplayFormat;
    gfx8::Guid m_DeviceGuid;
    int32_t m_OsVersion;
    uint32_t m_AdapterCount;
    uint32_t m_CurrentAdapter;
    // The driver's quirks, m_bWhql to m_bAlwaysSendBlend: cleared together.
    uint32_t m_bWhql;
    uint32_t m_bNoTexOpCaps;
    uint32_t m_bThreeStageOnly;
    uint32_t m_bNoCurrentOnStage1;
    uint32_t m_MaxTextureSize;
    const GhwForcedPermutation* m_pForcedPermutations;
    uint32_t m_bNv0100, m_bNv0110, m_bOldNvDriver;
    uint32_t m_b16BitTextures;
    uint32_t m_bDxt3;
    uint32_t m_bNv0250, m_bNv0300, m_bAti514x;
    uint32_t m_bAlwaysSendBlend;
    uint32_t m_TextureMemory;
    uint32_t m_StencilBits;
    uint32_t m_bModulate2X;
    RenderStateSet m_Wanted, m_Current;
    uint32_t m_bForceStates;
    uint32_t m_FrameNumber;
    uint32_t m_ZFunc;
    uint32_t m_bCullClockwise;
    uint32_t m_StateOverride[kGhwOverrides];
    uint32_t m_bStateOverride[kGhwOverrides];
    GhwCallback m_pfnPreReset, m_pfnPostReset;
};
extern GhwRecord ghw_Object;

// One fog setup: the words of FOGTABLEMODE, FOGVERTEXMODE, RANGEFOGENABLE,
// FOGSTART, FOGEND, FOGDENSITY (floats as their bits).
struct FogParams {
    uint32_t tableMode, vertexMode, rangeFog, start, end, density;
};

constexpr int32_t kGhwDefaultMaterials = 6;

// Process lifetime: the layer's state beside the record.
struct GhwModule {
    uint32_t deviceReady;
    CapsSummary deviceCaps;  // of the device, filled at its creation
    uint32_t logHeadWritten;
    gfx8::AdapterIdentifier testedIdentifier;  // TestDisplayMode's last read
    int32_t testedAdapter = -1;                // none
    // The frame.
    uint32_t inScene;
    void* presentWindow;
    uint32_t clearColor;
    float clearDepth;
    // State entry points.
    uint32_t textureFactor;
    uint32_t fogColor;
    int32_t alphaRef;
    FogParams fog[2];
    uint32_t stateFlags;
    uint32_t stageMode[8];
    // Objects.
    GMaterial* defaults[kGhwDefaultMaterials];
    GObjectRef defaultRefs[kGhwDefaultMaterials];
    // The 2D drawing's buffers.
    DynamicVB vb;
    DynamicIB ib;
    // The report.
    uint64_t cpuHz;
    uint32_t cpuMeasured;
    uint32_t tscOverhead;
    uint32_t overheadMeasured;
};
extern GhwModule ghw_Module;

// The machine's sources, or a test's.
const GhwSystem& ghw_System();

// The layer back to the program's start: the device shut down, the root
// object released, the machine's own sources, nothing logged yet.
void ghw_ResetProcess();

// The layer's buffers for 2D drawing: FVF 0x2C4, 1600 vertices; 8192 indices.
void ghw_CreateDynamicBuffers();
void ghw_ReleaseDynamicBuffers();
// The states a new or reset device starts from (zEnable: the reset's list).
void ghw_SendDeviceDefaults(bool afterReset);
void ghw_CreateDefaultMaterials();
// WriteLog with a format.
void ghw_Logf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "%08X-%04X-%04X-%02X-..." of a device identifier.
void ghw_FormatGuid(const gfx8::Guid& guid, char* out, uint32_t size);
// The 2D drawing's state (colour, depth, pen, material, clip rectangle)
// back to the program's start.
void draw2d_ResetProcess();
// The draw depth, for drawing that builds its own vertices.
float draw2d_Depth();
