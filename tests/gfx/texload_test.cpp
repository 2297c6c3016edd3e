// The texture loaders on the layer's null executor, with image files built
// here and served as loose files or from a pack: the cache keys, the ".dds"
// preference and its loose-file exception, the flags each loader adds, and
// the pixels of the derived textures read back from the device.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "gfx/glib2/gtexture.h"
#include "gfx/texload.h"
#include "gfx/texload_local.h"
#include "image_layer.h"
#include "mkdds/dds_write.h"
#include "platform/gfx8/core/format.h"

namespace {

using namespace imgtest;
using Pixels = std::vector<uint32_t>;

// A 32-bit TGA of pixels given top row first (the file stores the bottom
// row first).
Bytes tgaOf(uint16_t width, uint16_t height, const Pixels& topFirst) {
    Tga t{.type = 2, .depth = 32, .width = width, .height = height};
    // The test runs before the decrement, so y goes from height - 1 down to 0 and the unsigned
    // counter ends the loop cleanly, also for a height of 0. Each pixel goes out low byte first:
    // 0x11223344 is stored as 44 33 22 11, which is blue, green, red, alpha.
    for (uint32_t y = height; y-- > 0;)
        for (uint32_t x = 0; x < width; ++x)
            for (uint32_t shift = 0; shift < 32; shift += 8)
                t.data.push_back(static_cast<uint8_t>(topFirst[y * width + x] >> shift));
    return t.Build();
}

// A 256-colour PCX of indices, rows from the top; colour i is
// colours[i] (0xRRGGBB) where given, else black.
Bytes pcxOf(uint16_t width, uint16_t height, const Bytes& indices, const std::vector<uint32_t>& colours) {
    // Rows are padded to an even number of bytes: a width of 1 gives 2, 9 gives 10, 37 gives 38,
    // and 2 stays 2.
    const uint16_t lineBytes = static_cast<uint16_t>(width + width % 2);
    // The limits are inclusive, so a picture 2 wide has an xmax of 1. A width or height of 0 would
    // wrap to 65535 here.
    Pcx p{.xmax = static_cast<uint16_t>(width - 1),
          .ymax = static_cast<uint16_t>(height - 1),
          .lineBytes = lineBytes};
    for (uint32_t y = 0; y < height; ++y) {
        // The indices must hold at least width * height entries, since the slice is not checked
        // against their end.
        Bytes line(indices.begin() + y * width, indices.begin() + (y + 1) * width);
        // The padding byte is in the file but lies outside the picture.
        line.resize(lineBytes, 0);
        // Each row is encoded by itself, padding included, so no packet spans two rows.
        append(p.data, pcx_Literal(line));
    }
    // 256 colours of three bytes each. Starting from zero makes every index the caller leaves out
    // black.
    p.colours.assign(768, 0);
    // At most 256 colours may be passed, as the writes below index the 768 bytes directly.
    for (size_t i = 0; i < colours.size(); ++i) {
        p.colours[3 * i] = static_cast<uint8_t>(colours[i] >> 16);
        p.colours[3 * i + 1] = static_cast<uint8_t>(colours[i] >> 8);
        p.colours[3 * i + 2] = static_cast<uint8_t>(colours[i]);
    }
    return p.Build();
}

// Writes a one-picture DDS of 32-bit pixels, which keeps the alpha and lets the tests compare
// exact values. An empty string from dds_Write counts as success. The check is EXPECT because
// ASSERT cannot be used in a function that returns a value; after a failure the test goes on with
// whatever is in the file.
Bytes ddsOf(uint32_t width, uint32_t height, const Pixels& topFirst) {
    Bytes file;
    EXPECT_EQ(dds_Write({width, height, topFirst}, gfx8::FMT_A8R8G8B8, 0, &file), "");
    return file;
}

// Reads the top level back from the device, rows from the top. Any failure gives an empty vector,
// which can't equal the non-empty pictures the tests expect, so a failed read shows up as a failed
// comparison.
Pixels levelZero(GTexture* t) {
    int32_t w = 0, h = 0;
    if (GTexture::GetSize(t, &w, &h) != kGhwOk || w <= 0 || h <= 0) return {};
    // The width is widened first, so the product is computed in size_t and not in 32 bits.
    Pixels p(static_cast<size_t>(w) * h);
    if (GTexture::ReadPixels(t, p.data(), 0) != kGhwOk) return {};
    return p;
}

// A 2x2 picture: each pixel of its own.
const Pixels kColours = {0x11223344, 0x55667788, 0x99AABBCC, 0xDDEEFF00};
// And in the 256-colour PCX: indices 1 to 4.
const Bytes kIndices = {1, 2, 3, 4};
// Entry 0 is black and unused by kIndices, so an index that is off by one shows up as a wrong
// colour.
const std::vector<uint32_t> kPalette = {0, 0x102030, 0x405060, 0x708090, 0xA0B0C0};
// The palette colours of indices 1 to 4. A PCX palette has no alpha, so the loaders are expected
// to fill in 0xFF.
const Pixels kPcxColours = {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0};

using TexLoad = ImageLayerTest;

// ---------------------------------------------------------------------------
// Keys and the cache

TEST_F(TexLoad, EachLoaderNamesItsTextureByItsOwnKey) {
    // A key is the name, a marker for the kind of derived texture, and the variant plus one:
    // variant 4 of tex_LoadBumpFromAlpha ends in ":BA:5". Two of the loaders with an alpha file
    // join both names with a slash, while tex_LoadBumpFromAlpha leaves the alpha name out.
    const Bytes tga = tgaOf(2, 2, kColours), pcx = pcxOf(2, 2, kIndices, kPalette);
    // The plain loaders share one key form, so they take variants 0 to 3 here. With equal variants
    // the later rows would get the first row's texture and test nothing.
    const struct {
        const char* loader;
        GTexture* (*load)();
        const char* key;
    } cases[] = {
        {"byName", [] { return tex_LoadByName("rock.tga", 0, 0); }, "rock.tga:1"},
        {"byNameVariant1", [] { return tex_LoadByName("rock.tga", 1, 0); }, "rock.tga:2"},
        {"brightened", [] { return tex_LoadBrightened("rock.tga", 2, 0); }, "rock.tga:3"},
        {"mask", [] { return tex_LoadMask("rock.tga", 3, 0); }, "rock.tga:4"},
        {"alphaFromBlue", [] { return tex_LoadAlphaFromBlue("rock.tga", 0, 0); }, "rock.tga:CA:1"},
        {"colorAlpha", [] { return tex_LoadColorAlpha("rock.pcx", "a.pcx", 0, 0); }, "rock.pcx/a.pcx:1"},
        {"colorAlphaNoAlpha", [] { return tex_LoadColorAlpha("rock.pcx", "", 1, 0); }, "rock.pcx/:2"},
        {"alphaAsColor", [] { return tex_LoadAlphaAsColor("rock.tga", "a.pcx", 0, 0); },
         "rock.tga/a.pcx:AC:1"},
        {"bumpMap", [] { return tex_LoadBumpMap("rock.tga", 0, 0, 1.0f); }, "rock.tga:B:1"},
        {"bumpMapSuffix", [] { return tex_LoadBumpMap("rock.tga:fine", 0, 0, 1.0f); }, "rock.tga:fine:B:1"},
        {"bumpFromAlpha", [] { return tex_LoadBumpFromAlpha("rock.tga", "a.pcx", 4, 0, 1.0f); },
         "rock.tga:BA:5"},
    };
    for (Source where : kSources) {
        Place(where, {{"rock.tga", tga}, {"rock.pcx", pcx}, {"a.pcx", pcx}});
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << SourceName(where) << " " << c.loader);
            GTexture* t = c.load();
            ASSERT_NE(t, nullptr);
            EXPECT_STREQ(t->name, c.key);
            // The same string must find the texture again, so the stored name and the lookup agree
            // on the form.
            EXPECT_EQ(GTexture::FindByName(c.key), t);
        }
        // Without this the second source would be served from the live textures of the first and
        // never be read.
        GTexture::DestroyAll();
    }
}

