// gfx8: the game's graphics device. The surface has the shape the game's
// graphics code was written against (a root object with adapters, a device
// with render and texture-stage states, resources with locks, reference
// counts and device loss), with the numeric values that the game's data and
// code depend on. Everything runs on the main thread.
//
// Results are 32-bit codes: 0 success, negative values failures. Handles of
// windows and objects are pointers; vertex- and pixel-shader handles are
// 32-bit words, because the game keeps them in 32-bit fields and
// SetVertexShader takes either an FVF code (even) or a handle (odd).
#pragma once

#include <cstdint>
#include <memory>

// Where the device layer's notes go (device creation, shader assembly
// errors, skipped draws): lines go to the hook when one is set, else to
// stderr. Null restores stderr.
using gfx8_LogHook = void (*)(const char* line);
void gfx8_SetLogHook(gfx8_LogHook hook);

namespace gfx8 {

// ---------------------------------------------------------------------------
// Results

inline constexpr int32_t OK = 0;
inline constexpr int32_t ERR_FAIL = static_cast<int32_t>(0x80004005u);
inline constexpr int32_t ERR_OUTOFMEMORY = static_cast<int32_t>(0x8007000Eu);
inline constexpr int32_t ERR_OUTOFVIDEOMEMORY = static_cast<int32_t>(0x8876017Cu);
inline constexpr int32_t ERR_WRONGTEXTUREFORMAT = static_cast<int32_t>(0x88760818u);
inline constexpr int32_t ERR_UNSUPPORTEDCOLOROPERATION = static_cast<int32_t>(0x88760819u);
inline constexpr int32_t ERR_UNSUPPORTEDCOLORARG = static_cast<int32_t>(0x8876081Au);
inline constexpr int32_t ERR_UNSUPPORTEDALPHAOPERATION = static_cast<int32_t>(0x8876081Bu);
inline constexpr int32_t ERR_UNSUPPORTEDALPHAARG = static_cast<int32_t>(0x8876081Cu);
inline constexpr int32_t ERR_TOOMANYOPERATIONS = static_cast<int32_t>(0x8876081Du);
inline constexpr int32_t ERR_NOTFOUND = static_cast<int32_t>(0x88760866u);
inline constexpr int32_t ERR_DEVICELOST = static_cast<int32_t>(0x88760868u);
inline constexpr int32_t ERR_DEVICENOTRESET = static_cast<int32_t>(0x88760869u);
inline constexpr int32_t ERR_NOTAVAILABLE = static_cast<int32_t>(0x8876086Au);
inline constexpr int32_t ERR_INVALIDCALL = static_cast<int32_t>(0x8876086Cu);

inline constexpr bool Succeeded(int32_t r) { return r >= 0; }
inline constexpr bool Failed(int32_t r) { return r < 0; }

// The version word the root object is created with.
inline constexpr uint32_t SDK_VERSION = 220;

// ---------------------------------------------------------------------------
// Enumerations

using Format = uint32_t;

constexpr Format MakeFourCC(char a, char b, char c, char d) {
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) |
           static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}

enum : Format {
    FMT_UNKNOWN = 0,
    FMT_R8G8B8 = 20,
    FMT_A8R8G8B8 = 21,
    FMT_X8R8G8B8 = 22,
    FMT_R5G6B5 = 23,
    FMT_X1R5G5B5 = 24,
    FMT_A1R5G5B5 = 25,
    FMT_A4R4G4B4 = 26,
    FMT_R3G3B2 = 27,
    FMT_A8 = 28,
    FMT_A8R3G3B2 = 29,
    FMT_X4R4G4B4 = 30,
    FMT_A8P8 = 40,
    FMT_P8 = 41,
    FMT_L8 = 50,
    FMT_A8L8 = 51,
    FMT_A4L4 = 52,
    FMT_V8U8 = 60,
    FMT_L6V5U5 = 61,
    FMT_X8L8V8U8 = 62,
    FMT_Q8W8V8U8 = 63,
    FMT_V16U16 = 64,
    FMT_W11V11U10 = 65,
    FMT_D16_LOCKABLE = 70,
    FMT_D32 = 71,
    FMT_D15S1 = 73,
    FMT_D24S8 = 75,
    FMT_D24X8 = 77,
    FMT_D24X4S4 = 79,
    FMT_D16 = 80,
    FMT_VERTEXDATA = 100,
    FMT_INDEX16 = 101,
    FMT_INDEX32 = 102,
    FMT_DXT1 = MakeFourCC('D', 'X', 'T', '1'),
    FMT_DXT2 = MakeFourCC('D', 'X', 'T', '2'),
    FMT_DXT3 = MakeFourCC('D', 'X', 'T', '3'),
    FMT_DXT4 = MakeFourCC('D', 'X', 'T', '4'),
    FMT_DXT5 = MakeFourCC('D', 'X', 'T', '5'),
    FMT_UYVY = MakeFourCC('U', 'Y', 'V', 'Y'),
    FMT_YUY2 = MakeFourCC('Y', 'U', 'Y', '2'),
};

