// The layer on GL, as the program runs it headless: the host puts the GL
// executor on EGL surfaceless under a window that was not made for OpenGL,
// and a cleared frame comes back through the snapshot and the presented
// picture.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cube_faces.h"
#include "fnt0_file.h"
#include "gfx/font.h"
#include "gfx/glib2/genvcube.h"
#include "gfx/glib2/gfont.h"
#include "gfx/glib2/gimage.h"
#include "gfx/glib2/gmaterial.h"
#include "gfx/glib2/gtarget.h"
#include "gfx/glib2/gtexture.h"
#include "ghw_fixture.h"
#include "platform/gfx8/gl/gl_executor.h"
#include "platform/gfx8/gl/gl_host.h"
#include "testkit/files.h"
#include "testkit/heaps.h"
#include "testkit/gfx8test.h"

using ghwtest::GhwTest;

namespace {

class GhwGl : public GhwTest {
protected:
    void SetUp() override {
        GhwTest::SetUp();
        gfx8::gl::gl_InstallHost();
        gfx8::gfx8_SetExecutor(nullptr);  // the host chooses
    }
    // The whole snapshot of a width x height device.
    gfx8test::Image Snapshot(uint32_t width, uint32_t height) {
        gfx8test::Image img;
        img.width = width;
        img.height = height;
        img.argb.assign(static_cast<size_t>(width) * height, 0);
        EXPECT_EQ(Ghw::TakeSnapshot(nullptr, img.argb.data(), static_cast<uint32_t>(img.argb.size()), 1),
                  kGhwOk);
        for (uint32_t& p : img.argb) p |= 0xFF000000u;  // compared as opaque colours
        return img;
    }
};

TEST_F(GhwGl, AClearedFrameIsWhatTheSnapshotAndThePresentShow) {
    ASSERT_EQ(Ghw::Init(), kGhwOk);
    ASSERT_EQ(Ghw::CreateDevice(nullptr, window, 0, 64, 48, 1, 1, 32, 0), kGhwOk);
    ASSERT_EQ(gfx8::gl::gl_HostMode(), gfx8::gl::HostMode::Surfaceless);
    gfx8::gl::GlExecutor* gl = gfx8::gl::gl_HostExecutor();
    ASSERT_NE(gl, nullptr);
    Ghw::SetClearColor(0xFF336699);
    ASSERT_EQ(Ghw::CheckDevice(), kGhwOk);
    Ghw::Clear(nullptr, 3);
    ASSERT_EQ(Ghw::BeginScene(), kGhwOk);
    ASSERT_EQ(Ghw::EndScene(), gfx8::OK);
    ASSERT_EQ(Ghw::Present(), kGhwOk);
    const gfx8test::Image shot = Snapshot(64, 48);
    for (uint32_t y = 0; y < 48; y += 7)
        for (uint32_t x = 0; x < 64; x += 9) EXPECT_PIXEL(shot, x, y, 0xFF336699, 0);
    std::vector<uint32_t> front;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(gl->ReadFront(Ghw::GetDevice(), &front, &w, &h));
    ASSERT_EQ(w, 64u);
    ASSERT_EQ(h, 48u);
    // Through the device's own gamma ramp, which shows every level as it is.
    EXPECT_EQ(front[0] | 0xFF000000u, 0xFF336699u);
    EXPECT_EQ(front[front.size() - 1] | 0xFF000000u, 0xFF336699u);
    Ghw::Shutdown();
    EXPECT_EQ(Ghw::ReleaseD3D(), kGhwOk);
    EXPECT_EQ(gfx8::gl::gl_HostMode(), gfx8::gl::HostMode::None);
    EXPECT_TRUE(HasLogged("All objects have been deallocated\nDestroying device....\n"));
}

TEST_F(GhwGl, ASixteenBitFrameSnapshotsAsWords) {
    gfx8::Profile p = gfx8::gfx8_DefaultProfile();
    p.desktopBpp = 16;
    gfx8::gfx8_SetProfileRecord(p);
    ASSERT_EQ(Ghw::Init(), kGhwOk);
    ASSERT_EQ(Ghw::CreateDevice(nullptr, window, 0, 32, 16, 1, 1, 16, 0), kGhwOk);
    ASSERT_EQ(ghw_Object.m_PresentParams.BackBufferFormat, gfx8::FMT_R5G6B5);
    Ghw::SetClearColor(0xFFFFFFFF);
    Ghw::Clear(nullptr, 1);
    const GhwRect half{0, 0, 16, 16};
    Ghw::SetClearColor(0xFF000000);
    Ghw::Clear(&half, 1);
    std::vector<uint32_t> pixels(32 * 16, 0xDEADBEEF);
    ASSERT_EQ(Ghw::TakeSnapshot(nullptr, pixels.data(), static_cast<uint32_t>(pixels.size()), 1), kGhwOk);
    EXPECT_EQ(pixels[0], 0u);
    EXPECT_EQ(pixels[15], 0u);
    EXPECT_EQ(pixels[16], 0x00FFFFFFu);
    EXPECT_EQ(pixels[32 * 16 - 1], 0x00FFFFFFu);
}

TEST_F(GhwGl, AFrameWithAColourOfItsOwnAndTheGamma) {
    ASSERT_EQ(Ghw::Init(), kGhwOk);
    ASSERT_EQ(Ghw::CreateDevice(nullptr, window, 0, 16, 16, 1, 1, 32, 0), kGhwOk);
    Ghw::SetGamma(1.0f);
    Ghw::SetClearColor(0xFF804020);
    Ghw::Clear(nullptr, 1);
    ASSERT_EQ(Ghw::Present(), kGhwOk);
    std::vector<uint32_t> front;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(gfx8::gl::gl_HostExecutor()->ReadFront(Ghw::GetDevice(), &front, &w, &h));
    const gfx8test::Image img{w, h, front};
    EXPECT_PIXEL(img, 8, 8, 0xFF804020, 1);
}

// The 2D layer as menus use it: textures, materials, quads, lines and the
// clipper, on the rasteriser.
class Ghw2DGl : public GhwGl {
protected:
    static constexpr uint32_t kW = 32, kH = 16;
    void OpenScene(uint32_t width = kW, uint32_t height = kH) {
        sceneW = width;
        sceneH = height;
        ASSERT_EQ(Ghw::Init(), kGhwOk);
        ASSERT_EQ(Ghw::CreateDevice(nullptr, window, 0, width, height, 1, 1, 32, 0), kGhwOk);
        Ghw::SetClearColor(0xFF000000);
        Ghw::Clear(nullptr, 3);
        ASSERT_EQ(Ghw::BeginScene(), kGhwOk);
    }
    gfx8test::Image EndAndShoot() {
        Ghw::EndScene();
        return Snapshot(sceneW, sceneH);
    }
    uint32_t sceneW = kW, sceneH = kH;
    void TearDown() override {
        Ghw::Shutdown();
        Ghw::ReleaseD3D();
        GhwGl::TearDown();
    }
};

TEST_F(Ghw2DGl, AScreenSizedQuadMapsTexelsOneToOne) {
    OpenScene();
    std::vector<uint32_t> texels(kW * kH);
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x)
            texels[y * kW + x] = 0xFF000000u | (x * 8) << 16 | (y * 16) << 8 | ((x + y) & 1) * 0xFF;
    GTexture* t = GTexture::CreateFromPixels("texels", texels.data(), kW, kH, 0, GTF_ONELEVEL | GTF_CLAMP);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->texture, nullptr);
    GMaterial* m = GMaterial::Create(t, 0x430);  // texture colour and alpha, no blending
    ASSERT_EQ(GMaterial::Apply(m, 0x300000), kGhwOk);
    Ghw::SetDrawColor(0xFFFFFFFF);
    const GhwRectF uv{0, 0, 1, 1};
    const GhwRectF rect{-0.5f, -0.5f, kW - 0.5f, kH - 0.5f};
    ASSERT_EQ(Ghw::DrawQuad(&uv, &rect), kGhwOk);
    const gfx8test::Image shot = EndAndShoot();
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x) EXPECT_PIXEL(shot, x, y, texels[y * kW + x], 0);
}

