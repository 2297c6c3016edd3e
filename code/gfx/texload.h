// Textures loaded from image files by name. Each loader turns a file name
// (for some also an alpha file's), a small variant number and the device
// layer's texture flags into a GTexture, and caches it under a key built
// from its inputs: a second request with the same key gets the live texture
// at once, whatever flags it passes, and reads no file.
//
// Keys, compared exactly (case included); the variant enters as the one
// character '1' + variant, and nothing else:
//   tex_LoadByName, tex_LoadBrightened, tex_LoadMask   "name:v" (one key form
//                                                       for all three)
//   tex_LoadAlphaFromBlue                               "name:CA:v"
//   tex_LoadColorAlpha                                  "name/alpha:v"
//   tex_LoadAlphaAsColor                                "name/alpha:AC:v"
//   tex_LoadBumpMap                                     "name:B:v"
//   tex_LoadBumpFromAlpha                               "name:BA:v"
// A key longer than the texture's name field is kept whole by the texture.
//
// Kinds are told by substrings of the upper-cased name: ".TGA", ".MDT" (a
// TGA file holding a normal map) and ".PCX". A ".dds" beside the name (its
// extension replaced) is preferred where a loader says so, except when the
// file manager looks at the disk first and the name is a loose file there:
// a loose TGA then overrides a packed ".dds".
//
// Files come through the file manager, pixels from the memory manager;
// every loader returns null when no reader fits, a reader fails or the
// device layer cannot decode a ".dds", and caches nothing then. Main thread
// only.
#pragma once

#include <cstdint>

#include "gfx/glib2/gtexture.h"

// What the loaders add to the caller's flags.
// A ".dds" used: the file's own format and levels, alpha kept where converted.
constexpr uint32_t kTexFromDds = GTF_NATIVE | GTF_ALPHA4;
// Pixels with alpha (a TGA): A4R4G4B4 in 16-bit modes.
constexpr uint32_t kTexKeepAlpha = GTF_ALPHA4;
// A normal map; the device layer ignores it and keeps it for the material code.
constexpr uint32_t kTexNormalMap = 0x1000000;
// A ".mdt" normal map as stored, its alpha kept as well.
constexpr uint32_t kTexPrecomputedNormalMap = kTexNormalMap | GTF_ALPHA4;

// The caller's flag of tex_LoadAlphaFromBlue that inverts the alpha.
constexpr uint32_t kTexInvertAlpha = 0x100;

// The ordinary texture: the ".dds" first (not for a name with ".MDT"), then
// a TGA, ".MDT" or PCX.
GTexture* tex_LoadByName(const char* name, int32_t variant, uint32_t flags);
// A TGA or PCX with red, green and blue doubled (held at 255); no ".dds".
GTexture* tex_LoadBrightened(const char* name, int32_t variant, uint32_t flags);
// A TGA, ".MDT" or PCX as it is, no ".dds"; a name written with ".PCX" (that
// case) becomes a mask: white, its alpha the blue channel.
GTexture* tex_LoadMask(const char* name, int32_t variant, uint32_t flags);
// A TGA or PCX as white whose alpha is the blue channel (255 - blue with
// kTexInvertAlpha).
GTexture* tex_LoadAlphaFromBlue(const char* name, int32_t variant, uint32_t flags);
// Colour from one file (the ".dds" first, used alone); a TGA keeps its own
// alpha, a PCX takes the greys of a PCX alpha file as alpha, or 255 where
// there is none (an empty alpha name, a missing or unreadable file, pixels
// the alpha image does not have).
GTexture* tex_LoadColorAlpha(const char* name, const char* alphaName, int32_t variant, uint32_t flags);
// An opaque grey picture of an alpha channel: a TGA's own (the ".dds" first,
// used as it is), or else the greys of a PCX alpha file. Null when the name
// exists nowhere, or neither gives pixels.
GTexture* tex_LoadAlphaAsColor(const char* name, const char* alphaName, int32_t variant, uint32_t flags);
// A normal map from the blue channel of a TGA or PCX taken as heights,
// scaled by scale. What follows the first ":" of the name is part of the key
// only.
GTexture* tex_LoadBumpMap(const char* name, int32_t variant, uint32_t flags, float scale);
// A normal map from the heights in a TGA's alpha channel (its blue channel
// becomes the map's alpha), or a ".mdt" beside it used as it is; for any
// other name from the greys of a PCX alpha file. The key is the name's alone.
GTexture* tex_LoadBumpFromAlpha(const char* name, const char* alphaName, int32_t variant, uint32_t flags,
                                float scale);