// Render states. Values from 0 to 255 are stored; those without a meaning
// here are kept and ignored.
enum : uint32_t {
    RS_ZENABLE = 7,
    RS_FILLMODE = 8,
    RS_SHADEMODE = 9,
    RS_ZWRITEENABLE = 14,
    RS_ALPHATESTENABLE = 15,
    RS_LASTPIXEL = 16,
    RS_SRCBLEND = 19,
    RS_DESTBLEND = 20,
    RS_CULLMODE = 22,
    RS_ZFUNC = 23,
    RS_ALPHAREF = 24,
    RS_ALPHAFUNC = 25,
    RS_DITHERENABLE = 26,
    RS_ALPHABLENDENABLE = 27,
    RS_FOGENABLE = 28,
    RS_SPECULARENABLE = 29,
    RS_FOGCOLOR = 34,
    RS_FOGTABLEMODE = 35,
    RS_FOGSTART = 36,
    RS_FOGEND = 37,
    RS_FOGDENSITY = 38,
    RS_ZBIAS = 47,
    RS_RANGEFOGENABLE = 48,
    RS_STENCILENABLE = 52,
    RS_STENCILFAIL = 53,
    RS_STENCILZFAIL = 54,
    RS_STENCILPASS = 55,
    RS_STENCILFUNC = 56,
    RS_STENCILREF = 57,
    RS_STENCILMASK = 58,
    RS_STENCILWRITEMASK = 59,
    RS_TEXTUREFACTOR = 60,
    RS_CLIPPING = 136,
    RS_LIGHTING = 137,
    RS_AMBIENT = 139,
    RS_FOGVERTEXMODE = 140,
    RS_COLORVERTEX = 141,
    RS_LOCALVIEWER = 142,
    RS_NORMALIZENORMALS = 143,
    RS_DIFFUSEMATERIALSOURCE = 145,
    RS_SPECULARMATERIALSOURCE = 146,
    RS_AMBIENTMATERIALSOURCE = 147,
    RS_EMISSIVEMATERIALSOURCE = 148,
    RS_VERTEXBLEND = 151,
    RS_SOFTWAREVERTEXPROCESSING = 153,
    RS_INDEXEDVERTEXBLENDENABLE = 167,
    RS_COLORWRITEENABLE = 168,
};
inline constexpr uint32_t kRenderStateCount = 256;

// Texture-stage states; stages 0 to 7 are stored.
enum : uint32_t {
    TSS_COLOROP = 1,
    TSS_COLORARG1 = 2,
    TSS_COLORARG2 = 3,
    TSS_ALPHAOP = 4,
    TSS_ALPHAARG1 = 5,
    TSS_ALPHAARG2 = 6,
    TSS_TEXCOORDINDEX = 11,
    TSS_ADDRESSU = 13,
    TSS_ADDRESSV = 14,
    TSS_BORDERCOLOR = 15,
    TSS_MAGFILTER = 16,
    TSS_MINFILTER = 17,
    TSS_MIPFILTER = 18,
    TSS_MIPMAPLODBIAS = 19,
    TSS_MAXMIPLEVEL = 20,
    TSS_MAXANISOTROPY = 21,
    TSS_TEXTURETRANSFORMFLAGS = 24,
    TSS_ADDRESSW = 25,
    TSS_COLORARG0 = 26,
    TSS_ALPHAARG0 = 27,
    TSS_RESULTARG = 28,
};
inline constexpr uint32_t kStageCount = 8;
inline constexpr uint32_t kStageStateCount = 32;

// Texture operations; TextureOpCaps has bit (op - 1) for each.
enum : uint32_t {
    TOP_DISABLE = 1,
    TOP_SELECTARG1 = 2,
    TOP_SELECTARG2 = 3,
    TOP_MODULATE = 4,
    TOP_MODULATE2X = 5,
    TOP_MODULATE4X = 6,
    TOP_ADD = 7,
    TOP_ADDSIGNED = 8,
    TOP_ADDSIGNED2X = 9,
    TOP_SUBTRACT = 10,
    TOP_ADDSMOOTH = 11,
    TOP_BLENDDIFFUSEALPHA = 12,
    TOP_BLENDTEXTUREALPHA = 13,
    TOP_BLENDFACTORALPHA = 14,
    TOP_BLENDTEXTUREALPHAPM = 15,
    TOP_BLENDCURRENTALPHA = 16,
    TOP_PREMODULATE = 17,
    TOP_MODULATEALPHA_ADDCOLOR = 18,
    TOP_MODULATECOLOR_ADDALPHA = 19,
    TOP_MODULATEINVALPHA_ADDCOLOR = 20,
    TOP_MODULATEINVCOLOR_ADDALPHA = 21,
    TOP_BUMPENVMAP = 22,
    TOP_BUMPENVMAPLUMINANCE = 23,
    TOP_DOTPRODUCT3 = 24,
    TOP_MULTIPLYADD = 25,
    TOP_LERP = 26,
};

// Texture arguments and their modifiers.
enum : uint32_t {
    TA_SELECTMASK = 0x0F,
    TA_DIFFUSE = 0,
    TA_CURRENT = 1,
    TA_TEXTURE = 2,
    TA_TFACTOR = 3,
    TA_SPECULAR = 4,
    TA_TEMP = 5,
    TA_COMPLEMENT = 0x10,
    TA_ALPHAREPLICATE = 0x20,
};