TEST_F(Ghw2DGl, AHalfGreyDiffuseDoubledOverWhiteIsAlmostWhite) {
    OpenScene();
    std::vector<uint32_t> white(16 * 16, 0xFFFFFFFF);
    GTexture* t = GTexture::CreateFromPixels("white", white.data(), 16, 16, 0, 0);
    ASSERT_NE(t, nullptr);
    GMaterial* m = GMaterial::Create(t, 0x651);
    ASSERT_EQ(GMaterial::Apply(m, 0x300000), kGhwOk);
    Ghw::SetDrawColor(0xFF7F7F7F);
    const GhwRectF uv{0, 0, 1, 1};
    const GhwRectF rect{0, 0, static_cast<float>(kW), static_cast<float>(kH)};
    ASSERT_EQ(Ghw::DrawQuad(&uv, &rect), kGhwOk);
    const gfx8test::Image shot = EndAndShoot();
    EXPECT_PIXEL(shot, 3, 3, 0xFFFEFEFE, 1);
    EXPECT_PIXEL(shot, kW - 2, kH - 2, 0xFFFEFEFE, 1);
}

TEST_F(Ghw2DGl, ALineWithTheDefaultMaterialShowsTheDrawColour) {
    OpenScene();
    Ghw::SetDrawColor(0xFF20C040);
    ASSERT_EQ(Ghw::DrawLine(2, 5, 28, 5), 0);
    const gfx8test::Image shot = EndAndShoot();
    EXPECT_PIXEL(shot, 10, 5, 0xFF20C040, 1);
    EXPECT_PIXEL(shot, 20, 5, 0xFF20C040, 1);
    EXPECT_PIXEL(shot, 10, 8, 0xFF000000, 0);
}

