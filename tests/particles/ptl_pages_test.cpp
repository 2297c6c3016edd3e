// Texture pages built from texture records on the graphics layer's null
// executor: where each texture goes, which pages the blend modes open, the
// pixels each page gets, and the textures left out.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gfx/glib2/gmaterial.h"
#include "gfx/glib2/gtexture.h"
#include "ghw_fixture.h"
#include "particles/particles.h"
#include "particles/ptl_load.h"
#include "particles/ptl_manager.h"
#include "particles/ptl_tga.h"
#include "ptl_list_util.h"
#include "runtime/file.h"
#include "testkit/heaps.h"

namespace {

// Writes small TGA files, adds records that name them to a manager owned by the fixture, builds
// the pages and reads back placement, texels and materials. A record must be in the manager's list
// before the build, and its file on disk, or the texture gets no page. Building again replaces the
// earlier pages, and releasing them clears the records' page pointers. Colours are 0xAARRGGBB,
// both in the files' source values and in the texels read back. Other tests cover image loading,
// shared texture records and the mission's entry points.
constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kWhite = 0xFFFFFFFFu;

using Placed = std::pair<int32_t, int32_t>;  // (x, y) on the page

// Works on a manager of its own, not the program's: ptl_Manager is untouched unless a test points
// it here. The base class supplies the graphics layer and the folder that the files are written
// to.
class PtlPages : public ghwtest::GhwTest {
protected:
    void SetUp() override {
        // The base comes first because the lines below use its folder.
        GhwTest::SetUp();
        heaps = std::make_unique<GlobalHeaps>(0x200000, 0x40000, 0x40000);
        ASSERT_TRUE(heaps->ok);
        file_ResetHandles();
        Open();
        // The game folder's own, as the manager names it.
        std::filesystem::create_directory(folder->folder / "tga");
        std::snprintf(manager.textureFolder, sizeof manager.textureFolder, "tga/");
        // Keeps the texts alone, copied into strings, so a test can count and search the
        // complaints of a build. The vector travels through messageUser since a plain function
        // pointer can carry no captures.
        manager.messageHook = [](ParticleManager*, int32_t kind, void* data, uintptr_t user) {
            if (kind == kPtlMessageText)
                reinterpret_cast<std::vector<std::string>*>(user)->push_back(static_cast<const char*>(data));
            return 0;
        };
        manager.messageUser = reinterpret_cast<uintptr_t>(&messages);
    }
    void TearDown() override {
        // Pages hold textures and materials of the graphics layer, so they are released before the
        // base takes that layer down. The records go next, and the list is cleared so that it
        // keeps no pointers to them.
        particle_ManagerReleasePages(&manager);
        for (ParticleTexture* t : ptl_ListValues<ParticleTexture>(&manager.textures)) delete t;
        ptl_ListClear(&manager.textures);
        file_ResetHandles();
        GhwTest::TearDown();
        heaps.reset();
    }