// TEXCOORDINDEX: the coordinate set in the low bits, a generator above.
enum : uint32_t {
    TSS_TCI_PASSTHRU = 0,
    TSS_TCI_CAMERASPACENORMAL = 0x10000,
    TSS_TCI_CAMERASPACEPOSITION = 0x20000,
    TSS_TCI_CAMERASPACEREFLECTIONVECTOR = 0x30000,
};

// TEXTURETRANSFORMFLAGS.
enum : uint32_t {
    TTFF_DISABLE = 0,
    TTFF_COUNT1 = 1,
    TTFF_COUNT2 = 2,
    TTFF_COUNT3 = 3,
    TTFF_COUNT4 = 4,
    TTFF_PROJECTED = 0x100,
};

enum : uint32_t {
    BLEND_ZERO = 1,
    BLEND_ONE = 2,
    BLEND_SRCCOLOR = 3,
    BLEND_INVSRCCOLOR = 4,
    BLEND_SRCALPHA = 5,
    BLEND_INVSRCALPHA = 6,
    BLEND_DESTALPHA = 7,
    BLEND_INVDESTALPHA = 8,
    BLEND_DESTCOLOR = 9,
    BLEND_INVDESTCOLOR = 10,
    BLEND_SRCALPHASAT = 11,
    BLEND_BOTHSRCALPHA = 12,
    BLEND_BOTHINVSRCALPHA = 13,
};

enum : uint32_t {
    CMP_NEVER = 1,
    CMP_LESS = 2,
    CMP_EQUAL = 3,
    CMP_LESSEQUAL = 4,
    CMP_GREATER = 5,
    CMP_NOTEQUAL = 6,
    CMP_GREATEREQUAL = 7,
    CMP_ALWAYS = 8,
};

enum : uint32_t { CULL_NONE = 1, CULL_CW = 2, CULL_CCW = 3 };
enum : uint32_t { FILL_POINT = 1, FILL_WIREFRAME = 2, FILL_SOLID = 3 };
enum : uint32_t { SHADE_FLAT = 1, SHADE_GOURAUD = 2 };

enum : uint32_t {
    STENCILOP_KEEP = 1,
    STENCILOP_ZERO = 2,
    STENCILOP_REPLACE = 3,
    STENCILOP_INCRSAT = 4,
    STENCILOP_DECRSAT = 5,
    STENCILOP_INVERT = 6,
    STENCILOP_INCR = 7,
    STENCILOP_DECR = 8,
};

enum : uint32_t { FOG_NONE = 0, FOG_EXP = 1, FOG_EXP2 = 2, FOG_LINEAR = 3 };
enum : uint32_t { MCS_MATERIAL = 0, MCS_COLOR1 = 1, MCS_COLOR2 = 2 };
enum : uint32_t { VBF_DISABLE = 0, VBF_1WEIGHTS = 1, VBF_2WEIGHTS = 2, VBF_3WEIGHTS = 3 };

enum : uint32_t { TEXF_NONE = 0, TEXF_POINT = 1, TEXF_LINEAR = 2, TEXF_ANISOTROPIC = 3 };
enum : uint32_t { TADDRESS_WRAP = 1, TADDRESS_MIRROR = 2, TADDRESS_CLAMP = 3, TADDRESS_BORDER = 4 };

enum : uint32_t {
    PT_POINTLIST = 1,
    PT_LINELIST = 2,
    PT_LINESTRIP = 3,
    PT_TRIANGLELIST = 4,
    PT_TRIANGLESTRIP = 5,
    PT_TRIANGLEFAN = 6,
};

enum : uint32_t { LIGHT_POINT = 1, LIGHT_SPOT = 2, LIGHT_DIRECTIONAL = 3 };

// Transform states; WORLDMATRIX(n) is 256 + n.
enum : uint32_t {
    TS_VIEW = 2,
    TS_PROJECTION = 3,
    TS_TEXTURE0 = 16,
    TS_TEXTURE7 = 23,
    TS_WORLD = 256,
};
constexpr uint32_t TS_WORLDMATRIX(uint32_t n) { return 256 + n; }

enum : uint32_t { POOL_DEFAULT = 0, POOL_MANAGED = 1, POOL_SYSTEMMEM = 2 };

enum : uint32_t {
    USAGE_RENDERTARGET = 0x1,
    USAGE_DEPTHSTENCIL = 0x2,
    USAGE_WRITEONLY = 0x8,
    USAGE_SOFTWAREPROCESSING = 0x10,
    USAGE_DYNAMIC = 0x200,
};

enum : uint32_t {
    LOCK_READONLY = 0x10,
    LOCK_NOSYSLOCK = 0x800,
    LOCK_NOOVERWRITE = 0x1000,
    LOCK_DISCARD = 0x2000,
    LOCK_NO_DIRTY_UPDATE = 0x8000,
};

enum : uint32_t { CLEAR_TARGET = 0x1, CLEAR_ZBUFFER = 0x2, CLEAR_STENCIL = 0x4 };

