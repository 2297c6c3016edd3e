// Inside the texture loaders: the cache key, the kind tests, the ".dds"
// step and the image steps the loaders share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "gfx/glib2/gtexture.h"
#include "gfx/image.h"

struct GTexture;

// A cache key: name ["/" second] ":" [tag ":"] variant character. Kept on
// the stack when short, never cut when long.
class TexKey {
public:
    // second and tag may be null (left out); a null name counts as empty.
    TexKey(const char* name, const char* second, const char* tag, int32_t variant);
    const char* Text() const { return heap_ != nullptr ? heap_.get() : local_; }

private:
    char local_[128];
    std::unique_ptr<char[]> heap_;
};

// What the upper-cased name (its first length characters) contains.
struct TexKind {
    bool tga;  // ".TGA"
    bool mdt;  // ".MDT"
    bool pcx;  // ".PCX"
};
TexKind tex_KindOf(const char* name, size_t length);
TexKind tex_KindOf(const char* name);

// The file manager looks at the disk first and the name is a loose file:
// the name's own file wins over any ".dds" beside it.
bool tex_LooseOverrides(const char* name);

// The name with the extension of its last part replaced, or added when it
// has none ("dds" gives the ".dds" beside the name).
std::string tex_Candidate(const char* name, const char* extension);

// The ".dds" step: false when it does not apply (no loose override, no
// ".dds" beside the name) and the loader goes on; true when the ".dds"
// decided, with its texture or null in *texture.
bool tex_TryDds(const TexKey& key, const char* name, int32_t variant, uint32_t flags, GTexture** texture);

// The readers a loader accepts for a name.
enum : uint32_t { kTexReadTga = 1, kTexReadMdt = 2, kTexReadPcx = 4 };
// Reads the name with the first accepted reader its kind fits (TGA and
// ".MDT" with the TGA reader, then PCX); true with pixels in desc (an image
// of at least one pixel), false with desc released.
bool tex_ReadImage(ImageDesc* desc, const char* name, const TexKind& kind, uint32_t accepted);

// A loader's texture made from a reader's rows as they come, with no
// image of the whole size kept: tex_ReadImage and tex_CreateFromImage in
// one, each row first through the loader's step.
struct TexRowLoad {
    const char* key;
    int32_t variant;
    uint32_t flags;
    // Once the size is known, with no file open, before the texture is
    // begun: false ends the load with no texture. May be null.
    bool (*begin)(TexRowLoad* load, int32_t width, int32_t height);
    // Each row of width pixels, before it goes to the texture. May be null.
    void (*step)(TexRowLoad* load, int32_t y, uint32_t* pixels, int32_t width);
    void* context;
    GTextureRows rows;
    bool begun;
};
// The texture, or null when no accepted reader fits the name's kind, the
// file cannot be read or the image has no pixel.
GTexture* tex_LoadRows(TexRowLoad* load, const char* name, const TexKind& kind, uint32_t accepted);

// The texture from the image's pixels under the key; the image released.
GTexture* tex_CreateFromImage(const TexKey& key, ImageDesc* desc, int32_t variant, uint32_t flags);

// The pixel steps, on pixels 0xAARRGGBB.
void tex_Brighten(ImageDesc* desc);
// White, alpha the blue channel (inverted: 255 - blue).
void tex_AlphaFromBlue(ImageDesc* desc, bool invert);
// Opaque grey of the alpha channel.
void tex_AlphaAsGrey(ImageDesc* desc);

// The PCX alpha file of an alpha name that says ".PCX" (any case), when it
// exists and the palettized reader reads it; false with desc released.
bool tex_ReadAlphaFile(ImageDescPal* desc, const char* alphaName);
// The greys of a palette of 256 entries blue, green, red, 0: (b + g + r) x 85
// >> 8, so white is 254.
void tex_GreyTable(const uint8_t* palette, uint8_t grey[256]);
// Each colour pixel's alpha the grey of the alpha image's index of the same
// number; pixels past the alpha image's end keep alpha 255.
void tex_MergeAlpha(ImageDesc* colour, const ImageDescPal& alpha);
// The same for count pixels from pixel number first on.
void tex_MergeAlphaPixels(uint32_t* pixels, size_t first, size_t count, const ImageDescPal& alpha,
                          const uint8_t grey[256]);
// A blank image of the alpha image's size, each pixel the opaque grey of
// its index; false (out released) when no buffer can be had.
bool tex_GreyImage(const ImageDescPal& alpha, ImageDesc* out);

// Replaces the image's pixels with the normal map of its blue channel as
// heights, the neighbours wrapped around the edges; false (the image
// untouched) when no buffer can be had.
bool tex_BuildNormalMap(ImageDesc* desc, float scale);