    // A 32-bit true-colour file, stored bottom row first: the top half of the
    // picture `top`, the bottom half `bottom`.
    void WriteTga(const char* name, int32_t w, int32_t h, uint32_t top, uint32_t bottom) {
        WriteTgaAt(std::filesystem::path("tga") / name, w, h, top, bottom);
    }
    void WriteTgaAt(const std::filesystem::path& name, int32_t w, int32_t h, uint32_t top, uint32_t bottom) {
        // The 18 bytes are a TGA header: type 2 is uncompressed true colour, bytes 12 to 15 hold
        // width and height low byte first, and byte 16 the bits per pixel. A width of 600 becomes
        // 88 and 2, as 2 * 256 + 88 = 600. Byte 17 stays 0, which puts the origin at the bottom
        // left.
        std::vector<uint8_t> bytes(18, 0);
        bytes[2] = 2;
        bytes[12] = w & 255, bytes[13] = w >> 8, bytes[14] = h & 255, bytes[15] = h >> 8;
        bytes[16] = 32;
        // Rows are numbered from the picture's top but written from the last up, to match the
        // bottom-left origin. With h = 2, row 1 is written first in the bottom colour, then row 0
        // in the top colour; with h = 0 only the header is written.
        for (int32_t row = h - 1; row >= 0; --row)
            for (int32_t x = 0; x < w; ++x) {
                const uint32_t p = row < h / 2 ? top : bottom;
                // Low byte first gives blue, green, red, alpha, the order TGA stores: kRed becomes
                // 00 00 FF FF.
                for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(p >> (8 * i)));
            }
        std::ofstream(folder->folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Adds a record without a file, so a test can leave the file missing. Width, height and page
    // start at zero, and the fixture's TearDown deletes the record.
    ParticleTexture* Add(const char* name, uint32_t mode) {
        auto* t = new ParticleTexture{};
        std::snprintf(t->name, sizeof t->name, "%s", name);
        t->blendMode = mode;
        t->references = 1;
        ptl_ListAppend(&manager.textures, t);
        return t;
    }
    // The file written and its record added.
    ParticleTexture* Make(const char* name, int32_t w, int32_t h, uint32_t mode, uint32_t top,
                          uint32_t bottom) {
        WriteTga(name, w, h, top, bottom);
        return Add(name, mode);
    }
    // Turns texture coordinates back into pixels. The page is 512 wide, so a uStart of 0.5 gives
    // 256; multiples of 1/512 are exact in a float, so the cast loses nothing.
    static Placed At(const ParticleTexture* t) {
        return {static_cast<int32_t>(t->uStart * kPtlPageSide),
                static_cast<int32_t>(t->vStart * kPtlPageSide)};
    }
    // The whole page, row after row from the top. A failed read is reported here and leaves the
    // zeros of the new vector, the same value as empty page area.
    static std::vector<uint32_t> Texels(const ParticlePage* page) {
        std::vector<uint32_t> out(static_cast<size_t>(kPtlPageSide) * kPtlPageSide);
        EXPECT_EQ(GTexture::ReadPixels(page->texture, out.data(), 0), 0);
        return out;
    }
    static uint32_t Texel(const std::vector<uint32_t>& texels, int32_t x, int32_t y) {
        return texels[static_cast<size_t>(y) * kPtlPageSide + x];
    }

    std::unique_ptr<GlobalHeaps> heaps;
    ParticleManager manager;
    std::vector<std::string> messages;
};

// The mission's calls reach the program's manager only once its
// definitions are loaded; the mission's end lets the pages go.
TEST_F(PtlPages, TheMissionBuildsThePagesOfLoadedDefinitionsAndItsEndReleasesThem) {
    Make("a.tga", 64, 64, 0, kRed, kRed);
    // The mission's calls take no manager and use the global one, so it points at the fixture's
    // for the length of this test.
    ptl_Manager = &manager;
    // Each step sets the loaded flag, runs one call and counts the pages. Building before the load
    // makes none, building twice still leaves one, and the last step releases the page although
    // loaded is false again.
    struct Step {
        void (*run)();
        bool loaded;
        size_t pages;
    } steps[] = {{particle_BuildTexturePages, false, 0}, {particle_PrepareMission, false, 0},
                 {particle_BuildTexturePages, true, 1},  {particle_BuildTexturePages, true, 1},
                 {particle_ReleaseTexturePages, true, 0}, {particle_PrepareMission, true, 1},
                 {particle_PrepareMission, true, 1},     {particle_ReleaseTexturePages, false, 0}};
    for (size_t i = 0; i < std::size(steps); ++i) {
        manager.loaded = steps[i].loaded;
        steps[i].run();
        EXPECT_EQ(PtlValues<ParticlePage>(manager.pages).size(), steps[i].pages) << i;
    }
    // Cleared before the fixture's manager goes away, so that the global does not outlive what it
    // points to.
    ptl_Manager = nullptr;
    particle_ReleaseTexturePages();  // no manager: nothing
}

TEST_F(PtlPages, EachGoesToTheLeastHeightWithItsPictureUprightInItsRectangle) {
    // The files are written in another order than the records are added, so the places below
    // follow the list and not the folder.
    WriteTga("b.tga", 256, 128, kGreen, kGreen);
    WriteTga("a.tga", 256, 256, kRed, kWhite);
    WriteTga("c.tga", 256, 128, kBlue, kBlue);
    ParticleTexture* a = Add("a.tga", 0);
    ParticleTexture* b = Add("b.tga", 0);
    ParticleTexture* c = Add("c.tga", 0);
    ASSERT_TRUE(particle_ManagerBuildPages(&manager));
    ASSERT_EQ(PtlValues<ParticlePage>(manager.pages).size(), 1u);
    ParticlePage* page = PtlValues<ParticlePage>(manager.pages)[0];
    for (const ParticleTexture* t : {a, b, c}) EXPECT_EQ(t->page, page) << t->name;
    // All three are 256 wide. The first fills the left half down to 256; the second finds height 0
    // on the right and goes to (256, 0); the third compares 256 on the left with 128 on the right
    // and goes to (256, 128). Its ends are 512/512 and 256/512.
    EXPECT_EQ(At(a), Placed(0, 0));
    EXPECT_EQ(At(b), Placed(256, 0));
    EXPECT_EQ(At(c), Placed(256, 128));
    EXPECT_FLOAT_EQ(c->uEnd, 1.0f);
    EXPECT_FLOAT_EQ(c->vEnd, 0.5f);

    ASSERT_TRUE(GTexture::IsLive(page->texture));
    const std::vector<uint32_t> texels = Texels(page);
    // The file holds its bottom row first, so red at row 0 and white from row 128 show that the
    // rows were turned over on the way to the page.
    EXPECT_EQ(Texel(texels, 0, 0), kRed);  // the picture's top row at the rectangle's top
    EXPECT_EQ(Texel(texels, 255, 127), kRed);
    EXPECT_EQ(Texel(texels, 0, 128), kWhite);
    EXPECT_EQ(Texel(texels, 255, 255), kWhite);
    EXPECT_EQ(Texel(texels, 256, 0), kGreen);
    EXPECT_EQ(Texel(texels, 511, 127), kGreen);
    EXPECT_EQ(Texel(texels, 256, 128), kBlue);
    EXPECT_EQ(Texel(texels, 511, 255), kBlue);
    // Nothing was placed below: no row ran past its rectangle.
    for (int32_t x : {0, 255, 256, 511}) EXPECT_EQ(Texel(texels, x, 256), 0u) << x;
    EXPECT_TRUE(messages.empty());
}

TEST_F(PtlPages, EachBlendModeGetsItsOwnPagesOpenedByTheWidestWaiting) {
    // The wider texture opens the first page although it is second in the list.
    ParticleTexture* s = Make("s.tga", 64, 64, 0, kRed, kRed);
    // At 128 wide it comes before the two of 64, and its mode 1 opens page 0. The others are both
    // mode 0 and cannot join it, so they share page 1.
    ParticleTexture* w = Make("w.tga", 128, 64, 1, kGreen, kGreen);
    ParticleTexture* t = Make("t.tga", 64, 32, 0, kBlue, kBlue);
    ASSERT_TRUE(particle_ManagerBuildPages(&manager));
    ASSERT_EQ(PtlValues<ParticlePage>(manager.pages).size(), 2u);
    EXPECT_EQ(PtlValues<ParticlePage>(manager.pages)[0]->blendMode, 1u);
    EXPECT_EQ(PtlValues<ParticlePage>(manager.pages)[1]->blendMode, 0u);
    EXPECT_EQ(w->page, PtlValues<ParticlePage>(manager.pages)[0]);
    EXPECT_EQ(s->page, PtlValues<ParticlePage>(manager.pages)[1]);
    EXPECT_EQ(t->page, PtlValues<ParticlePage>(manager.pages)[1]);
    // Equal widths keep their list order.
    EXPECT_EQ(At(s), Placed(0, 0));
    // On that page the height is 64 at x = 0 and still 0 at x = 64, so the second texture goes
    // beside the first rather than below it.
    EXPECT_EQ(At(t), Placed(64, 0));
    EXPECT_NE(PtlValues<ParticlePage>(manager.pages)[0]->texture,
              PtlValues<ParticlePage>(manager.pages)[1]->texture);
    EXPECT_EQ(Texel(Texels(PtlValues<ParticlePage>(manager.pages)[1]), 64, 0), kBlue);
}

TEST_F(PtlPages, TexturesThatFitNoPageOrCannotBeReadAreLeftOut) {
    ParticleTexture* wide = Make("wide.tga", 600, 8, 0, kRed, kRed);
    ParticleTexture* tall = Make("tall.tga", 8, 600, 0, kRed, kRed);
    ParticleTexture* zero = Make("zero.tga", 16, 0, 0, kRed, kRed);
    ParticleTexture* missing = Add("missing.tga", 0);
    ParticleTexture* ok = Make("ok.tga", 16, 16, 0, kGreen, kGreen);
    // Textures left out do not fail the build: it returns true and the one good texture still gets
    // its page.
    ASSERT_TRUE(particle_ManagerBuildPages(&manager));
    ASSERT_EQ(PtlValues<ParticlePage>(manager.pages).size(), 1u);
    EXPECT_EQ(ok->page, PtlValues<ParticlePage>(manager.pages)[0]);
    for (const ParticleTexture* t : {wide, tall, zero, missing}) EXPECT_EQ(t->page, nullptr) << t->name;
    // The size is stored even for a texture too large to place, while a file that cannot be read
    // leaves it at 0.
    EXPECT_EQ(wide->width, 600);
    EXPECT_EQ(missing->width, 0);
    // Bad sizes are reported in list order: 600 is over the page side of 512, and a height of 0
    // has nothing to place. The missing file adds no text here.
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_NE(messages[0].find("wide.tga"), std::string::npos) << messages[0];
    EXPECT_NE(messages[1].find("tall.tga"), std::string::npos) << messages[1];
    EXPECT_NE(messages[2].find("zero.tga"), std::string::npos) << messages[2];
}

TEST_F(PtlPages, ABuildReplacesThePagesOfTheLastWithTexturesOfNewNames) {
    ParticleTexture* a = Make("a.tga", 32, 32, 0, kRed, kRed);
    ASSERT_TRUE(particle_ManagerBuildPages(&manager));
    ASSERT_EQ(PtlValues<ParticlePage>(manager.pages).size(), 1u);
    const ParticlePage* first = PtlValues<ParticlePage>(manager.pages)[0];
    ASSERT_TRUE(GTexture::IsLive(first->texture));
    ASSERT_TRUE(GMaterial::IsLive(first->material));
    // By ref: the new page's objects may be made where the old ones were.
    const GObjectRef oldTexture = gobject_Ref(&first->texture->header);
    const GObjectRef oldMaterial = gobject_Ref(&first->material->header);
    // Name and live counts are copied now, because the second build frees the objects they come
    // from.
    const std::string oldName = first->texture->name;
    const uint32_t textures = GObject::LiveCount(kGTexture), materials = GObject::LiveCount(kGMaterial);
    // The same file name with new contents: blue on the new page shows that the build read the
    // file again instead of reusing pixels.
    WriteTga("a.tga", 32, 32, kBlue, kBlue);
    ASSERT_TRUE(particle_ManagerBuildPages(&manager));
    ASSERT_EQ(PtlValues<ParticlePage>(manager.pages).size(), 1u);
    const ParticlePage* page = PtlValues<ParticlePage>(manager.pages)[0];
    EXPECT_FALSE(GTexture::IsLive(oldTexture));
    EXPECT_FALSE(GMaterial::IsLive(oldMaterial));
    // One page before and one after, so equal counts mean that the old texture and material were
    // freed when the new ones were made.
    EXPECT_EQ(GObject::LiveCount(kGTexture), textures);
    EXPECT_EQ(GObject::LiveCount(kGMaterial), materials);
    ASSERT_TRUE(GTexture::IsLive(page->texture));
    EXPECT_TRUE(GMaterial::IsLive(page->material));
    EXPECT_NE(page->texture->name, oldName);
    EXPECT_EQ(a->page, page);
    EXPECT_EQ(Texel(Texels(page), 0, 0), kBlue);

    particle_ManagerReleasePages(&manager);
    EXPECT_TRUE(PtlValues<ParticlePage>(manager.pages).empty());
    // The record outlives its page, so its pointer must be cleared or it would be left dangling.
    EXPECT_EQ(a->page, nullptr);
}

// A bump page holds normals: flat heights face straight out, (127, 127, 255)
// with the alpha kept; a colour page keeps its pixels.
TEST_F(PtlPages, BumpPagesBecomeNormalMapsAndColourPagesKeepTheirPixels) {
    // Modes 3 and 6 are the bump modes and 0 stands for colour. Each mode opens a page of its own,
    // which makes three pages.
    for (uint32_t mode : {3u, 6u, 0u}) {
        char name[16];
        std::snprintf(name, sizeof name, "m%u.tga", mode);
        Make(name, 16, 16, mode, 0xFF808080u, 0xFF808080u);
    }
    ASSERT_TRUE(particle_ManagerBuildPages(&manager));
    ASSERT_EQ(PtlValues<ParticlePage>(manager.pages).size(), 3u);
    for (const ParticlePage* page : PtlValues<ParticlePage>(manager.pages)) {
        const std::vector<uint32_t> texels = Texels(page);
        const bool bump = page->blendMode != 0;
        // Texel (8, 8) lies well inside the 16 by 16 picture, where the neighbours have the same
        // height, so the normal points straight out. The grey 0x80 is gone and the alpha FF stays.
        EXPECT_EQ(Texel(texels, 8, 8), bump ? 0xFF7F7FFFu : 0xFF808080u) << page->blendMode;
        // Outside the picture the page is empty, with height and alpha 0. On a bump page that is
        // flat too, so it gets the same normal with alpha 0; a colour page keeps 0.
        EXPECT_EQ(Texel(texels, 100, 100), bump ? 0x007F7FFFu : 0u) << page->blendMode;
    }
}

// Loose files by the game folder's name rules; what is not there is looked
// up by its base name through the file manager, whole.
TEST_F(PtlPages, ImagesReadTheLooseFileElseTheBaseNameThroughTheFiles) {
    WriteTga("a.tga", 16, 8, kRed, kWhite);
    // This file lies in the folder itself, not in tga/, so a path like tga/b.tga misses as a loose
    // file and is found by its base name.
    WriteTgaAt("b.tga", 4, 2, kGreen, kBlue);
    struct Case {
        const char* path;
        bool headerOnly;
        bool read;
        int32_t state, width, height;
    };
    // State 1 is the header alone, 2 the pixels as well, and 0 nothing read. The header-only
    // request is honoured for a loose file, but a file found by its base name comes whole and ends
    // in state 2.
    const Case cases[] = {
        {"tga/a.tga", true, true, 1, 16, 8},
        {"TGA\\A.TGA", true, true, 1, 16, 8},  // "\\" as "/", parts matched ignoring case
        {"tga/a.tga", false, true, 2, 16, 8},
        {"tga/b.tga", true, true, 2, 4, 2},  // by its base name, and whole
        {"tga\\sub\\b.tga", true, true, 2, 4, 2},
        {"../b.tga", true, true, 2, 4, 2},  // never outside the game folder
        {"/tmp/b.tga", true, true, 2, 4, 2},
        {"tga/c.tga", true, false, 0, 0, 0},
        {"c.tga", true, false, 0, 0, 0},
        {"tga/", true, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        RgbaImage image;
        const char* name = nullptr;
        // The starting -1 cannot be mistaken for an answer: the failing cases expect 0, so
        // ptl_ImageGetInfo must write its outputs even when it returns false.
        int32_t state = -1, w = -1, h = -1;
        EXPECT_FALSE(ptl_ImageGetInfo(&image, nullptr, nullptr, nullptr, nullptr));
        EXPECT_EQ(ptl_ImageLoadTga(&image, c.path, c.headerOnly), c.read) << c.path;
        EXPECT_EQ(ptl_ImageGetInfo(&image, &state, &w, &h, &name), c.read) << c.path;
        EXPECT_EQ(state, c.state) << c.path;
        EXPECT_EQ(w, c.width) << c.path;
        EXPECT_EQ(h, c.height) << c.path;
        // The name kept is the path as it was asked for, slashes and case included, not the file
        // that was found.
        EXPECT_STREQ(name, c.read ? c.path : "") << c.path;
        EXPECT_EQ(image.pixels.size(), c.state == 2 ? static_cast<size_t>(c.width) * c.height : 0u) << c.path;
    }
    RgbaImage image;
    ASSERT_TRUE(ptl_ImageLoadTga(&image, "tga/b.tga", false));
    const uint32_t* pixels = ptl_ImageLockPixels(&image);
    EXPECT_TRUE(image.locked);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels[0], kGreen);  // top row first
    // The image is 4 by 2, so index 7 is the last pixel of the lower row, which the file stored
    // first.
    EXPECT_EQ(pixels[7], kBlue);
    ptl_ImageUnlockPixels(&image);
    EXPECT_FALSE(image.locked);
}

TEST_F(PtlPages, ASharedTextureRecordPerFileAndBlendMode) {
    ParticleTexture* fire = particle_ManagerAcquireTexture(&manager, "Fire.TGA", 0);
    // No file exists in this test: acquiring makes only a record, and its size and page stay
    // empty.
    EXPECT_EQ(fire->references, 1);
    EXPECT_EQ(fire->page, nullptr);
    EXPECT_EQ(fire->width, 0);
    EXPECT_EQ(particle_ManagerAcquireTexture(&manager, "fire.tga", 0), fire);
    EXPECT_EQ(fire->references, 2);
    EXPECT_STREQ(fire->name, "Fire.TGA");
    // The blend mode is part of the key, because textures of different modes go to different
    // pages. The name is compared ignoring case and keeps its first spelling.
    ParticleTexture* added = particle_ManagerAcquireTexture(&manager, "fire.tga", 1);
    EXPECT_NE(added, fire);
    EXPECT_EQ(PtlValues<ParticleTexture>(manager.textures), (std::vector<ParticleTexture*>{fire, added}));
    particle_ManagerReleaseTexture(&manager, fire);
    EXPECT_EQ(PtlValues<ParticleTexture>(manager.textures).size(), 2u);
    // Two acquires need two releases. The first leaves the record listed, and this one takes it
    // off, so fire must not be followed after it.
    particle_ManagerReleaseTexture(&manager, fire);
    EXPECT_EQ(PtlValues<ParticleTexture>(manager.textures), std::vector<ParticleTexture*>{added});
}

// Each page's material: the blending of its mode over texture x diffuse, or
// the bump modes' dot product of the normal and the light in the diffuse.
TEST_F(PtlPages, EachBlendModesPageGetsItsMaterial) {
    struct Case {
        uint32_t mode, src, dest, stages;
    };
    // The row number must equal the mode, since the loop below looks rows up by page->blendMode.
    // Mode 1 adds source to destination and mode 4 multiplies them. Mode 5 sums both products,
    // giving twice source times destination, so a source of 0.5 leaves the picture as it was.
    const Case cases[] = {
        {0, gfx8::BLEND_SRCALPHA, gfx8::BLEND_INVSRCALPHA, 1},
        {1, gfx8::BLEND_ONE, gfx8::BLEND_ONE, 1},
        {2, gfx8::BLEND_ONE, gfx8::BLEND_INVSRCALPHA, 1},
        {3, gfx8::BLEND_SRCALPHA, gfx8::BLEND_INVSRCALPHA, 2},
        {4, gfx8::BLEND_DESTCOLOR, gfx8::BLEND_ZERO, 1},
        {5, gfx8::BLEND_DESTCOLOR, gfx8::BLEND_SRCCOLOR, 1},
        {6, gfx8::BLEND_SRCALPHA, gfx8::BLEND_ONE, 2},
    };
    for (const Case& c : cases) {
        char name[16];
        std::snprintf(name, sizeof name, "m%u.tga", c.mode);
        Make(name, 16, 16, c.mode, kWhite, kWhite);
    }
    ASSERT_TRUE(particle_ManagerBuildPages(&manager));
    ASSERT_EQ(PtlValues<ParticlePage>(manager.pages).size(), std::size(cases));
    std::vector<GMaterial*> materials;
    for (const ParticlePage* page : PtlValues<ParticlePage>(manager.pages)) {
        const Case& c = cases[page->blendMode];
        const GMaterial* m = page->material;
        ASSERT_NE(m, nullptr) << c.mode;
        // Noted for the end of the test, when the pages that lead to the materials are gone.
        materials.push_back(page->material);
        ASSERT_NE(m->permutation, nullptr) << c.mode;
        const GMatPermutation& p = *m->permutation;
        EXPECT_EQ(m->texture0, page->texture) << c.mode;
        // The bump modes read the same page in both stages: its colour as the normal in the first,
        // its alpha in the second.
        EXPECT_EQ(m->texture1, c.stages == 2 ? page->texture : nullptr) << c.mode;
        EXPECT_EQ(m->flags, c.stages == 2 ? 0x10000u : 0x20000u) << c.mode;
        EXPECT_EQ(p.count, c.stages) << c.mode;
        EXPECT_EQ(p.srcBlend, c.src) << c.mode;
        EXPECT_EQ(p.destBlend, c.dest) << c.mode;
        EXPECT_EQ(p.blendEnable, 1u) << c.mode;
        const GMatStage& s0 = p.stage[0];
        // The first stage uses one operation for both colour and alpha, so a bump page's alpha is
        // not yet the texture's after it.
        const uint32_t op0 = c.stages == 2 ? gfx8::TOP_DOTPRODUCT3 : gfx8::TOP_MODULATE;
        EXPECT_EQ((std::vector<uint32_t>{s0.colorOp, s0.colorArg1, s0.colorArg2, s0.alphaOp, s0.alphaArg1,
                                         s0.alphaArg2}),
                  (std::vector<uint32_t>{op0, gfx8::TA_TEXTURE, gfx8::TA_DIFFUSE, op0, gfx8::TA_TEXTURE,
                                         gfx8::TA_DIFFUSE}))
            << c.mode;
        if (c.stages == 2) {
            // The second stage passes the lit colour on unchanged and makes the alpha anew as
            // texture times diffuse. The second colour argument is not compared, since SELECTARG1
            // does not use it.
            const GMatStage& s1 = p.stage[1];
            EXPECT_EQ(
                (std::vector<uint32_t>{s1.colorOp, s1.colorArg1, s1.alphaOp, s1.alphaArg1, s1.alphaArg2}),
                (std::vector<uint32_t>{gfx8::TOP_SELECTARG1, gfx8::TA_CURRENT, gfx8::TOP_MODULATE,
                                       gfx8::TA_TEXTURE, gfx8::TA_DIFFUSE}))
                << c.mode;
        }
    }
    // A mode the reader never gives: only the stage count.
    const GMatPermutation other = ptl_PageMaterialList(9);
    // An unknown mode has no blending and no operation set, so the table of modes must be extended
    // before such a page could draw like the others.
    EXPECT_EQ(other.count, 1u);
    EXPECT_EQ(other.blendEnable, 0u);
    EXPECT_EQ(other.stage[0].colorOp, 0u);

    particle_ManagerReleasePages(&manager);
    // Releasing the pages must free their materials too; the saved pointers serve only for this
    // question.
    for (const GMaterial* m : materials) EXPECT_FALSE(GMaterial::IsLive(m));
}

}  // namespace