enum : uint32_t { SWAPEFFECT_DISCARD = 1, SWAPEFFECT_FLIP = 2, SWAPEFFECT_COPY = 3 };
enum : uint32_t {
    PRESENT_INTERVAL_DEFAULT = 0,
    PRESENT_INTERVAL_ONE = 1,
    PRESENT_INTERVAL_IMMEDIATE = 0x80000000u,
};
enum : uint32_t { PRESENTFLAG_LOCKABLE_BACKBUFFER = 0x1 };
enum : uint32_t { BACKBUFFER_TYPE_MONO = 0 };

enum : uint32_t {
    CREATE_SOFTWARE_VERTEXPROCESSING = 0x20,
    CREATE_HARDWARE_VERTEXPROCESSING = 0x40,
    CREATE_MIXED_VERTEXPROCESSING = 0x80,
};
enum : uint32_t { ENUM_NO_WHQL_LEVEL = 0x2 };
enum : uint32_t { SGR_NO_CALIBRATION = 0, SGR_CALIBRATE = 1 };

enum : uint32_t { DEVTYPE_HAL = 1, DEVTYPE_REF = 2, DEVTYPE_SW = 3 };

enum : uint32_t {
    RTYPE_SURFACE = 1,
    RTYPE_VOLUME = 2,
    RTYPE_TEXTURE = 3,
    RTYPE_VOLUMETEXTURE = 4,
    RTYPE_CUBETEXTURE = 5,
    RTYPE_VERTEXBUFFER = 6,
    RTYPE_INDEXBUFFER = 7,
};

// Multisample types are 0 (none) and 2 to 16 samples.
enum : uint32_t { MULTISAMPLE_NONE = 0 };

enum : uint32_t {
    CUBEMAP_FACE_POSITIVE_X = 0,
    CUBEMAP_FACE_NEGATIVE_X = 1,
    CUBEMAP_FACE_POSITIVE_Y = 2,
    CUBEMAP_FACE_NEGATIVE_Y = 3,
    CUBEMAP_FACE_POSITIVE_Z = 4,
    CUBEMAP_FACE_NEGATIVE_Z = 5,
};

// Flexible vertex format bits.
enum : uint32_t {
    FVF_POSITION_MASK = 0x00E,
    FVF_XYZ = 0x002,
    FVF_XYZRHW = 0x004,
    FVF_XYZB1 = 0x006,
    FVF_XYZB2 = 0x008,
    FVF_XYZB3 = 0x00A,
    FVF_XYZB4 = 0x00C,
    FVF_XYZB5 = 0x00E,
    FVF_NORMAL = 0x010,
    FVF_PSIZE = 0x020,
    FVF_DIFFUSE = 0x040,
    FVF_SPECULAR = 0x080,
    FVF_TEXCOUNT_MASK = 0xF00,
    FVF_TEXCOUNT_SHIFT = 8,
    FVF_LASTBETA_UBYTE4 = 0x1000,
};
constexpr uint32_t FVF_TEX(uint32_t n) { return n << FVF_TEXCOUNT_SHIFT; }
// Size code of texture set i in bits 16 + 2i: 0 two floats, 1 three, 2 four, 3 one.
constexpr uint32_t FVF_TEXCOORDSIZE1(uint32_t i) { return 3u << (16 + 2 * i); }
constexpr uint32_t FVF_TEXCOORDSIZE2(uint32_t) { return 0; }
constexpr uint32_t FVF_TEXCOORDSIZE3(uint32_t i) { return 1u << (16 + 2 * i); }
constexpr uint32_t FVF_TEXCOORDSIZE4(uint32_t i) { return 2u << (16 + 2 * i); }

// Vertex declaration tokens.
enum : uint32_t {
    VSDT_FLOAT1 = 0,
    VSDT_FLOAT2 = 1,
    VSDT_FLOAT3 = 2,
    VSDT_FLOAT4 = 3,
    VSDT_COLOR = 4,  // a 0xAARRGGBB word, read as (R, G, B, A)
    VSDT_UBYTE4 = 5,
    VSDT_SHORT2 = 6,
    VSDT_SHORT4 = 7,
};
inline constexpr uint32_t VSD_END = 0xFFFFFFFFu;
constexpr uint32_t VSD_STREAM(uint32_t n) { return 0x20000000u | n; }
constexpr uint32_t VSD_REG(uint32_t reg, uint32_t type) { return 0x40000000u | type << 16 | reg; }
constexpr uint32_t VSD_SKIP(uint32_t dwords) { return 0x50000000u | dwords << 16; }
// Loads count (1 to 15) constant registers from address; the 4 x count
// floats follow the token.
constexpr uint32_t VSD_CONST(uint32_t address, uint32_t count) { return 0x80000000u | count << 25 | address; }

enum : uint32_t { USAGE_VS_SOFTWAREPROCESSING = 0x10 };