// The cache is asked before any file. The key holds only name, kind and variant, so flags and the
// choice among the plain loaders have no effect once a texture is live.
TEST_F(TexLoad, ASecondRequestWithTheSameKeyReadsNoFile) {
    for (Source where : kSources) {
        SCOPED_TRACE(SourceName(where));
        Place(where, {{"rock.tga", tgaOf(2, 2, kColours)}});
        GTexture* first = tex_LoadByName("rock.tga", 0, 0);
        ASSERT_NE(first, nullptr);
        // The file gone, other flags: the live texture all the same.
        Place(Source::Pack, {{"other.tga", tgaOf(1, 1, {0})}});
        // In the pass with the packed file there is no loose file to delete; remove then just
        // returns false.
        std::filesystem::remove("rock.tga");
        EXPECT_EQ(tex_LoadByName("rock.tga", 0, GTF_CLAMP), first);
        // GTF_CLAMP from the second request is not merged in: the flags are still those of the
        // first load.
        EXPECT_EQ(first->flags, kTexKeepAlpha);
        // The plain loaders share the key form: the first load decides.
        EXPECT_EQ(tex_LoadBrightened("rock.tga", 0, 0), first);
        // The texture also keeps its pixels, so a caller asking for a mask or a brightened copy
        // gets the plain picture if that was loaded first under the same variant.
        EXPECT_EQ(tex_LoadMask("rock.tga", 0, 0), first);
        EXPECT_EQ(levelZero(first), kColours);
        // Another variant is another texture, and needs the file.
        EXPECT_EQ(tex_LoadByName("rock.tga", 1, 0), nullptr);
        // The next source uses the same key and needs an empty cache.
        GTexture::DestroyAll();
    }
}

// File lookup ignores case but the cache does not, so two spellings of one file give two live
// textures. Callers that want to share a texture must spell its name alike.
TEST_F(TexLoad, KeysAreComparedWithTheirCase) {
    Place(Source::Loose, {{"rock.tga", tgaOf(2, 2, kColours)}});
    GTexture* lower = tex_LoadByName("rock.tga", 0, 0);
    GTexture* upper = tex_LoadByName("ROCK.TGA", 0, 0);  // the same loose file
    ASSERT_NE(lower, nullptr);
    ASSERT_NE(upper, nullptr);
    EXPECT_NE(lower, upper);
    EXPECT_STREQ(upper->name, "ROCK.TGA:1");
}