TEST_F(Ghw2DGl, AQuadClippedAsTwoTrianglesHasNoCrack) {
    OpenScene();
    GMaterial* flat = Ghw::GetDefaultMaterial(1);
    ASSERT_EQ(GMaterial::Apply(flat, 0x300000), kGhwOk);
    const GhwRectF clip{4.0f, 2.0f, 27.0f, 13.0f};
    Ghw::SetClipRect(&clip);
    // A quad over the clip rectangle's corner, its diagonal crossing the border.
    TLVertex v[32] = {};
    const float xy[4][2] = {{-3.0f, -5.0f}, {31.0f, -1.0f}, {1.0f, 19.0f}, {35.0f, 15.0f}};
    for (int i = 0; i < 4; ++i)
        v[i] = TLVertex{xy[i][0], xy[i][1], 0.5f, 1.0f, 0xFFFFFFFF, 0xFF000000, 0, 0, 0, 0};
    uint32_t count = 4;
    const uint16_t tris[2][3] = {{0, 1, 2}, {2, 1, 3}};
    for (const auto& tri : tris) {
        uint16_t out[7];
        const uint32_t n = Ghw::ClipTriangle(v, 32, &count, tri, out, 4);
        ASSERT_GE(n, 3u);
        TLVertex fan[7];
        for (uint32_t i = 0; i < n; ++i) fan[i] = v[out[i]];
        ASSERT_EQ(Ghw::DrawPrimitive2D(gfx8::PT_TRIANGLEFAN, fan, n), 0);
    }
    const gfx8test::Image shot = EndAndShoot();
    // Inside the rectangle every pixel is covered once (no crack, no gap);
    // outside nothing is.
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x) {
            const bool inside = x >= 4 && x < 27 && y >= 2 && y < 13;
            EXPECT_PIXEL(shot, x, y, inside ? 0xFFFFFFFF : 0xFF000000, 0) << x << "," << y;
        }
}