// Capability bits.
enum : uint32_t {
    DEVCAPS_DRAWPRIMTLVERTEX = 0x400,
    DEVCAPS_TEXTURENONLOCALVIDMEM = 0x1000,
    DEVCAPS_DRAWPRIMITIVES2 = 0x2000,
    DEVCAPS_DRAWPRIMITIVES2EX = 0x8000,
    DEVCAPS_HWTRANSFORMANDLIGHT = 0x10000,
};
enum : uint32_t {
    PTEXTURECAPS_POW2 = 0x2,
    PTEXTURECAPS_CUBEMAP = 0x800,
    PTEXTURECAPS_VOLUMEMAP = 0x2000,
};
enum : uint32_t {
    PRASTERCAPS_FOGVERTEX = 0x80,
    PRASTERCAPS_FOGTABLE = 0x100,
    PRASTERCAPS_FOGRANGE = 0x10000,
    PRASTERCAPS_WFOG = 0x100000,
};
enum : uint32_t { CAPS2_FULLSCREENGAMMA = 0x20000 };
constexpr uint32_t TEXOPCAPS(uint32_t op) { return 1u << (op - 1); }
constexpr uint32_t VS_VERSION(uint32_t major, uint32_t minor) { return 0xFFFE0000u | major << 8 | minor; }
constexpr uint32_t PS_VERSION(uint32_t major, uint32_t minor) { return 0xFFFF0000u | major << 8 | minor; }

// ---------------------------------------------------------------------------
// Records; field order as the game's code fills and reads them.

using WindowHandle = void*;

struct Guid {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};

struct LargeInteger {
    uint32_t LowPart;
    int32_t HighPart;
};

struct Rect {
    int32_t left, top, right, bottom;
};

struct Point {
    int32_t x, y;
};

// A rectangle of Clear: {x1, y1, x2, y2}.
struct ClearRect {
    int32_t x1, y1, x2, y2;
};

struct Vector3 {
    float x, y, z;
};

struct ColorValue {
    float r, g, b, a;
};

// Row-major, row vectors: p' = p x M.
struct Matrix {
    float m[4][4];
};

struct Viewport {
    uint32_t X, Y, Width, Height;
    float MinZ, MaxZ;
};

struct Light {
    uint32_t Type;
    ColorValue Diffuse;
    ColorValue Specular;
    ColorValue Ambient;
    Vector3 Position;
    Vector3 Direction;
    float Range;
    float Falloff;
    float Attenuation0;
    float Attenuation1;
    float Attenuation2;
    float Theta;
    float Phi;
};

// 17 floats.
struct Material {
    ColorValue Diffuse;
    ColorValue Ambient;
    ColorValue Specular;
    ColorValue Emissive;
    float Power;
};

// 13 fields.
struct PresentParameters {
    uint32_t BackBufferWidth;
    uint32_t BackBufferHeight;
    Format BackBufferFormat;
    uint32_t BackBufferCount;
    uint32_t MultiSampleType;
    uint32_t SwapEffect;
    WindowHandle hDeviceWindow;
    int32_t Windowed;
    int32_t EnableAutoDepthStencil;
    Format AutoDepthStencilFormat;
    uint32_t Flags;
    uint32_t FullScreen_RefreshRateInHz;
    uint32_t FullScreen_PresentationInterval;
};

struct AdapterIdentifier {
    char Driver[512];
    char Description[512];
    LargeInteger DriverVersion;
    uint32_t VendorId;
    uint32_t DeviceId;
    uint32_t SubSysId;
    uint32_t Revision;
    Guid DeviceIdentifier;
    uint32_t WHQLLevel;
};

struct DisplayMode {
    uint32_t Width;
    uint32_t Height;
    uint32_t RefreshRate;
    uint32_t Format;  // a Format value
};

struct CreationParameters {
    uint32_t AdapterOrdinal;
    uint32_t DeviceType;
    WindowHandle hFocusWindow;
    uint32_t BehaviorFlags;
};

// The capability fields the game reads, in their usual order.
struct Caps {
    uint32_t DeviceType;
    uint32_t AdapterOrdinal;
    uint32_t Caps;
    uint32_t Caps2;
    uint32_t Caps3;
    uint32_t PresentationIntervals;
    uint32_t DevCaps;
    uint32_t PrimitiveMiscCaps;
    uint32_t RasterCaps;
    uint32_t ZCmpCaps;
    uint32_t SrcBlendCaps;
    uint32_t DestBlendCaps;
    uint32_t AlphaCmpCaps;
    uint32_t TextureCaps;
    uint32_t TextureFilterCaps;
    uint32_t CubeTextureFilterCaps;
    uint32_t TextureAddressCaps;
    uint32_t MaxTextureWidth;
    uint32_t MaxTextureHeight;
    uint32_t MaxTextureAspectRatio;
    uint32_t MaxAnisotropy;
    uint32_t StencilCaps;
    uint32_t FVFCaps;
    uint32_t TextureOpCaps;
    uint32_t MaxTextureBlendStages;
    uint32_t MaxSimultaneousTextures;
    uint32_t VertexProcessingCaps;
    uint32_t MaxActiveLights;
    uint32_t MaxVertexBlendMatrices;
    uint32_t MaxVertexBlendMatrixIndex;
    uint32_t MaxPrimitiveCount;
    uint32_t MaxVertexIndex;
    uint32_t MaxStreams;
    uint32_t MaxStreamStride;
    uint32_t VertexShaderVersion;
    uint32_t MaxVertexShaderConst;
    uint32_t PixelShaderVersion;
    float MaxPixelShaderValue;
};

