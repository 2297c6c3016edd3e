// gfx8x: the helper layer over the graphics device: row-vector matrix and
// vector math, texture creation and loading from image files, surface
// loads between formats and mip filtering. It runs on the device alone and
// its calls keep the meaning and numeric values the game's code expects.
// Failures are the device's result codes, or XERR_INVALIDDATA for an image
// file that cannot be read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gfx8/gfx8.h"

namespace gfx8 {

// ---------------------------------------------------------------------------
// Constants

// "Use the default": for sizes, levels, formats and filters.
inline constexpr uint32_t X_DEFAULT = 0xFFFFFFFFu;

// Filters: the low byte is the kind; the flags above it are accepted and,
// apart from the kind, ignored.
enum : uint32_t {
    X_FILTER_NONE = 1,
    X_FILTER_POINT = 2,
    X_FILTER_LINEAR = 3,
    X_FILTER_TRIANGLE = 4,
    X_FILTER_BOX = 5,
    X_FILTER_MIRROR_U = 0x10000,
    X_FILTER_MIRROR_V = 0x20000,
    X_FILTER_MIRROR_W = 0x40000,
    X_FILTER_MIRROR = 0x70000,
    X_FILTER_DITHER = 0x80000,
};

// Image file kinds of ImageInfo::ImageFileFormat.
enum : uint32_t { XIFF_BMP = 0, XIFF_JPG = 1, XIFF_TGA = 2, XIFF_PNG = 3, XIFF_DDS = 4 };

// An image file that is truncated, malformed or beyond the limits.
inline constexpr int32_t XERR_INVALIDDATA = static_cast<int32_t>(0x88760B59u);

// ---------------------------------------------------------------------------
// Records

// What a load reports of the file itself (not of the texture made).
struct ImageInfo {
    uint32_t Width;
    uint32_t Height;
    uint32_t Depth;
    uint32_t MipLevels;
    uint32_t Format;        // a Format value
    uint32_t ResourceType;  // RTYPE_TEXTURE for the 2D files read here
    uint32_t ImageFileFormat;
};

// A palette entry: flags is the entry's alpha.
struct PaletteEntry {
    uint8_t r, g, b, flags;
};

struct Quaternion {
    float x, y, z, w;
};

// ---------------------------------------------------------------------------
// Math, in row vectors (p' = p x M). Each returns out.

Matrix* gfx8x_MatrixIdentity(Matrix* out);
// Left-handed perspective: fovY in radians, aspect = width / height.
Matrix* gfx8x_MatrixPerspectiveFovLH(Matrix* out, float fovY, float aspect, float zNear, float zFar);
Matrix* gfx8x_MatrixLookAtLH(Matrix* out, const Vector3* eye, const Vector3* at, const Vector3* up);
Matrix* gfx8x_MatrixTranslation(Matrix* out, float x, float y, float z);
// a then b: out = a x b. out may be a or b.
Matrix* gfx8x_MatrixMultiply(Matrix* out, const Matrix* a, const Matrix* b);
Matrix* gfx8x_MatrixTranspose(Matrix* out, const Matrix* m);
// Null when m is singular (out untouched then); determinant may be null.
Matrix* gfx8x_MatrixInverse(Matrix* out, float* determinant, const Matrix* m);
Matrix* gfx8x_MatrixRotationX(Matrix* out, float angle);
Matrix* gfx8x_MatrixRotationY(Matrix* out, float angle);
Matrix* gfx8x_MatrixRotationZ(Matrix* out, float angle);
// Roll about z, then pitch about x, then yaw about y.
Matrix* gfx8x_MatrixRotationYawPitchRoll(Matrix* out, float yaw, float pitch, float roll);
Matrix* gfx8x_MatrixRotationQuaternion(Matrix* out, const Quaternion* q);

// A zero vector stays zero.
Vector3* gfx8x_Vec3Normalize(Vector3* out, const Vector3* v);
// (v, 1) x m, divided by its w.
Vector3* gfx8x_Vec3TransformCoord(Vector3* out, const Vector3* v, const Matrix* m);
// (v, 0) x m: no translation.
Vector3* gfx8x_Vec3TransformNormal(Vector3* out, const Vector3* v, const Matrix* m);
// Object space to the viewport's pixels and depth range through world,
// view and projection; a null matrix counts as the identity.
Vector3* gfx8x_Vec3Project(Vector3* out, const Vector3* v, const Viewport* viewport, const Matrix* projection,
                           const Matrix* view, const Matrix* world);

// ---------------------------------------------------------------------------
// Textures

// levels 0 (or X_DEFAULT, or more than the full chain) makes the full
// chain; sizes are kept as asked; a format the device cannot take as a
// texture of that usage and pool becomes A8R8G8B8.
int32_t gfx8x_CreateTexture(Device* device, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                            Format format, uint32_t pool, Texture** texture);

// A texture made from an image in memory of width x height (sources as
// gfx8x_LoadSurfaceFromMemory takes them): gfx8x_CreateTexture, the whole
// image into level 0 with no key, then with more than one level
// gfx8x_FilterTexture from level 0 with the box filter. On any failure
// nothing is made and *texture is null.
int32_t gfx8x_CreateTextureFromMemory(Device* device, const void* src, Format srcFormat, uint32_t srcPitch,
                                      const PaletteEntry* srcPalette, uint32_t width, uint32_t height,
                                      uint32_t levels, uint32_t usage, Format format, uint32_t pool,
                                      Texture** texture);

// DDS, TGA and BMP files. width, height and levels X_DEFAULT (or 0) keep
// the file's; format FMT_UNKNOWN keeps the file's format; the missing levels
// of the chain asked for are filtered from the file's. info (may be null)
// reports the file; palette may be null. colorKey 0 keys nothing.
// The same texture as gfx8x_CreateTextureFromMemory makes from A8R8G8B8
// texels of width x height, its texels given a row at a time by the
// caller, so that no image of the whole size need be kept: Begin makes the
// texture, each row 0..height-1 is then put exactly once, in any order,
// and End finishes the levels. Rows 2k and 2k + 1 of a level put or made
// one after the other are reduced into row k of the level below while
// they are still in the cache, so that each level is written once and not
// read again; the rest is filtered at the end. A row's texels must stay
// readable until the next row has been put. End gives Begin's failure, or
// the one of finishing, with nothing made.
inline constexpr uint32_t kTextureRowsLevels = 16;
struct TextureRows {
    Texture* texture = nullptr;  // null when Begin failed
    uint32_t width = 0, height = 0;
    int32_t result = OK;
    bool direct = false;          // the levels are the texels as they are, written by each put
    uint32_t orMask = 0;          // set in every texel of a direct level
    uint32_t* staging = nullptr;  // otherwise the whole image, loaded at End
    uint32_t levels = 0;          // of the texture, at most kTextureRowsLevels made by the puts
    // Per level: the row put or made last (level 0: the caller's; below:
    // in scratch, two rows each), its number, and the rows made so far.
    const uint8_t* last[kTextureRowsLevels] = {};
    uint32_t lastY[kTextureRowsLevels] = {};
    uint32_t made[kTextureRowsLevels] = {};
    uint32_t* scratch = nullptr;
    uint32_t* rowsOf[kTextureRowsLevels] = {};
};
int32_t gfx8x_BeginTextureRows(Device* device, uint32_t width, uint32_t height, uint32_t levels,
                               uint32_t usage, Format format, uint32_t pool, TextureRows* rows);
void gfx8x_PutTextureRow(TextureRows* rows, uint32_t y, const uint32_t* texels);
int32_t gfx8x_EndTextureRows(TextureRows* rows, Texture** texture);

int32_t gfx8x_CreateTextureFromFileEx(Device* device, const char* file, uint32_t width, uint32_t height,
                                      uint32_t levels, uint32_t usage, Format format, uint32_t pool,
                                      uint32_t filter, uint32_t mipFilter, uint32_t colorKey, ImageInfo* info,
                                      PaletteEntry* palette, Texture** texture);
int32_t gfx8x_CreateTextureFromFileInMemoryEx(Device* device, const void* data, uint32_t size, uint32_t width,
                                              uint32_t height, uint32_t levels, uint32_t usage, Format format,
                                              uint32_t pool, uint32_t filter, uint32_t mipFilter,
                                              uint32_t colorKey, ImageInfo* info, PaletteEntry* palette,
                                              Texture** texture);

// How file loads find a file: the resolver maps the game's name to a path
// it can be opened under (writing at most pathSize bytes with the
// terminator) and answers false when there is no such file. The graphics
// layer points it at the file manager's loose-name lookup. Without one (the
// default; null returns to it) a relative name is opened as given.
using FileResolver = bool (*)(const char* name, char* path, size_t pathSize);
void gfx8x_SetFileResolver(FileResolver resolver);
FileResolver gfx8x_GetFileResolver();

// ---------------------------------------------------------------------------
// Surfaces

// Writes the source rectangle (which must be given) of an image in memory
// into destRect of the surface (null: the whole surface). Sources: A8R8G8B8, and P8 with 256
// palette entries. The two rectangles have the same size (filter NONE
// does no scaling); DXT destinations take whole blocks. colorKey 0 keys
// nothing; a colour equal to it (as 0xAARRGGBB) becomes transparent black.
int32_t gfx8x_LoadSurfaceFromMemory(Surface* dest, const PaletteEntry* destPalette, const Rect* destRect,
                                    const void* src, Format srcFormat, uint32_t srcPitch,
                                    const PaletteEntry* srcPalette, const Rect* srcRect, uint32_t filter,
                                    uint32_t colorKey);

// A surface into another of any convertible format, of the same size
// (null rects: the whole surfaces); DXT sources are decoded, DXT
// destinations encoded.
int32_t gfx8x_LoadSurfaceFromSurface(Surface* dest, const PaletteEntry* destPalette, const Rect* destRect,
                                     Surface* src, const PaletteEntry* srcPalette, const Rect* srcRect,
                                     uint32_t filter, uint32_t colorKey);

// Remakes the levels below srcLevel, each from the one above: BOX (and
// X_DEFAULT, LINEAR and TRIANGLE, which at half size are the same) the 2x2
// mean with rounding, POINT the top-left texel. DXT levels are decoded,
// filtered and encoded again.
int32_t gfx8x_FilterTexture(BaseTexture* texture, const PaletteEntry* palette, uint32_t srcLevel,
                            uint32_t filter);

// ---------------------------------------------------------------------------
// Shaders

// A block of bytes handed out by the helper layer, counted like the
// device's objects: Release at zero frees it.
class XBuffer {
public:
    // Zero-filled; null when out of memory.
    static XBuffer* Create(uint32_t size);
    void* GetBufferPointer() { return data_; }
    uint32_t GetBufferSize() const { return size_; }
    uint32_t AddRef() { return ++refs_; }
    uint32_t Release();

private:
    XBuffer() = default;
    ~XBuffer();
    uint8_t* data_ = nullptr;
    uint32_t size_ = 0;
    uint32_t refs_ = 1;
};

// Assembles vs.1.1 or ps.1.1 text (`length` bytes, LF or CR LF lines, ";"
// comments) into the code block CreateVertexShader and CreatePixelShader
// take. flags must be 0. *code gets the block; constants, when asked for,
// gets null (there is no constant table); errors, when asked for, gets the
// message text. A bad line fails with ERR_FAIL, its number and text going
// to the device layer's log hook (gfx8_SetLogHook).
int32_t gfx8x_AssembleShader(const char* text, uint32_t length, uint32_t flags, XBuffer** constants,
                             XBuffer** code, XBuffer** errors);

}  // namespace gfx8