TEST_F(Ghw2DGl, ATwoTileImageHasNoSeam) {
    gfx8::Profile p = gfx8::gfx8_DefaultProfile();
    p.caps.MaxTextureWidth = p.caps.MaxTextureHeight = 16;
    gfx8::gfx8_SetProfileRecord(p);
    OpenScene();
    // A 32 x 16 picture of distinct columns: two full tiles side by side,
    // drawn one to one, shows every pixel as it is, the seam's too.
    std::vector<uint32_t> picture(kW * kH);
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x)
            picture[y * kW + x] = 0xFF000000u | (x * 8) << 16 | (y * 16) << 8 | 0x40;
    GImage* image = GImage::Create();
    ASSERT_EQ(GImage::Load(image, picture.data(), kW, kH, 0x430, GTF_ONELEVEL), kGhwOk);
    ASSERT_EQ(image->tilesAcross, 2u);
    const GhwRect whole{0, 0, static_cast<int32_t>(kW), static_cast<int32_t>(kH)};
    ASSERT_EQ(GImage::Draw(image, &whole, 0xFFFFFFFF), kGhwOk);
    gfx8test::Image shot = EndAndShoot();
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x) EXPECT_PIXEL(shot, x, y, picture[y * kW + x], 0) << x << "," << y;

    // A white 20 x 8 picture (a full tile and one of 4 used columns)
    // stretched over the screen: no crack or dark line where the tiles
    // meet, up to the last column that samples only picture texels.
    const std::vector<uint32_t> white(20 * 8, 0xFFFFFFFF);
    ASSERT_EQ(GImage::Load(image, white.data(), 20, 8, 0x430, GTF_ONELEVEL), kGhwOk);
    ASSERT_EQ(image->tilesAcross, 2u);
    Ghw::Clear(nullptr, 3);
    ASSERT_EQ(Ghw::BeginScene(), kGhwOk);
    ASSERT_EQ(GImage::Draw(image, &whole, 0xFFFFFFFF), kGhwOk);
    shot = EndAndShoot();
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x <= 30; ++x) EXPECT_PIXEL(shot, x, y, 0xFFFFFFFF, 1) << x << "," << y;
    EXPECT_EQ(GImage::Release(image), kGhwOk);
}

TEST_F(Ghw2DGl, ATargetDrawnIntoAndSetOnAStageSamplesItsTopRowFirst) {
    OpenScene();
    GTarget* target = GTarget::CreateEx(kW, kH, 0);
    ASSERT_NE(target, nullptr);
    ASSERT_NE(target->texture, nullptr);
    ASSERT_EQ(target->Select(0xFF0000FF, 1.0f), kGhwOk);
    // Its top four rows red, the rest left blue.
    ASSERT_EQ(GMaterial::Apply(Ghw::GetDefaultMaterial(1), 0x300000), kGhwOk);
    TLVertex band[4];
    const float xy[4][2] = {{0, 0}, {kW, 0}, {0, 4}, {kW, 4}};
    for (int i = 0; i < 4; ++i)
        band[i] = TLVertex{xy[i][0], xy[i][1], 0.5f, 1.0f, 0xFFFF0000, 0xFF000000, 0, 0, 0, 0};
    ASSERT_EQ(Ghw::DrawPrimitive2D(gfx8::PT_TRIANGLESTRIP, band, 4), kGhwOk);
    ASSERT_EQ(GTarget::Deselect(target), kGhwOk);
    // The screen shows the target texel for pixel through a textured material.
    std::vector<uint32_t> grey(16 * 16, 0xFF808080);
    GTexture* stand = GTexture::CreateFromPixels("stand-in", grey.data(), 16, 16, 0, GTF_POINT | GTF_CLAMP);
    ASSERT_EQ(GMaterial::Apply(GMaterial::Create(stand, 0x430), 0x300000), kGhwOk);
    ASSERT_EQ(GTarget::SetOnStage(target, 0), gfx8::OK);
    Ghw::SetDrawColor(0xFFFFFFFF);
    const GhwRectF uv{0, 0, 1, 1};
    const GhwRectF rect{-0.5f, -0.5f, kW - 0.5f, kH - 0.5f};
    ASSERT_EQ(Ghw::DrawQuad(&uv, &rect), kGhwOk);
    const gfx8test::Image shot = EndAndShoot();
    for (uint32_t x = 0; x < kW; x += 5) {
        EXPECT_PIXEL(shot, x, 0, 0xFFFF0000, 0);
        EXPECT_PIXEL(shot, x, 3, 0xFFFF0000, 0);
        EXPECT_PIXEL(shot, x, 4, 0xFF0000FF, 0);
        EXPECT_PIXEL(shot, x, kH - 1, 0xFF0000FF, 0);
    }
    GTarget::Release(target);
}

// The cube maps on the rasteriser: a scene that shows each direction the
// colour a normalisation cube holds for it, rendered into a second cube a
// face a call, gives that cube back texel for texel. Any face drawn with
// the wrong view, or stored flipped, shows.
class GEnvCubeGl : public Ghw2DGl {
protected:
    static constexpr int32_t kEdge = 128;
};