struct SurfaceDesc {
    uint32_t Format;  // a Format value
    uint32_t Type;
    uint32_t Usage;
    uint32_t Pool;
    uint32_t Size;
    uint32_t MultiSampleType;
    uint32_t Width;
    uint32_t Height;
};

struct VertexBufferDesc {
    uint32_t Format;  // a Format value
    uint32_t Type;
    uint32_t Usage;
    uint32_t Pool;
    uint32_t Size;
    uint32_t FVF;
};

struct IndexBufferDesc {
    uint32_t Format;  // a Format value
    uint32_t Type;
    uint32_t Usage;
    uint32_t Pool;
    uint32_t Size;
};

struct LockedRect {
    int32_t Pitch;
    void* pBits;
};

struct GammaRamp {
    uint16_t red[256];
    uint16_t green[256];
    uint16_t blue[256];
};

// ---------------------------------------------------------------------------
// Objects

struct RootCore;
struct DeviceCore;
struct CoreAccess;
class Device;
class BaseTexture;

// Reference-counted device objects. AddRef and Release give the new count;
// Release to zero frees the object. Objects bound to the device (textures
// on stages, streams, indices, render targets) are held by the device as
// well. With the strict profile setting (the default) a released object
// leaves a small record behind so that a later use is reported and
// refused instead of reading freed memory. An object outliving its device
// refuses every call but AddRef and Release.
class Resource {
public:
    uint32_t AddRef();
    uint32_t Release();
    uint32_t GetType() const { return type_; }

    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

protected:
    Resource() = default;
    virtual ~Resource();

    friend struct DeviceCore;
    friend struct CoreAccess;

    DeviceCore* dev_ = nullptr;  // null once the device is gone
    uint32_t refs_ = 1;
    uint32_t holds_ = 0;  // of refs_, those the device holds (bindings, its own surfaces)
    uint32_t type_ = 0;
    uint32_t pool_ = 0;
    uint32_t usage_ = 0;
    Format format_ = FMT_UNKNOWN;
    uint32_t id_ = 0;        // creation number on its device; logs name objects by it
    uint8_t life_ = 0;       // 0 live, 1 released, 2 its device is gone
    bool implicit_ = false;  // back buffer or automatic depth surface
    uint64_t exec_ = 0;      // the executor's own handle
    Resource* prev_ = nullptr;
    Resource* next_ = nullptr;
};

// A 2D image: a level (or a face's level) of a texture, a render target,
// a depth-stencil surface or an image surface. Surfaces of a texture share
// the texture's reference count.
class Surface final : public Resource {
public:
    int32_t GetDesc(SurfaceDesc* desc);
    int32_t LockRect(LockedRect* locked, const Rect* rect, uint32_t flags);
    int32_t UnlockRect();

private:
    friend struct DeviceCore;
    friend struct CoreAccess;
    friend class BaseTexture;
    Surface() = default;
    ~Surface() override;

    SurfaceDesc desc_{};
    uint32_t pitch_ = 0;
    std::unique_ptr<uint8_t[]> bits_;  // the shadow, desc_.Size bytes
    BaseTexture* container_ = nullptr;
    uint32_t face_ = 0, level_ = 0;
    bool lockable_ = true;
    bool locked_ = false;
    Rect lockRect_{};
    uint32_t lockFlags_ = 0;
};

class BaseTexture : public Resource {
public:
    uint32_t GetLevelCount();

protected:
    BaseTexture() = default;
    ~BaseTexture() override;

    int32_t SurfaceAt(uint32_t face, uint32_t level, Surface** out);
    int32_t LevelDesc(uint32_t level, SurfaceDesc* desc);
    int32_t LockAt(uint32_t face, uint32_t level, LockedRect* locked, const Rect* rect, uint32_t flags);
    int32_t UnlockAt(uint32_t face, uint32_t level);

private:
    friend struct DeviceCore;
    friend struct CoreAccess;

    uint32_t levels_ = 0;
    uint32_t faces_ = 1;
    std::unique_ptr<Surface*[]> surfaces_;  // faces_ x levels_, face-major
};

class Texture final : public BaseTexture {
public:
    int32_t GetLevelDesc(uint32_t level, SurfaceDesc* desc) { return LevelDesc(level, desc); }
    int32_t GetSurfaceLevel(uint32_t level, Surface** surface);
    int32_t LockRect(uint32_t level, LockedRect* locked, const Rect* rect, uint32_t flags) {
        return LockAt(0, level, locked, rect, flags);
    }
    int32_t UnlockRect(uint32_t level) { return UnlockAt(0, level); }

private:
    friend struct DeviceCore;
    friend struct CoreAccess;
    Texture() = default;
};

class CubeTexture final : public BaseTexture {
public:
    int32_t GetLevelDesc(uint32_t level, SurfaceDesc* desc) { return LevelDesc(level, desc); }
    int32_t GetCubeMapSurface(uint32_t face, uint32_t level, Surface** surface);
    int32_t LockRect(uint32_t face, uint32_t level, LockedRect* locked, const Rect* rect, uint32_t flags) {
        return LockAt(face, level, locked, rect, flags);
    }
    int32_t UnlockRect(uint32_t face, uint32_t level) { return UnlockAt(face, level); }

private:
    friend struct DeviceCore;
    friend struct CoreAccess;
    CubeTexture() = default;
};

