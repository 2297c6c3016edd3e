// GTexture, the layer's texture object: one device texture with its size,
// creation flags and cache name, on the list of live textures. Every
// creation path applies the same size and mip-level rules, chosen by the
// flag bits below; a texture asked for twice under one name is made once.
#pragma once

#include <cstdint>

#include "gfx/glib2/gobject.h"
#include "platform/gfx8/gfx8.h"
#include "platform/gfx8/x/gfx8x.h"

// Creation flags; the word is kept in the texture, and bits the texture
// code does not read stay there for the material code.
enum : uint32_t {
    GTF_CLAMP = 0x1,           // clamp addressing when bound, else wrap
    GTF_POINT = 0x2,           // point filtering when bound, else linear
    GTF_MAX512 = 0x1000,       // largest side at most 512
    GTF_MAX256 = 0x2000,       // ... 256
    GTF_MAX128 = 0x4000,       // ... 128
    GTF_HALF = 0x10000,        // halve both sides first
    GTF_QUARTER = 0x20000,     // quarter them; wins over GTF_HALF
    GTF_ONELEVEL = 0x40000,    // one mip level
    GTF_MAX3LEVELS = 0x80000,  // at most 3 mip levels
    GTF_ALPHA4 = 0x100000,     // 16-bit textures: A4R4G4B4
    GTF_KEEP32 = 0x200000,     // 16-bit textures: keep A8R8G8B8
    GTF_SYSMEM = 0x40000000,   // with GTF_NATIVE, from memory: the file as stored, in system memory
    GTF_NATIVE = 0x80000000,   // file loads: the file's own format and full mip chain
};

constexpr uint32_t kGTextureNameSize = 64;  // the name field, with its terminator

struct GTexture;

// A texture being made from pixels given a row at a time (GTexture::BeginRows).
struct GTextureRows {
    GTexture* texture = nullptr;
    int32_t width = 0, height = 0;
    uint32_t flags = 0;
    bool whole = false;          // the rows go into pixels, made at the end as CreateFromPixels makes them
    uint32_t* pixels = nullptr;  // (null when no buffer could be had: no texture)
    gfx8::TextureRows device;    // otherwise straight to the device texture
};                               // the name field, with its terminator

struct GTexture {
    GObject header;  // kind 1
    gfx8::Texture* texture;  // null when creation failed
    int32_t width, height;   // of level 0, after the size rules
    uint32_t flags;
    uint32_t byteSize;   // width x height x 4 whatever the format: the statistics' measure
    uint32_t lastFrame;  // frame it was last counted as bound in
    char name[kGTextureNameSize];  // the cache name, cut to 63 characters for show
    int32_t mipLevels;   // asked for at creation (0: the full chain)
    GTexture* next;
    char* longName;  // the whole cache name when it does not fit name, else null

    explicit GTexture(const char* name);
    ~GTexture();
    GTexture(const GTexture&) = delete;
    GTexture& operator=(const GTexture&) = delete;

    // Fill a constructed texture. A failure leaves texture null.
    void InitFromFile(const char* fileName, uint32_t flags);
    void InitFromMemory(const void* data, uint32_t size, uint32_t flags);
    // 32-bit pixels 0xAARRGGBB, rows top to bottom, no padding.
    void InitFromPixels(int32_t width, int32_t height, const uint32_t* pixels, uint32_t flags);
    // 8-bit indices, rows of exactly width bytes; palette (may be null: a
    // grey ramp whose alpha is its index) of 256 colours 0xAARRGGBB.
    void InitFromIndexed(int32_t width, int32_t height, const uint8_t* indices, const uint32_t* palette,
                         uint32_t flags);
    // Level 0 anew from pixels of the texture's own size; lower levels refiltered.
    void ReloadPixels(const uint32_t* pixels);
    // Level `level` as 0xAARRGGBB into dest, (width >> level) x (height >> level), rows packed.
    int32_t ReadPixels(uint32_t* dest, int32_t level);
    void GetSize(int32_t* width, int32_t* height) const;
    void SetFlags(uint32_t flags);
    // The size rules on 32-bit pixels of the stored size: returns the
    // caller's pixels, or a reduced copy (freed by the caller) with width
    // and height reduced to match.
    const uint32_t* ClampSize(const uint32_t* pixels, uint32_t flags);
    // Binds the texture on stage 0 to 3, counted for the frame, with its
    // sampler states; other stages: nothing.
    void Bind(int32_t stage);
    // Binds a texture or a cube map (GEnvCube) on stage 0 to 3, counted for
    // the frame; anything else, or one no longer live: nothing.
    static void Select(GObject* object, int32_t stage);
    // The statistics step of Bind alone.
    void CountUse(uint32_t frame);
    // The render-state cache's wanted filter and addressing of the stage,
    // from GTF_POINT and GTF_CLAMP.
    void WantSampler(uint32_t stage) const;

    static bool IsLive(const GTexture* texture);
    // Live, and still the object the ref was taken of.
    static bool IsLive(const GObjectRef& ref);
    // First from the head whose whole cache name equals name (case-sensitive).
    static GTexture* FindByName(const char* name);

    // The entry points of the interface table.
    static GTexture* CreateFromFile(const char* name, int32_t ignored, uint32_t flags);
    static GTexture* CreateFromPixels(const char* name, const uint32_t* pixels, int32_t width, int32_t height,
                                      int32_t ignored, uint32_t flags);
    static GTexture* CreateFromMemory(const char* name, const void* data, uint32_t size, int32_t ignored,
                                      uint32_t flags);
    // CreateFromPixels of a name no live texture has (the caller has
    // looked), with the pixels given a row at a time, so that the caller
    // need not hold the whole image: BeginRows, then PutRow for each row
    // 0..height-1 exactly once in any order (a row's pixels readable until
    // the next is put), then EndRows gives the texture CreateFromPixels
    // would have made. width and height are above 0.
    static void BeginRows(const char* name, int32_t width, int32_t height, int32_t ignored, uint32_t flags,
                          GTextureRows* rows);
    static void PutRow(GTextureRows* rows, int32_t y, const uint32_t* pixels);
    static GTexture* EndRows(GTextureRows* rows);
    static GTexture* CreateWithFormat(const char* name, const uint8_t* indices, const uint32_t* palette,
                                      int32_t width, int32_t height, int32_t ignored, uint32_t flags);
    static int32_t UpdatePixels(GTexture* texture, const uint32_t* pixels);
    static int32_t Release(GTexture* texture);
    // Direct entry points: 0, or -65279 for a texture that is not live.
    static int32_t GetSize(const GTexture* texture, int32_t* width, int32_t* height);
    static int32_t ReadPixels(GTexture* texture, uint32_t* dest, int32_t level);

    static void DestroyAll();
    // The largest side allowed; only maxWidth is used, for both sides.
    static void SetMaxSize(uint32_t maxWidth, uint32_t maxHeight);
    static void ResetFrameStats();
    // The statistics: bytes of all live textures, and of the distinct
    // textures bound in the current frame.
    static uint32_t LiveBytes();
    static uint32_t FrameBytes();
};

// The texture module back to the program's start (no texture may be live).
void gtexture_ResetProcess();