GEnvCube* s_source = nullptr;
constexpr float kEye[3] = {3.0f, -2.0f, 5.0f};

// A box round the eye whose texture coordinates are the directions from
// it, textured from the source cube.
void DrawDirections(const gfx8::Matrix*, uint32_t) {
    gfx8::Device* d = Ghw::GetDevice();
    d->Clear(0, nullptr, gfx8::CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    GTexture::Select(&s_source->header, 0);
    d->SetTextureStageState(0, gfx8::TSS_COLOROP, gfx8::TOP_SELECTARG1);
    d->SetTextureStageState(0, gfx8::TSS_COLORARG1, gfx8::TA_TEXTURE);
    d->SetTextureStageState(0, gfx8::TSS_ALPHAOP, gfx8::TOP_SELECTARG1);
    d->SetTextureStageState(0, gfx8::TSS_ALPHAARG1, gfx8::TA_TEXTURE);
    d->SetTextureStageState(0, gfx8::TSS_TEXCOORDINDEX, 0);
    d->SetTextureStageState(1, gfx8::TSS_COLOROP, gfx8::TOP_DISABLE);
    d->SetRenderState(gfx8::RS_LIGHTING, 0);
    d->SetRenderState(gfx8::RS_ZENABLE, 0);
    d->SetRenderState(gfx8::RS_CULLMODE, gfx8::CULL_NONE);
    struct V {
        float x, y, z, u, v, w;
    };
    const float r = 10.0f;
    auto corner = [&](int i) {
        const float dx = (i & 1) ? r : -r, dy = (i & 2) ? r : -r, dz = (i & 4) ? r : -r;
        return V{kEye[0] + dx, kEye[1] + dy, kEye[2] + dz, dx, dy, dz};
    };
    // The six sides as corner quads, two triangles each.
    const int sides[6][4] = {{1, 3, 5, 7}, {0, 2, 4, 6}, {2, 3, 6, 7},
                             {0, 1, 4, 5}, {4, 5, 6, 7}, {0, 1, 2, 3}};
    V tris[36];
    int n = 0;
    for (const auto& s : sides) {
        for (int k : {0, 1, 2, 1, 3, 2}) tris[n++] = corner(s[k]);
    }
    d->SetVertexShader(gfx8::FVF_XYZ | gfx8::FVF_TEX(1) | gfx8::FVF_TEXCOORDSIZE3(0));
    d->DrawPrimitiveUP(gfx8::PT_TRIANGLELIST, 12, tris, sizeof(V));
}

TEST_F(GEnvCubeGl, SixFacesOfASceneColouringEachDirectionEqualTheNormaliser) {
    OpenScene();
    GEnvCube source(kEdge);
    GEnvCube rendered(kEdge);
    ASSERT_EQ(source.CreateSurfaces(), kGhwOk);
    ASSERT_EQ(rendered.CreateSurfaces(), kGhwOk);
    source.BuildNormalizer();
    s_source = &source;
    for (int i = 0; i < 6; ++i) rendered.RenderNextFace(kEye[0], kEye[1], kEye[2], DrawDirections);
    Ghw::EndScene();
    for (uint32_t f = 0; f < 6; ++f) {
        SCOPED_TRACE(testing::Message() << "face " << f);
        const std::vector<uint32_t> want = ghwtest::cube_ReadFace(&source, f);
        const std::vector<uint32_t> got = ghwtest::cube_ReadFace(&rendered, f);
        ASSERT_EQ(got.size(), want.size());
        int worst = 0;
        size_t at = 0;
        for (size_t i = 0; i < got.size(); ++i)
            for (int shift = 0; shift < 24; shift += 8) {
                const int diff = std::abs(int(got[i] >> shift & 0xFF) - int(want[i] >> shift & 0xFF));
                if (diff > worst) {
                    worst = diff;
                    at = i;
                }
            }
        EXPECT_LE(worst, 2) << "texel " << at % kEdge << "," << at / kEdge << std::hex << " got " << got[at]
                            << " want " << want[at];
    }
}

}  // namespace