// Vertex and index buffers. READONLY locks work on WRITEONLY buffers too.
class Buffer : public Resource {
protected:
    Buffer() = default;
    ~Buffer() override;
    int32_t LockRange(uint32_t offset, uint32_t size, uint8_t** data, uint32_t flags);
    int32_t UnlockRange();

private:
    friend struct DeviceCore;
    friend struct CoreAccess;

    uint32_t length_ = 0;
    uint32_t fvf_ = 0;
    std::unique_ptr<uint8_t[]> bits_;
    uint32_t lockCount_ = 0;
    uint32_t lockStart_ = 0, lockEnd_ = 0;  // union of the open locks
    uint32_t lockFlags_ = 0;                // OR of the open locks' flags
    bool lockWrites_ = false;               // an open lock may write
};

class VertexBuffer final : public Buffer {
public:
    int32_t Lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t flags) {
        return LockRange(offset, size, data, flags);
    }
    int32_t Unlock() { return UnlockRange(); }
    int32_t GetDesc(VertexBufferDesc* desc);

private:
    friend struct DeviceCore;
    friend struct CoreAccess;
    VertexBuffer() = default;
};

class IndexBuffer final : public Buffer {
public:
    int32_t Lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t flags) {
        return LockRange(offset, size, data, flags);
    }
    int32_t Unlock() { return UnlockRange(); }
    int32_t GetDesc(IndexBufferDesc* desc);

private:
    friend struct DeviceCore;
    friend struct CoreAccess;
    IndexBuffer() = default;
};

class Device {
public:
    uint32_t AddRef();
    uint32_t Release();

    int32_t TestCooperativeLevel();
    uint32_t GetAvailableTextureMem();
    int32_t GetDeviceCaps(Caps* caps);
    int32_t GetDisplayMode(DisplayMode* mode);
    int32_t GetCreationParameters(CreationParameters* params);
    int32_t Reset(PresentParameters* pp);
    int32_t Present(const Rect* source, const Rect* dest, WindowHandle window, const void* dirtyRegion);
    int32_t GetBackBuffer(uint32_t index, uint32_t type, Surface** surface);
    void SetGammaRamp(uint32_t flags, const GammaRamp* ramp);
    void GetGammaRamp(GammaRamp* ramp);

    int32_t CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format,
                          uint32_t pool, Texture** texture);
    int32_t CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, Format format, uint32_t pool,
                              CubeTexture** texture);
    int32_t CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool,
                               VertexBuffer** buffer);
    int32_t CreateIndexBuffer(uint32_t length, uint32_t usage, Format format, uint32_t pool,
                              IndexBuffer** buffer);
    int32_t CreateRenderTarget(uint32_t width, uint32_t height, Format format, uint32_t multiSample,
                               int32_t lockable, Surface** surface);
    int32_t CreateDepthStencilSurface(uint32_t width, uint32_t height, Format format, uint32_t multiSample,
                                      Surface** surface);
    int32_t CreateImageSurface(uint32_t width, uint32_t height, Format format, Surface** surface);
    // Same format, no stretching; null rects copy the whole source.
    int32_t CopyRects(Surface* source, const Rect* rects, uint32_t count, Surface* dest, const Point* points);

    int32_t SetRenderTarget(Surface* color, Surface* depth);
    int32_t GetRenderTarget(Surface** surface);
    int32_t GetDepthStencilSurface(Surface** surface);
    int32_t BeginScene();
    int32_t EndScene();
    int32_t Clear(uint32_t count, const ClearRect* rects, uint32_t flags, uint32_t color, float z,
                  uint32_t stencil);

    int32_t SetTransform(uint32_t state, const Matrix* matrix);
    int32_t GetTransform(uint32_t state, Matrix* matrix);
    int32_t MultiplyTransform(uint32_t state, const Matrix* matrix);
    int32_t SetViewport(const Viewport* viewport);
    int32_t GetViewport(Viewport* viewport);
    int32_t SetMaterial(const Material* material);
    int32_t GetMaterial(Material* material);
    int32_t SetLight(uint32_t index, const Light* light);
    int32_t GetLight(uint32_t index, Light* light);
    int32_t LightEnable(uint32_t index, int32_t enable);
    int32_t GetLightEnable(uint32_t index, int32_t* enable);
    int32_t SetRenderState(uint32_t state, uint32_t value);
    int32_t GetRenderState(uint32_t state, uint32_t* value);
    int32_t SetTexture(uint32_t stage, BaseTexture* texture);
    int32_t GetTexture(uint32_t stage, BaseTexture** texture);
    int32_t SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value);
    int32_t GetTextureStageState(uint32_t stage, uint32_t type, uint32_t* value);
    int32_t ValidateDevice(uint32_t* passes);

    int32_t DrawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primitiveCount);
    int32_t DrawIndexedPrimitive(uint32_t type, uint32_t minIndex, uint32_t numVertices, uint32_t startIndex,
                                 uint32_t primitiveCount);
    // Afterwards stream 0 is unset.
    int32_t DrawPrimitiveUP(uint32_t type, uint32_t primitiveCount, const void* vertices, uint32_t stride);
    // Afterwards stream 0 and the indices are unset.
    int32_t DrawIndexedPrimitiveUP(uint32_t type, uint32_t minIndex, uint32_t numVertices,
                                   uint32_t primitiveCount, const void* indices, Format indexFormat,
                                   const void* vertices, uint32_t stride);

    // function is null (fixed function through the declaration) or a
    // shader code block: its first word the version token, its second the
    // block's byte size.
    int32_t CreateVertexShader(const uint32_t* declaration, const uint32_t* function, uint32_t* handle,
                               uint32_t usage);
    int32_t SetVertexShader(uint32_t handle);
    int32_t GetVertexShader(uint32_t* handle);
    int32_t DeleteVertexShader(uint32_t handle);
    int32_t SetVertexShaderConstant(uint32_t reg, const void* data, uint32_t count);
    int32_t GetVertexShaderConstant(uint32_t reg, void* data, uint32_t count);
    int32_t SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t stride);
    int32_t GetStreamSource(uint32_t stream, VertexBuffer** buffer, uint32_t* stride);
    int32_t SetIndices(IndexBuffer* buffer, uint32_t baseVertexIndex);
    int32_t GetIndices(IndexBuffer** buffer, uint32_t* baseVertexIndex);
    int32_t CreatePixelShader(const uint32_t* function, uint32_t* handle);
    int32_t SetPixelShader(uint32_t handle);
    int32_t GetPixelShader(uint32_t* handle);
    int32_t DeletePixelShader(uint32_t handle);
    int32_t SetPixelShaderConstant(uint32_t reg, const void* data, uint32_t count);
    int32_t GetPixelShaderConstant(uint32_t reg, void* data, uint32_t count);

    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