// The folder is 70 characters long (9 + 60 + 1), and the two keys differ only in the character
// after it. A key cut anywhere within the folder would make them equal, and the second request
// would return the first texture.
TEST_F(TexLoad, AKeyPastTheNameFieldIsKeptWhole) {
    const std::string folder = "textures\\" + std::string(60, 'x') + "\\";
    Place(Source::Loose, {{folder + "a.tga", tgaOf(2, 2, kColours)}, {folder + "b.tga", tgaOf(1, 1, {7})}});
    GTexture* a = tex_LoadByName((folder + "a.tga").c_str(), 0, 0);
    GTexture* b = tex_LoadByName((folder + "b.tga").c_str(), 0, 0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(GTexture::FindByName((folder + "a.tga:1").c_str()), a);
    EXPECT_EQ(GTexture::FindByName((folder + "b.tga:1").c_str()), b);
    // The second picture is 1x1 with a value of its own, which proves that b.tga was read.
    EXPECT_EQ(levelZero(b), Pixels{7});
}

// Failure must leave no trace: no texture under the key, no memory held, and no memory of the
// failure that would block a later request.
TEST_F(TexLoad, AFailedLoadCachesNothing) {
    Place(Source::Loose, {{"rock.bmp", Bytes(64, 1)}, {"wall.mdt", tgaOf(2, 2, kColours)}});
    // The rows cover three ways to fail: the named file is absent, its name is of no kind the
    // loader knows, or the alpha file can't supply the picture. The file wall.mdt is a good TGA,
    // yet tex_LoadBrightened refuses it by name, although tex_LoadByName and tex_LoadMask accept
    // that extension.
    const struct {
        const char* what;
        GTexture* (*load)();
        const char* key;
    } cases[] = {
        {"missing", [] { return tex_LoadByName("gone.tga", 0, 0); }, "gone.tga:1"},
        {"otherExtension", [] { return tex_LoadByName("rock.bmp", 0, 0); }, "rock.bmp:1"},
        {"brightenedMdt", [] { return tex_LoadBrightened("wall.mdt", 0, 0); }, "wall.mdt:1"},
        {"alphaFromBlueMissing", [] { return tex_LoadAlphaFromBlue("gone.pcx", 0, 0); }, "gone.pcx:CA:1"},
        {"colorAlphaMissing", [] { return tex_LoadColorAlpha("gone.pcx", "a.pcx", 0, 0); },
         "gone.pcx/a.pcx:1"},
        {"alphaAsColorMissing", [] { return tex_LoadAlphaAsColor("gone.tga", "", 0, 0); }, "gone.tga/:AC:1"},
        // The name exists but is no TGA, and there is no PCX alpha file.
        {"alphaAsColorNothing", [] { return tex_LoadAlphaAsColor("rock.bmp", "", 0, 0); }, "rock.bmp/:AC:1"},
        {"alphaAsColorAlphaMissing", [] { return tex_LoadAlphaAsColor("rock.bmp", "gone.pcx", 0, 0); },
         "rock.bmp/gone.pcx:AC:1"},
        {"bumpOther", [] { return tex_LoadBumpMap("rock.bmp", 0, 0, 1.0f); }, "rock.bmp:B:1"},
        {"bumpFromAlphaNoPcx", [] { return tex_LoadBumpFromAlpha("rock.bmp", "a.tga", 0, 0, 1.0f); },
         "rock.bmp:BA:1"},
        {"bumpFromAlphaMissing", [] { return tex_LoadBumpFromAlpha("gone.tga", "", 0, 0, 1.0f); },
         "gone.tga:BA:1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken anew for each row, so a leak is blamed on the loader that caused it.
        const auto before = HeapUse();
        EXPECT_EQ(c.load(), nullptr);
        EXPECT_EQ(GTexture::FindByName(c.key), nullptr);
        EXPECT_EQ(HeapUse(), before);
    }
    // Once the file is there, the same request loads it.
    Place(Source::Loose, {{"gone.tga", tgaOf(2, 2, kColours)}});
    // This is the key of the first row above, "gone.tga:1", which returned null while the file was
    // absent.
    GTexture* t = tex_LoadByName("gone.tga", 0, 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(levelZero(t), kColours);
}

// ---------------------------------------------------------------------------
// The ".dds" beside the name

const Pixels kDdsColours = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0x80808080};

// The ".dds" is preferred by default. Only a TGA that is itself a loose file, with the loose files
// searched first, keeps its place: one condition alone is not enough, as the second and third rows
// show.
TEST_F(TexLoad, ALooseTgaBeatsAPackedDdsOnlyWhenTheDiskComesFirst) {
    const struct {
        const char* what;
        bool looseTga;  // else packed beside the ".dds"
        bool diskFirst;
        bool tgaWins;
    } cases[] = {
        {"packedTga", false, false, false},
        {"packedTgaDiskFirst", false, true, false},
        {"looseTga", true, false, false},
        {"looseTgaDiskFirst", true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the loose TGA of an earlier row, which would otherwise still be on disk for a row
        // that wants it packed.
        std::filesystem::remove("rock.tga");
        // The ".dds" is in the pack in all four rows; only the place of the TGA and the search
        // order vary.
        std::vector<ImageFile> packed = {{"rock.dds", ddsOf(2, 2, kDdsColours)}};
        if (c.looseTga)
            Place(Source::Loose, {{"rock.tga", tgaOf(2, 2, kColours)}});
        else
            packed.push_back({"rock.tga", tgaOf(2, 2, kColours)});
        Place(Source::Pack, packed);
        file_SetLooseFirst(c.diskFirst ? 1 : 0);
        GTexture* t = tex_LoadByName("rock.tga", 0, GTF_CLAMP);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(levelZero(t), c.tgaWins ? kColours : kDdsColours);
        // The flags name the source too: a TGA adds kTexKeepAlpha, a ".dds" adds kTexFromDds
        // instead.
        EXPECT_EQ(t->flags, c.tgaWins ? GTF_CLAMP | kTexKeepAlpha : GTF_CLAMP | kTexFromDds);
        // All rows ask for the key "rock.tga:1", so a live texture would answer the next row.
        GTexture::DestroyAll();
    }
}

// Only the part from the last dot is replaced, so "rock.a.pcx" leads to "rock.a.dds" and not to
// "rock.dds". A name without a dot gets the extension appended.
TEST_F(TexLoad, TheDdsIsTheNameWithItsExtensionReplacedOrAdded) {
    const struct {
        const char* name;
        const char* dds;
    } cases[] = {
        {"tex\\rock.tga", "tex\\rock.dds"},
        {"tex\\rock", "tex\\rock.dds"},
        {"tex\\rock.a.pcx", "tex\\rock.a.dds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the ".dds" is placed, so the load must succeed even though the requested name
        // itself does not exist.
        Place(Source::Pack, {{c.dds, ddsOf(2, 2, kDdsColours)}});
        GTexture* t = tex_LoadByName(c.name, 0, 0);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(levelZero(t), kDdsColours);
        EXPECT_EQ(t->flags, kTexFromDds);
    }
}

// Finding the ".dds" settles the source. When its content can't be decoded the load fails, even
// with a good TGA of the same name beside it, so a broken ".dds" hides the picture it was made
// from.
TEST_F(TexLoad, ADdsTheDeviceCannotDecodeGivesNullWithoutTryingTheTga) {
    for (Source where : kSources) {
        SCOPED_TRACE(SourceName(where));
        // 200 equal bytes are no DDS, since the file must start with its own four-byte signature.
        Place(where, {{"rock.dds", Bytes(200, 0x5A)}, {"rock.tga", tgaOf(2, 2, kColours)}});
        const auto before = HeapUse();
        EXPECT_EQ(tex_LoadByName("rock.tga", 0, 0), nullptr);
        EXPECT_EQ(tex_LoadColorAlpha("rock.tga", "", 0, 0), nullptr);
        EXPECT_EQ(GTexture::FindByName("rock.tga:1"), nullptr);
        // Neither of the two failed loads may keep the file's bytes.
        EXPECT_EQ(HeapUse(), before);
        // The loose copies must go, or they would still be on disk for the pass that reads from
        // the pack.
        std::filesystem::remove("rock.dds");
        std::filesystem::remove("rock.tga");
    }
}

TEST_F(TexLoad, WhichLoadersTakeTheDds) {
    // Every name has a ".dds" beside it in the pack.
    Place(Source::Pack, {{"rock.tga", tgaOf(2, 2, kColours)},
                         {"rock.dds", ddsOf(2, 2, kDdsColours)},
                         {"wall.MDT", tgaOf(2, 2, kColours)},
                         {"wall.dds", ddsOf(2, 2, kDdsColours)}});
    // The extension MDT is treated differently by two loaders: tex_LoadByName reads the MDT
    // itself, while tex_LoadColorAlpha still goes for the ".dds". The rows use distinct keys,
    // partly through the variants 1 and 2, so no row is answered by an earlier one.
    const struct {
        const char* what;
        GTexture* (*load)();
        bool dds;
    } cases[] = {
        {"byName", [] { return tex_LoadByName("rock.tga", 0, 0); }, true},
        {"byNameMdt", [] { return tex_LoadByName("wall.MDT", 0, 0); }, false},
        {"colorAlpha", [] { return tex_LoadColorAlpha("rock.tga", "x.pcx", 0, 0); }, true},
        {"colorAlphaMdt", [] { return tex_LoadColorAlpha("wall.MDT", "x.pcx", 0, 0); }, true},
        {"alphaAsColor", [] { return tex_LoadAlphaAsColor("rock.tga", "", 0, 0); }, true},
        {"brightened", [] { return tex_LoadBrightened("rock.tga", 1, 0); }, false},
        {"mask", [] { return tex_LoadMask("rock.tga", 2, 0); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GTexture* t = c.load();
        ASSERT_NE(t, nullptr);
        // Comparing with the whole constant also holds if it has more than one bit, where a test
        // for non-zero would accept a partial match.
        EXPECT_EQ((t->flags & kTexFromDds) == kTexFromDds, c.dds);
        // The other loaders may change the pixels in their own way, which their own tests check;
        // here the flag is enough.
        if (c.dds) {
            EXPECT_EQ(levelZero(t), kDdsColours);
        }
    }
}

// ---------------------------------------------------------------------------
// The plain loaders

TEST_F(TexLoad, ByNameReadsEachKindWithItsFlags) {
    // The caller's GTF_POINT must come through in every row, with kTexKeepAlpha added only where
    // the name contains ".tga" in either case. The MDT row holds the same bytes as the TGA rows,
    // so the name alone decides the flag.
    const struct {
        const char* name;
        Bytes file;
        Pixels pixels;
        uint32_t flags;
    } cases[] = {
        {"tex\\rock.tga", tgaOf(2, 2, kColours), kColours, GTF_POINT | kTexKeepAlpha},
        {"tex\\ROCK.TGA", tgaOf(2, 2, kColours), kColours, GTF_POINT | kTexKeepAlpha},
        // A ".MDT" is a TGA without the added flag.
        {"tex\\wall.MDT", tgaOf(2, 2, kColours), kColours, GTF_POINT},
        {"tex\\rock.pcx", pcxOf(2, 2, kIndices, kPalette), kPcxColours, GTF_POINT},
        // The tests are substrings, not extensions.
        {"tex\\rock.tga.old", tgaOf(2, 2, kColours), kColours, GTF_POINT | kTexKeepAlpha},
    };
    for (Source where : kSources) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << SourceName(where) << " " << c.name);
            Place(where, {{c.name, c.file}});
            GTexture* t = tex_LoadByName(c.name, 0, GTF_POINT);
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(levelZero(t), c.pixels);
            EXPECT_EQ(t->flags, c.flags);
            // The same names come again from the other source, so the cache must be empty by then.
            GTexture::DestroyAll();
        }
    }
}

TEST_F(TexLoad, BrightenedDoublesTheColoursUpTo255) {
    const Pixels tga = {0x0714C864u, 0xFF808080u, 0x00000000u, 0x80FF7F01u};  // (100, 200, 20, 7) first
    // Red, green and blue are doubled and capped, alpha is left alone. For the first pixel blue
    // 100 gives 200 (C8), green 200 gives 400 and so 255, red 20 gives 40 (28), and alpha stays 7.
    // In the second, 128 gives 256, the smallest value that needs the cap.
    const Pixels brightened = {0x0728FFC8u, 0xFFFFFFFFu, 0x00000000u, 0x80FFFE02u};
    for (Source where : kSources) {
        SCOPED_TRACE(SourceName(where));
        Place(where, {{"rock.tga", tgaOf(2, 2, tga)}, {"rock.pcx", pcxOf(2, 2, kIndices, kPalette)}});
        GTexture* t = tex_LoadBrightened("rock.tga", 0, 0);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(levelZero(t), brightened);
        EXPECT_EQ(t->flags, kTexKeepAlpha);
        GTexture* p = tex_LoadBrightened("rock.pcx", 0, 0);
        ASSERT_NE(p, nullptr);
        // The third colour, 0x708090, becomes E0 FF FF: 112 doubles to 224, while 128 and 144
        // reach the cap. The opaque alpha is not touched.
        EXPECT_EQ(levelZero(p), (Pixels{0xFF204060, 0xFF80A0C0, 0xFFE0FFFF, 0xFFFFFFFF}));
        // Only the TGA gets kTexKeepAlpha; a PCX has no alpha of its own to keep.
        EXPECT_EQ(p->flags, 0u);
        GTexture::DestroyAll();
    }
}

TEST_F(TexLoad, MaskMakesAPcxNamedInCapitalsWhiteWithAlphaFromBlue) {
    // The extension is compared in capitals exactly. In the first row the palette colour 0x102030
    // turns into white with alpha 0x30, its blue. The same bytes under a lower-case name come out
    // as the plain picture.
    const struct {
        const char* name;
        Bytes file;
        Pixels pixels;
    } cases[] = {
        {"mask.PCX", pcxOf(2, 2, kIndices, kPalette), {0x30FFFFFF, 0x60FFFFFF, 0x90FFFFFF, 0xC0FFFFFF}},
        // Only the name as written says mask.
        {"mask.pcx", pcxOf(2, 2, kIndices, kPalette), kPcxColours},
        {"mask.tga", tgaOf(2, 2, kColours), kColours},
        {"mask.mdt", tgaOf(2, 2, kColours), kColours},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Place(Source::Pack, {{c.name, c.file}});
        GTexture* t = tex_LoadMask(c.name, 0, GTF_CLAMP);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(levelZero(t), c.pixels);
        // The flags are the caller's alone, also for the TGA, to which tex_LoadByName and
        // tex_LoadBrightened would add kTexKeepAlpha.
        EXPECT_EQ(t->flags, GTF_CLAMP);
    }
}

TEST_F(TexLoad, AlphaFromBlueIsWhiteWithTheBlueAsAlpha) {
    // Alpha, red and green hold values that must be ignored. The second pixel is bright yellow but
    // has no blue, so it ends up with alpha 0.
    const Pixels tga = {0xFF000000u, 0x00FFFF00u, 0x123456C8u, 0x80FF7FFFu};  // blue 0, 0, 200, 255
    // Inversion takes alpha from 255: blue 200 gives 55, which is 0x37, and blue 0 gives a fully
    // opaque pixel.
    const struct {
        const char* what;
        uint32_t flags;
        Pixels pixels;
    } cases[] = {
        {"plain", 0, {0x00FFFFFF, 0x00FFFFFF, 0xC8FFFFFF, 0xFFFFFFFF}},
        {"inverted", kTexInvertAlpha, {0xFFFFFFFF, 0xFFFFFFFF, 0x37FFFFFF, 0x00FFFFFF}},
    };
    Place(Source::Pack, {{"glow.tga", tgaOf(2, 2, tga)}, {"glow.pcx", pcxOf(2, 2, kIndices, kPalette)}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GTexture* t = tex_LoadAlphaFromBlue("glow.tga", 0, c.flags);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(levelZero(t), c.pixels);
        EXPECT_EQ(t->flags, c.flags | kTexKeepAlpha);
        // The key "glow.tga:CA:1" does not contain the flags, so without this the inverted row
        // would get the plain texture back.
        GTexture::DestroyAll();
    }
    GTexture* p = tex_LoadAlphaFromBlue("glow.pcx", 0, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(levelZero(p), (Pixels{0x30FFFFFF, 0x60FFFFFF, 0x90FFFFFF, 0xC0FFFFFF}));
    // This loader adds kTexKeepAlpha for a PCX as well, because the alpha is now the whole content
    // of the picture.
    EXPECT_EQ(p->flags, kTexKeepAlpha);
}

// ---------------------------------------------------------------------------
// Alpha from a second file

// Alpha indices 0..3 over a palette of white, black, grey 0x40 and
// (0x10, 0x20, 0x30): greys 254, 0, 63, 31.
const Bytes kAlphaIndices = {0, 1, 2, 3};
// A grey is (red + green + blue) * 85 >> 8. White gives 765 * 85 = 65025, and so 254 rather than
// 255; 0x102030 gives 96 * 85 = 8160, and so 31.
const std::vector<uint32_t> kAlphaPalette = {0xFFFFFF, 0x000000, 0x404040, 0x102030};

TEST_F(TexLoad, ColorAlphaTakesThePcxAlphaFilesGreys) {
    // The greys 254, 0, 63 and 31 go into the top byte as FE, 00, 3F and 1F; the colours below
    // them are unchanged.
    const Pixels merged = {0xFE102030, 0x00405060, 0x3F708090, 0x1FA0B0C0};
    const Pixels opaque = kPcxColours;
    // An alpha file that is unnamed, of another kind, absent or unreadable is no error: the colour
    // picture loads with full alpha. An MDT gets kTexKeepAlpha here, which tex_LoadByName does not
    // give it.
    const struct {
        const char* what;
        const char* colour;
        const char* alpha;
        Pixels pixels;
        uint32_t flags;
    } cases[] = {
        {"pcxAlpha", "rock.pcx", "alpha.pcx", merged, GTF_CLAMP},
        {"alphaNameInAnyCase", "rock.pcx", "ALPHA.Pcx", merged, GTF_CLAMP},
        {"emptyAlphaName", "rock.pcx", "", opaque, GTF_CLAMP},
        {"nullAlphaName", "rock.pcx", nullptr, opaque, GTF_CLAMP},
        {"alphaNotPcx", "rock.pcx", "alpha.tga", opaque, GTF_CLAMP},
        {"alphaMissing", "rock.pcx", "gone.pcx", opaque, GTF_CLAMP},
        {"alphaNotAPcxFile", "rock.pcx", "bad.pcx", opaque, GTF_CLAMP},
        // A TGA keeps its own alpha.
        {"tga", "rock.tga", "alpha.pcx", kColours, GTF_CLAMP | kTexKeepAlpha},
        {"mdt", "rock.mdt", "alpha.pcx", kColours, GTF_CLAMP | kTexKeepAlpha},
    };
    for (Source where : kSources) {
        Place(where, {{"rock.pcx", pcxOf(2, 2, kIndices, kPalette)},
                      {"rock.tga", tgaOf(2, 2, kColours)},
                      {"rock.mdt", tgaOf(2, 2, kColours)},
                      {"alpha.pcx", pcxOf(2, 2, kAlphaIndices, kAlphaPalette)},
                      {"alpha.tga", tgaOf(2, 2, kColours)},
                      {"bad.pcx", Bytes(100, 3)}});
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << SourceName(where) << " " << c.what);
            GTexture* t = tex_LoadColorAlpha(c.colour, c.alpha, 0, GTF_CLAMP);
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(levelZero(t), c.pixels);
            EXPECT_EQ(t->flags, c.flags);
            // Clears the texture after each row, so that the second source is read and rows whose
            // names might lead to one key stay apart.
            GTexture::DestroyAll();
        }
    }
}

TEST_F(TexLoad, AnAlphaImageSmallerThanTheColourLeavesTheRestOpaque) {
    // The alpha file's palette follows its indices in memory: a read past
    // them would show as greys of palette bytes.
    Place(Source::Pack, {{"rock.pcx", pcxOf(2, 2, kIndices, kPalette)},
                         {"small.pcx", pcxOf(1, 1, {0}, kAlphaPalette)},
                         {"wide.pcx", pcxOf(4, 1, {1, 2, 3, 0}, kAlphaPalette)}});
    GTexture* t = tex_LoadColorAlpha("rock.pcx", "small.pcx", 0, 0);
    ASSERT_NE(t, nullptr);
    // Only pixel 0 has a partner in the 1x1 alpha image and takes its white as FE; the other three
    // get FF.
    EXPECT_EQ(levelZero(t), (Pixels{0xFE102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0}));
    // Of the same pixel count, alpha goes by pixel number, not by place.
    GTexture* w = tex_LoadColorAlpha("rock.pcx", "wide.pcx", 0, 0);
    ASSERT_NE(w, nullptr);
    // Pixel 2 starts the second row of the 2x2 colour picture, yet it takes entry 2 of the 4x1
    // alpha image: index 3, grey 31, 0x1F.
    EXPECT_EQ(levelZero(w), (Pixels{0x00102030, 0x3F405060, 0x1F708090, 0xFEA0B0C0}));
}

TEST_F(TexLoad, ColorAlphaMergesFlatMixedAndLeftoverPixelsAlike) {
    // Alpha by pixel number over a run of equal indices, mixed indices and
    // a short tail, with colour pixels past the alpha image left opaque:
    // in rows shorter than the sixteen pixels merged at once, and in rows
    // that hold a flat sixteen, a mixed sixteen and a tail, each row's
    // alpha starting part-way along a row of the narrower alpha image.
    const struct { uint16_t width, height, alphaWidth; } sizes[] = {{9, 5, 8}, {40, 3, 37}};
    // The first size has 45 colour pixels against 40 alpha pixels, the second 120 against 111, so
    // the last 5 and the last 9 stay opaque. In the second size, row 1 begins at pixel 40, which
    // is column 3 of row 1 in the 37-wide alpha image.
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << ", alpha " << size.alphaWidth);
        // The braces widen the width to size_t before the multiplication.
        Bytes colourIndices(size_t{size.width} * size.height),
            alphaIndices(size_t{size.alphaWidth} * size.height);
        std::vector<uint32_t> colours(256), greys(256);
        for (uint32_t i = 0; i < 256; ++i) {
            colours[i] = 0x010203u * i ^ 0x5A3C96u;
            // The three channels run through the palette at different steps, so a merge that read
            // only one channel would give other greys.
            greys[i] = (i * 37 % 256) * 0x010000u + (i * 11 % 256) * 0x0100u + (255 - i);
        }
        // Since 7 is odd, the indices don't repeat within 256 pixels: each of the 45 or 120 pixels
        // has its own index, and a shifted pixel can't go unnoticed.
        for (size_t i = 0; i < colourIndices.size(); ++i) colourIndices[i] = static_cast<uint8_t>(i * 7 + 3);
        for (size_t i = 0; i < alphaIndices.size(); ++i)
            alphaIndices[i] = static_cast<uint8_t>(i < 16 ? 200 : i * 29 + 1);
        Place(Source::Pack, {{"c.pcx", pcxOf(size.width, size.height, colourIndices, colours)},
                             {"a.pcx", pcxOf(size.alphaWidth, size.height, alphaIndices, greys)}});
        Pixels want(colourIndices.size());
        for (size_t i = 0; i < want.size(); ++i) {
            // Pixels past the end of the alpha image keep this value.
            uint32_t alpha = 255;
            if (i < alphaIndices.size()) {
                const uint32_t g = greys[alphaIndices[i]];
                // Multiplying by 85 and shifting by 8 comes close to a division by 3. For the flat
                // run of index 200 the channels are 232, 152 and 55, so 439 * 85 = 37315, which
                // gives 145.
                alpha = ((g >> 16 & 0xFF) + (g >> 8 & 0xFF) + (g & 0xFF)) * 85 >> 8;
            }
            want[i] = alpha << 24 | colours[colourIndices[i]];
        }
        GTexture* t = tex_LoadColorAlpha("c.pcx", "a.pcx", 0, GTF_CLAMP);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(levelZero(t), want);
        // Both sizes use the same two file names and so the same key.
        GTexture::DestroyAll();
    }
}

// A TGA shows its own alpha channel and leaves the named alpha file unused: pixel 0x11223344
// becomes 0xFF111111. Any other colour name only has to exist, and the picture comes from the
// alpha file.
TEST_F(TexLoad, AlphaAsColorShowsAnAlphaChannelAsOpaqueGrey) {
    for (Source where : kSources) {
        SCOPED_TRACE(SourceName(where));
        Place(where, {{"rock.tga", tgaOf(2, 2, kColours)},
                      {"rock.pcx", pcxOf(2, 2, kIndices, kPalette)},
                      {"alpha.pcx", pcxOf(4, 1, {0, 1, 2, 3}, kAlphaPalette)}});
        GTexture* t = tex_LoadAlphaAsColor("rock.tga", "alpha.pcx", 0, GTF_CLAMP);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(levelZero(t), (Pixels{0xFF111111, 0xFF555555, 0xFF999999, 0xFFDDDDDD}));
        // The result is opaque, and the TGA's usual kTexKeepAlpha is absent.
        EXPECT_EQ(t->flags, GTF_CLAMP);
        // Any other name: the alpha file's greys at the alpha file's size.
        GTexture* p = tex_LoadAlphaAsColor("rock.pcx", "alpha.pcx", 0, GTF_CLAMP);
        ASSERT_NE(p, nullptr);
        // The 4x1 size shows that the 2x2 colour file supplies neither pixels nor dimensions.
        EXPECT_EQ(p->width, 4);
        EXPECT_EQ(p->height, 1);
        EXPECT_EQ(levelZero(p), (Pixels{0xFFFEFEFE, 0xFF000000, 0xFF3F3F3F, 0xFF1F1F1F}));
        EXPECT_EQ(p->flags, GTF_CLAMP);
        // ... which must exist all the same.
        EXPECT_EQ(tex_LoadAlphaAsColor("gone.pcx", "alpha.pcx", 0, 0), nullptr);
        GTexture::DestroyAll();
    }
}

// ---------------------------------------------------------------------------
// Normal maps

// A flat height image: the normal (0, 0, 1) everywhere.
TEST_F(TexLoad, AFlatHeightImageGivesStraightUpNormals) {
    // Blue is the height and is 0x80 throughout. Red, green and alpha vary, so a loader that read
    // another channel would not get a flat surface.
    const Pixels flatBlue = {0x40123480, 0x80563480, 0xC0783480, 0xFF9A3480};
    // Here the alpha is the height and is constant, while blue counts from 1 to 4.
    const Pixels flatAlpha = {0x80123401, 0x80563402, 0x80783403, 0x809A3404};
    // A component c is stored as (c + 1) * 127.5 cut to a whole number: 0 gives 127 (7F) and 1
    // gives 255 (FF). The source's alpha is carried over.
    const Pixels up = {0x407F7FFF, 0x807F7FFF, 0xC07F7FFF, 0xFF7F7FFF};
    // With the heights taken from alpha, the source's blue moves into the alpha of the result.
    const Pixels upFromAlpha = {0x017F7FFF, 0x027F7FFF, 0x037F7FFF, 0x047F7FFF};
    const struct {
        const char* what;
        GTexture* (*load)();
        Pixels pixels;
        uint32_t flags;
    } cases[] = {
        {"bumpTga", [] { return tex_LoadBumpMap("flat.tga", 0, GTF_CLAMP, 4.0f); }, up,
         GTF_CLAMP | kTexKeepAlpha | kTexNormalMap},
        {"bumpPcx", [] { return tex_LoadBumpMap("flat.pcx", 0, GTF_CLAMP, 4.0f); }, Pixels(4, 0xFF7F7FFF),
         GTF_CLAMP | kTexNormalMap},
        {"fromAlphaTga", [] { return tex_LoadBumpFromAlpha("flata.tga", "", 0, GTF_CLAMP, 4.0f); },
         upFromAlpha, GTF_CLAMP | kTexKeepAlpha | kTexNormalMap},
        {"fromAlphaPcx", [] { return tex_LoadBumpFromAlpha("flat.pcx", "flat.pcx", 0, GTF_CLAMP, 4.0f); },
         Pixels(4, 0xFF7F7FFF), GTF_CLAMP | kTexNormalMap},
    };
    for (Source where : kSources) {
        Place(where, {{"flat.tga", tgaOf(2, 2, flatBlue)},
                      {"flata.tga", tgaOf(2, 2, flatAlpha)},
                      {"flat.pcx", pcxOf(2, 2, {5, 5, 5, 5}, {0, 0, 0, 0, 0, 0x102030})}});
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << SourceName(where) << " " << c.what);
            GTexture* t = c.load();
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(levelZero(t), c.pixels);
            EXPECT_EQ(t->flags, c.flags);
        }
        // The four keys differ, so one clearing for each source is enough.
        GTexture::DestroyAll();
    }
}