TEST_F(Ghw2DGl, AWhiteGlyphInHalfGreyIsDoubledToAlmostWhiteOverExactlyItsBox) {
    OpenScene();
    FontRecord record{GFont::Create(), 1.0f, 1.0f};
    ASSERT_NE(record.font, nullptr);
    const std::vector<uint8_t> file = fnt0_Make();
    ASSERT_EQ(record.font->InitFromMemory(file.data(), uint32_t(file.size())), kGhwOk);
    // 'O' is 15 x 16: from (4, -8) it covers columns 4 to 18 of rows 0 to 7.
    // The game's white reaches the device as half grey.
    ASSERT_EQ(font_DrawLeft(&record, 4, -8, "O", 0xFFFFFFFF, 0), kGhwOk);
    const gfx8test::Image shot = EndAndShoot();
    font_Free(&record);
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x) {
            const bool inside = x >= 4 && x <= 18 && y <= 7;
            EXPECT_PIXEL(shot, x, y, inside ? 0xFFFEFEFE : 0xFF000000, 1) << x << "," << y;
        }
}

// The sample fonts the build renders into the game folder, each loaded by
// name from there as the game loads it and drawn as a line of white text
// (half grey on the device): all ink falls inside the text's measured box
// (the last cell ends a pixel past the measure, which counts each glyph's
// advance, one less than its cell) and every glyph's cell has ink.
TEST_F(Ghw2DGl, EachSampleFontDrawsALineInsideItsMeasuredBoxWithInkInEveryGlyph) {
    const char* const names[] = {"Arial12b", "Arial14b", "Arial14n", "Arial16b",
                                 "Arial16n", "Impac22b", "Impac38b", "couri20b"};
    // Letters with ascenders and descenders, digits, punctuation, a Latin-1
    // letter and an ellipsis of the code page.
    const char* const text = "AWgjy0123!?\xE9\x85";
    constexpr int32_t kX = 8, kY = 8;
    GlobalHeaps heaps;
    ASSERT_TRUE(heaps.ok);
    // A copy of the fonts, so the device log the layer writes where it runs
    // stays out of the game folder.
    namespace fs = std::filesystem;
    const fs::path before = fs::current_path();
    const fs::path folder = fs::temp_directory_path() / ("kestrel_fonts_" + std::to_string(getpid()));
    fs::create_directories(folder);
    for (const char* name : names)
        fs::copy_file(fs::path(KESTREL_SAMPLE_GAME_DIR) / (std::string(name) + ".fnt"),
                      folder / (std::string(name) + ".fnt"), fs::copy_options::overwrite_existing);
    fs::current_path(folder);
    struct Back {
        fs::path to, made;
        ~Back() {
            fs::current_path(to);
            fs::remove_all(made);
        }
    } back{before, folder};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        OpenScene(400, 64);
        FontRecord record{};
        font_Load((std::string(name) + ".fnt").c_str(), &record, 0x10000);
        ASSERT_NE(record.font, nullptr);
        int32_t width = 0, height = 0;
        font_TextSize(text, &record, &width, &height);
        EXPECT_GT(height, 0);
        ASSERT_EQ(font_DrawLeft(&record, kX, kY, text, 0xFFFFFFFF, 0), kGhwOk);
        const gfx8test::Image shot = EndAndShoot();
        for (uint32_t y = 0; y < sceneH; ++y)
            for (uint32_t x = 0; x < sceneW; ++x) {
                const bool inside = int32_t(x) >= kX && int32_t(x) <= kX + width && int32_t(y) >= kY &&
                                    int32_t(y) < kY + height;
                if (!inside) {
                    EXPECT_PIXEL(shot, x, y, 0xFF000000, 0) << x << "," << y;
                }
            }
        int32_t left = kX;
        for (const char* p = text; *p != 0; ++p) {
            GFontSize cell{};
            ASSERT_EQ(record.font->GetCharSize(uint8_t(*p), &cell), kGhwOk);
            uint32_t brightest = 0;
            for (int32_t y = kY; y < kY + height; ++y)
                for (int32_t x = left; x <= left + cell.width; ++x)
                    brightest = std::max(brightest, shot.argb[size_t(y) * sceneW + size_t(x)] & 0xFFu);
            EXPECT_GT(brightest, 0x20u) << "no ink in the cell of code " << int(uint8_t(*p));
            left += cell.width;
        }
        font_Free(&record);
        Ghw::Shutdown();
        Ghw::ReleaseD3D();
    }
}