private:
    friend struct DeviceCore;
    friend struct CoreAccess;
    explicit Device(DeviceCore* core) : core_(core) {}
    ~Device() = default;
    DeviceCore* core_;
};

// The root object: adapters, their capabilities and format checks, and
// device creation. Its answers come from the active profile (profile.h).
class Root {
public:
    uint32_t AddRef();
    uint32_t Release();

    uint32_t GetAdapterCount();
    int32_t GetAdapterIdentifier(uint32_t adapter, uint32_t flags, AdapterIdentifier* identifier);
    uint32_t GetAdapterModeCount(uint32_t adapter);
    int32_t EnumAdapterModes(uint32_t adapter, uint32_t mode, DisplayMode* out);
    int32_t GetAdapterDisplayMode(uint32_t adapter, DisplayMode* mode);
    int32_t CheckDeviceType(uint32_t adapter, uint32_t deviceType, Format displayFormat,
                            Format backBufferFormat, int32_t windowed);
    int32_t CheckDeviceFormat(uint32_t adapter, uint32_t deviceType, Format adapterFormat, uint32_t usage,
                              uint32_t resourceType, Format checkFormat);
    int32_t CheckDeviceMultiSampleType(uint32_t adapter, uint32_t deviceType, Format surfaceFormat,
                                       int32_t windowed, uint32_t multiSampleType);
    int32_t CheckDepthStencilMatch(uint32_t adapter, uint32_t deviceType, Format adapterFormat,
                                   Format renderTargetFormat, Format depthStencilFormat);
    int32_t GetDeviceCaps(uint32_t adapter, uint32_t deviceType, Caps* caps);
    int32_t CreateDevice(uint32_t adapter, uint32_t deviceType, WindowHandle focusWindow,
                         uint32_t behaviorFlags, PresentParameters* pp, Device** device);

    Root(const Root&) = delete;
    Root& operator=(const Root&) = delete;

private:
    friend struct RootCore;
    explicit Root(RootCore* core) : core_(core) {}
    ~Root() = default;
    RootCore* core_;
};

// ---------------------------------------------------------------------------
// The window host and the desktop

// The window host: what makes devices draw on the game's window, and what is
// known of that window. The program installs one before start-up; the graphics
// layer opens it on the window of its first device and closes it once the
// root object goes with no device left. Without a host, or for a member
// left null, nothing is opened or closed (devices draw through the executor
// in place), every handle but null is a window, and windows keep their size.
struct WindowHost {
    void (*open)(WindowHandle window);
    void (*close)();
    bool (*isWindow)(WindowHandle window);
    // The window takes a device's size: a client area of that size, or the
    // whole screen in that mode.
    void (*fitWindow)(WindowHandle window, uint32_t width, uint32_t height, bool fullscreen);
};

// Copies the host; null returns to the defaults.
void gfx8_SetWindowHost(const WindowHost* host);
// The host in place, every member set.
const WindowHost& gfx8_GetWindowHost();

// The desktop's bits per pixel, from the active profile.
uint32_t gfx8_DesktopBpp();

}  // namespace gfx8

// The root object, or null for another version word.
gfx8::Root* gfx8_Create(uint32_t sdkVersion);