// Heights 0, 30, 90 along a side of 3 with scale 1/30: the neighbours wrap
// around the side (masking with side - 1 would take others at both ends).
TEST_F(TexLoad, NormalMapNeighboursWrapAroundSidesOfAnyLength) {
    const Pixels row = {0xFF000000, 0xFF00001E, 0xFF00005A};
    // Across, pixel 0 has neighbours 30 and 90: the difference is -60, times -1/30 gives x = 2.
    // With z = 2 the length is 2.83, and 0.707 is stored as 217 (D9) in both. Down, y takes the
    // opposite sign, so the same heights give -0.707, which is 37 (25).
    const struct {
        const char* what;
        uint16_t width, height;
        Pixels pixels;
    } cases[] = {
        {"across", 3, 1, {0xFFD97FD9, 0xFF157FC6, 0xFFB87FF1}},
        {"down", 1, 3, {0xFF7F25D9, 0xFF7FE9C6, 0xFF7F46F1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Place(Source::Pack, {{"h.tga", tgaOf(c.width, c.height, row)}});
        GTexture* t = tex_LoadBumpMap("h.tga", 0, 0, 1.0f / 30.0f);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(levelZero(t), c.pixels);
        // Both rows load "h.tga" under one key, with different pictures.
        GTexture::DestroyAll();
    }
}

// Four pixels at a time give exactly what one at a time gives: every
// height difference, scales of both signs, none, huge and not numbers,
// rows of every length around the steps of four.
TEST_F(TexLoad, NormalMapsAreThePerPixelNormalsForAnyHeightsAndScale) {
    // Maps -1..1 to 0..255. The range is tested before the cast, since converting a value that is
    // not a number or out of range to an integer is undefined. A value that is not a number fails
    // the first test and gives 0.
    const auto byte = [](float c) {
        const float v = (c + 1.0f) * 127.5f;
        return static_cast<uint32_t>(v >= 0.0f ? (v < 255.0f ? static_cast<int32_t>(v) : 255) : 0);
    };
    // A fixed seed gives the same pixels on each run, so a failure can be repeated.
    std::mt19937 rng(43);
    // An infinite scale times a difference of 0 is not a number, which also spoils the length and
    // makes all three colour bytes 0. The code under test must agree with the loop below on such
    // pixels as well.
    const float scales[] = {2.0f,
                            -3.7f,
                            0.0f,
                            1.0f / 30.0f,
                            1e30f,
                            std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()};
    for (float scale : scales)
        for (uint32_t w : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 9u, 17u, 64u}) {
            const uint32_t h = 1 + rng() % 4;
            SCOPED_TRACE(testing::Message() << w << "x" << h << " scale " << scale);
            ImageDesc image;
            img_InitImage(&image);
            img_CreateBlank(&image, static_cast<int32_t>(w), static_cast<int32_t>(h));
            ASSERT_NE(image.pixels, nullptr);
            uint32_t* p = static_cast<uint32_t*>(image.pixels);
            for (uint32_t i = 0; i < w * h; ++i) p[i] = static_cast<uint32_t>(rng());
            // Differences of -255 and 255 along the first row.
            if (w > 2) p[0] = 0x12345600, p[2] = 0xABCDEFFF;
            // The heights must be copied first, as tex_BuildNormalMap overwrites the image in
            // place.
            const Pixels heights(p, p + w * h);
            ASSERT_TRUE(tex_BuildNormalMap(&image, scale));
            const uint32_t* out = static_cast<const uint32_t*>(image.pixels);
            for (uint32_t y = 0; y < h; ++y)
                for (uint32_t x = 0; x < w; ++x) {
                    // The height is the low byte, blue, and both coordinates wrap. Callers add w -
                    // 1 or h - 1 instead of subtracting 1, so the unsigned value never drops below
                    // zero: for w = 3, x = 0 the left neighbour is 2. With a side of 1 both
                    // neighbours are the pixel itself and the difference is 0.
                    const auto at = [&](uint32_t px, uint32_t py) {
                        return heights[(py % h) * w + px % w] & 0xFF;
                    };
                    // Both heights are made signed before the subtraction, or a negative
                    // difference would wrap to a huge number.
                    const float dx = static_cast<float>(static_cast<int32_t>(at(x + 1, y)) -
                                                        static_cast<int32_t>(at(x + w - 1, y)));
                    const float dy = static_cast<float>(static_cast<int32_t>(at(x, y + 1)) -
                                                        static_cast<int32_t>(at(x, y + h - 1)));
                    // x and y take opposite signs from their differences. The fixed z of 2 keeps
                    // the length above zero, so flat ground or a scale of 0 gives (0, 0, 1) and no
                    // division by zero.
                    const float nx = -scale * dx, ny = scale * dy, nz = 2.0f;
                    const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
                    // The top byte is the source's alpha, unchanged; x, y and z go to red, green
                    // and blue.
                    const uint32_t want = (heights[y * w + x] & 0xFF000000u) | byte(nx / length) << 16 |
                                          byte(ny / length) << 8 | byte(nz / length);
                    ASSERT_EQ(out[y * w + x], want) << "at " << x << "," << y;
                }
            img_FreeImage(&image);
        }
}

TEST_F(TexLoad, BumpMapReadsTheNameUpToItsColon) {
    Place(Source::Pack, {{"h.tga", tgaOf(3, 1, {0xFF000000, 0xFF00001E, 0xFF00005A})}});
    GTexture* t = tex_LoadBumpMap("h.tga:steep", 0, 0, 1.0f / 30.0f);
    ASSERT_NE(t, nullptr);
    // The same pixels as the "across" row above, so the part after the colon did not change what
    // was read.
    EXPECT_EQ(levelZero(t), (Pixels{0xFFD97FD9, 0xFF157FC6, 0xFFB87FF1}));
    // The name before the colon is a missing PCX. The ".tga" after it must neither be opened nor
    // decide the kind of file.
    EXPECT_EQ(tex_LoadBumpMap("h.pcx:h.tga", 0, 0, 1.0f), nullptr);
}

TEST_F(TexLoad, BumpFromAlphaUsesAMdtBesideTheTgaAsItIs) {
    // None of these need be a valid normal: the pixels must come back bit for bit, with the scale
    // unused.
    const Pixels stored = {0x12345678, 0x9ABCDEF0, 0x0F1E2D3C, 0x4B5A6978};
    for (Source where : kSources) {
        SCOPED_TRACE(SourceName(where));
        Place(where, {{"wall.tga", tgaOf(2, 2, kColours)}, {"wall.mdt", tgaOf(2, 2, stored)}});
        GTexture* t = tex_LoadBumpFromAlpha("wall.tga", "", 0, GTF_POINT, 1.0f);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(levelZero(t), stored);
        // Only the flag for a ready-made normal map is added, without kTexKeepAlpha or the
        // kTexNormalMap that computed maps carry.
        EXPECT_EQ(t->flags, GTF_POINT | kTexPrecomputedNormalMap);
        GTexture::DestroyAll();
        // Removes the loose copy, so that the next pass can't find it on disk.
        std::filesystem::remove("wall.mdt");
    }
}

// The heights come from the ".dds" beside the TGA, unless the TGA is a
// loose file and the disk comes first.
TEST_F(TexLoad, BumpFromAlphaPrefersTheDdsAsItsSource) {
    // Heights 0, 30, 90, 30 in the alpha channel, blue 0x22; the TGA flat.
    const Pixels slope = {0x00000022, 0x1E000022, 0x5A000022, 0x1E000022};
    // From the ".dds", pixel 1 lies between heights 0 and 90: x = -3, z = 2, length 3.61, stored
    // as 15 and C6. Pixels 0 and 2 have equal neighbours and point straight up. The alpha tells
    // the source as well: 0x22 is the blue of the ".dds", 0x11 that of the TGA.
    const struct {
        const char* what;
        bool diskFirst;
        Pixels pixels;
    } cases[] = {
        {"dds", false, {0x227F7FFF, 0x22157FC6, 0x227F7FFF, 0x22E97FC6}},
        {"looseTgaDiskFirst", true, Pixels(4, 0x117F7FFF)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Place(Source::Loose, {{"wall.tga", tgaOf(4, 1, Pixels(4, 0x80000011))}});
        Place(Source::Pack, {{"wall.dds", ddsOf(4, 1, slope)}});
        file_SetLooseFirst(c.diskFirst ? 1 : 0);
        GTexture* t = tex_LoadBumpFromAlpha("wall.tga", "", 0, 0, 1.0f / 30.0f);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(levelZero(t), c.pixels);
        // Unlike in tex_LoadByName, the flags are the same for both sources, so kTexFromDds can't
        // be used to tell them apart here.
        EXPECT_EQ(t->flags, kTexKeepAlpha | kTexNormalMap);
        // The scale and the search order are not part of the key, so the second row needs the
        // cache cleared.
        GTexture::DestroyAll();
    }
}

}  // namespace
