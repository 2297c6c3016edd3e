/*
 * Renders small scenes through the gfx8 device on a headless GL context, reads the pixels back and
 * compares them with a reference calculation or with golden images. Scene's constructor fetches
 * the shared executor with Gl(), installs it and a profile for the process, then creates the root
 * object and the device; its destructor takes them down again. Draw and DrawGrid submit vertices,
 * Snapshot turns a target into 0xAARRGGBB texels, and the assertions work on those. Since the
 * executor and profile settings are process-wide, one scene has to end before the next is made.
 */
#include "testkit/gfx8test.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/gfx8/core/format.h"
#include "platform/gfx8/core/report.h"
#include "platform/gfx8/gl/gl_context.h"
#include "testkit/ffref.h"
#include "testkit/golden.h"

using namespace gfx8;

namespace gfx8test {

namespace {

// The driver stays loaded from before main (the GL test support is linked
// in), so that only what it keeps itself is suppressed at the leak check;
// the software rasteriser is forced at the same time.
__attribute__((constructor)) void keepGlDriverLoaded() {
    gl::gl_ForceSoftwareRenderer();
    gl::gl_KeepDriverLoaded();
}

// The one context and executor of the test binary, made on first use and
// released after the last test.
struct GlProcess : ::testing::Environment {
    std::unique_ptr<gl::EglSurfaceless> context;
    std::unique_ptr<gl::GlExecutor> executor;
    std::string error;
    // Set before the first attempt, so a failed creation is not repeated and later calls report
    // the stored error.
    bool tried = false;
    void TearDown() override {
        // The executor was built on the context's raw pointer, so it has to go first.
        executor.reset();
        context.reset();
    }
};

// GoogleTest owns the environment and deletes it; this pointer only borrows it. Registering during
// static initialisation puts it in place before the tests run.
GlProcess* g_gl = static_cast<GlProcess*>(::testing::AddGlobalTestEnvironment(new GlProcess));

std::string artifactDir() {
    const char* d = std::getenv("TEST_ARTIFACTS");
    // An empty variable counts as unset; otherwise the joined path would start at the root folder.
    return d && *d ? d : ".";
}

std::string testLabel() {
    // Null outside a running test, where the label falls back to "gfx8".
    const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string label = t ? std::string(t->test_suite_name()) + "." + t->name() : "gfx8";
    // Parameterised tests have slashes in their names, which a path would take for folders:
    // "A/B.c/0" becomes "A_B.c_0".
    for (char& c : label)
        if (c == '/') c = '_';
    return label;
}

}  // namespace

gl::GlExecutor* Gl() {
    GlProcess& g = *g_gl;
    if (!g.tried) {
        g.tried = true;
        g.context = gl::EglSurfaceless::Create(&g.error);
        if (g.context) g.executor = std::make_unique<gl::GlExecutor>(g.context.get());
    }
    // Reported on each call, so every test that asks for GL fails by itself, not just the first.
    if (!g.executor) ADD_FAILURE() << "no GL: " << g.error;
    return g.executor.get();
}

void ReleaseGl() {
    // Looks at the context directly rather than through Gl(), so it neither creates one nor
    // records a failure.
    if (g_gl->context) g_gl->context->ReleaseCurrent();
}

void MakeGlCurrent() {
    if (g_gl->context) g_gl->context->MakeCurrent();
}

Scene::Scene(uint32_t width, uint32_t height, Format backBuffer, Format depth, bool fullScreen) {
    gl::GlExecutor* gl = Gl();
    // Gl() has already recorded the failure. dev stays null, so a test checks Ok() before it
    // draws.
    if (!gl) return;
    MakeGlCurrent();
    gfx8_SetExecutor(gl);
    // A windowed back buffer takes the desktop's format.
    Profile profile = gfx8_DefaultProfile();
    if (backBuffer == FMT_R5G6B5) profile.desktopBpp = 16;
    // The requested size joins the profile's modes before the root object is created. A table that
    // is already full stays as it is.
    if (fullScreen && profile.modeCount < kMaxProfileModes)
        profile.modes[profile.modeCount++] = {width, height};
    gfx8_SetProfileRecord(profile);
    root = gfx8_Create(SDK_VERSION);
    if (!root) {
        ADD_FAILURE() << "no root object";
        return;
    }
    // Only its address is used, as a window handle that is not null. It is static because pp keeps
    // the address after the constructor returns.
    static int window;
    pp.BackBufferWidth = width;
    pp.BackBufferHeight = height;
    pp.BackBufferFormat = backBuffer;
    pp.BackBufferCount = 1;
    pp.SwapEffect = fullScreen ? SWAPEFFECT_DISCARD : SWAPEFFECT_COPY;
    pp.hDeviceWindow = &window;
    pp.Windowed = !fullScreen;
    pp.EnableAutoDepthStencil = depth != FMT_UNKNOWN;
    pp.AutoDepthStencilFormat = depth;
    const int32_t r = root->CreateDevice(0, DEVTYPE_HAL, &window, CREATE_MIXED_VERTEXPROCESSING, &pp, &dev);
    if (r != OK) {
        ADD_FAILURE() << "CreateDevice failed: 0x" << std::hex << static_cast<uint32_t>(r);
        // Whatever the failed call left in dev, Ok() now answers false and the destructor skips
        // the device.
        dev = nullptr;
    }
}

Scene::~Scene() {
    // The bindings are dropped while the device still exists, and the device goes before the root
    // object that made it.
    if (dev) {
        for (uint32_t i = 0; i < kStageCount; ++i) dev->SetTexture(i, nullptr);
        dev->SetStreamSource(0, nullptr, 0);
        dev->SetIndices(nullptr, 0);
        dev->Release();
    }
    if (root) root->Release();
    gfx8_SetProfile(nullptr);
    // Cleared once the device is gone. The executor itself lives on in GlProcess for the next
    // scene.
    gfx8_SetExecutor(nullptr);
}

void Scene::Clear(uint32_t argb, float z, uint32_t stencil) {
    uint32_t flags = CLEAR_TARGET;
    // Asks only for the planes that exist: FMT_D24S8 clears colour, depth and stencil, while
    // FMT_UNKNOWN clears colour alone.
    if (pp.EnableAutoDepthStencil) {
        flags |= CLEAR_ZBUFFER;
        const FormatInfo* fi = fmt_Info(pp.AutoDepthStencilFormat);
        if (fi && fi->stencilBits) flags |= CLEAR_STENCIL;
    }
    dev->Clear(0, nullptr, flags, argb, z, stencil);
}

// Derives the primitive count from the vertex count: 6 vertices make 2 triangles as a list but 4
// as a strip. The count is unsigned, so a strip or fan needs at least three vertices for the
// subtraction to give a real number of triangles.
void Scene::Draw(uint32_t fvf, uint32_t type, const void* vertices, uint32_t count, uint32_t stride) {
    uint32_t primitives = 0;
    switch (type) {
        case PT_TRIANGLELIST:
            primitives = count / 3;
            break;
        case PT_TRIANGLESTRIP:
        case PT_TRIANGLEFAN:
            primitives = count - 2;
            break;
        case PT_LINELIST:
            primitives = count / 2;
            break;
        case PT_LINESTRIP:
            primitives = count - 1;
            break;
        default:
            // Other types, such as point lists, count one primitive per vertex.
            primitives = count;
            break;
    }
    // A vertex format code takes the place of a shader handle here, which selects fixed-function
    // vertex processing.
    dev->SetVertexShader(fvf);
    dev->BeginScene();
    EXPECT_EQ(dev->DrawPrimitiveUP(type, primitives, vertices, stride), OK);
    dev->EndScene();
}

void Scene::DrawTL(const std::vector<TLVertex>& strip, uint32_t type) {
    Draw(kTLFvf, type, strip.data(), static_cast<uint32_t>(strip.size()), sizeof(TLVertex));
}

void Scene::Quad(float x0, float y0, float x1, float y1, uint32_t diffuse, uint32_t specular, float z,
                 float u0, float v0, float u1, float v1) {
    // Top left, top right, bottom left, bottom right: in this order the strip's two triangles
    // share the diagonal and fill the rectangle. An rhw of 1 leaves the texture coordinates
    // without perspective.
    DrawTL({{x0, y0, z, 1, diffuse, specular, u0, v0, u0, v0},
            {x1, y0, z, 1, diffuse, specular, u1, v0, u1, v0},
            {x0, y1, z, 1, diffuse, specular, u0, v1, u0, v1},
            {x1, y1, z, 1, diffuse, specular, u1, v1, u1, v1}});
}

Image Scene::Snapshot() {
    Surface* target = nullptr;
    if (dev->GetRenderTarget(&target) != OK) {
        ADD_FAILURE() << "GetRenderTarget failed";
        return {};
    }
    Image img = Snapshot(target);
    // GetRenderTarget handed out a reference, which is given back once the pixels are copied.
    target->Release();
    return img;
}

Image Scene::Snapshot(Surface* target) {
    Image img;
    SurfaceDesc d{};
    Surface* copy = nullptr;
    // The copy takes the target's own size and format, so the texels arrive unconverted and are
    // unpacked below.
    if (target->GetDesc(&d) != OK || dev->CreateImageSurface(d.Width, d.Height, d.Format, &copy) != OK) {
        ADD_FAILURE() << "no image surface for the snapshot";
        return img;
    }
    LockedRect lr{};
    if (dev->CopyRects(target, nullptr, 0, copy, nullptr) == OK &&
        copy->LockRect(&lr, nullptr, LOCK_READONLY) == OK) {
        img.width = d.Width, img.height = d.Height;
        img.argb.resize(static_cast<size_t>(d.Width) * d.Height);
        const FormatInfo* fi = fmt_Info(d.Format);
        // Rows are stepped by the locked pitch, which may be larger than width times texel size.
        for (uint32_t y = 0; y < d.Height; ++y)
            for (uint32_t x = 0; x < d.Width; ++x)
                img.argb[static_cast<size_t>(y) * d.Width + x] =
                    fmt_UnpackArgb(d.Format, static_cast<const uint8_t*>(lr.pBits) +
                                                 static_cast<size_t>(y) * lr.Pitch + x * fi->bytes);
        copy->UnlockRect();
    } else {
        ADD_FAILURE() << "the snapshot copy failed";
    }
    copy->Release();
    return img;
}

// The caller owns the returned texture and has to release it; the scene's destructor only unbinds
// it. argb must hold width times height texels.
Texture* Scene::MakeTexture(uint32_t width, uint32_t height, Format format, const std::vector<uint32_t>& argb,
                            uint32_t pool) {
    Texture* t = nullptr;
    if (dev->CreateTexture(width, height, 1, 0, format, pool, &t) != OK) {
        ADD_FAILURE() << "CreateTexture failed";
        return nullptr;
    }
    LockedRect lr{};
    if (t->LockRect(0, &lr, nullptr, 0) == OK) {
        // On a little-endian machine a 0xAARRGGBB word lies in memory as blue, green, red, alpha,
        // which is the layout of FMT_A8R8G8B8, so the words can be copied as they are.
        std::vector<uint8_t> bytes(argb.size() * 4);
        std::memcpy(bytes.data(), argb.data(), bytes.size());
        fmt_ConvertRect(FMT_A8R8G8B8, bytes.data(), width * 4, format, static_cast<uint8_t*>(lr.pBits),
                        static_cast<uint32_t>(lr.Pitch), width, height);
        t->UnlockRect(0);
    }
    return t;
}

void Scene::FlatColor() {
    dev->SetRenderState(RS_LIGHTING, 0);
    // SELECTARG1 passes its first argument through, so TA_CURRENT in second place has no effect on
    // the result.
    Stage(0, TOP_SELECTARG1, TA_DIFFUSE, TA_CURRENT, TOP_SELECTARG1, TA_DIFFUSE, TA_CURRENT);
}

void Scene::TextureOnly(BaseTexture* texture) {
    dev->SetRenderState(RS_LIGHTING, 0);
    dev->SetTexture(0, texture);
    Stage(0, TOP_SELECTARG1, TA_TEXTURE, TA_CURRENT, TOP_SELECTARG1, TA_TEXTURE, TA_CURRENT);
}

uint32_t FloatBits(float f) {
    uint32_t u;
    // Copies the bits instead of converting the value: 1.0f gives 0x3F800000.
    std::memcpy(&u, &f, sizeof u);
    return u;
}

void Scene::Stage(uint32_t stage, uint32_t colorOp, uint32_t c1, uint32_t c2, uint32_t alphaOp, uint32_t a1,
                  uint32_t a2) {
    dev->SetTextureStageState(stage, TSS_COLOROP, colorOp);
    dev->SetTextureStageState(stage, TSS_COLORARG1, c1);
    dev->SetTextureStageState(stage, TSS_COLORARG2, c2);
    dev->SetTextureStageState(stage, TSS_ALPHAOP, alphaOp);
    dev->SetTextureStageState(stage, TSS_ALPHAARG1, a1);
    dev->SetTextureStageState(stage, TSS_ALPHAARG2, a2);
}

Grid MakeGrid(uint32_t stride, uint32_t x0, uint32_t y0, uint32_t step, uint32_t cols, uint32_t rows) {
    Grid g;
    g.cols = cols, g.rows = rows, g.stride = stride, g.x0 = x0, g.y0 = y0, g.step = step;
    // Vertices start as zero bytes, and the test fills them through Vertex() before DrawGrid.
    // Indices are 16 bits wide, so cols times rows may not exceed 65536.
    g.vertices.assign(static_cast<size_t>(cols) * rows * stride, 0);
    // Adding on the left instead of subtracting on the right keeps a grid of zero rows from
    // wrapping round.
    for (uint32_t j = 0; j + 1 < rows; ++j)
        for (uint32_t i = 0; i + 1 < cols; ++i) {
            const uint16_t a = static_cast<uint16_t>(j * cols + i), b = static_cast<uint16_t>(a + 1),
                           c = static_cast<uint16_t>(a + cols), d = static_cast<uint16_t>(c + 1);
            // Both triangles of a cell turn the same way, so culling treats them alike. With 3
            // columns, the second cell of the top row has corners 1, 2, 4 and 5 and gives 1 2 4
            // and 4 2 5.
            for (uint16_t v : {a, b, c, c, b, d}) g.indices.push_back(v);
        }
    return g;
}

void DrawGrid(Scene& s, uint32_t fvf, const Grid& g) {
    s.dev->SetVertexShader(fvf);
    s.dev->BeginScene();
    EXPECT_EQ(s.dev->DrawIndexedPrimitiveUP(PT_TRIANGLELIST, 0, g.cols * g.rows,
                                            static_cast<uint32_t>(g.indices.size() / 3), g.indices.data(),
                                            FMT_INDEX16, g.vertices.data(), g.stride),
              OK);
    s.dev->EndScene();
}

// Maps the viewport's left edge to -1 and its right edge to 1: with X 0 and Width 64, pixel 48
// gives 96 / 64 - 1 = 0.5.
float ClipX(const Viewport& vp, float px) { return (px - static_cast<float>(vp.X)) * 2.0f / vp.Width - 1.0f; }

// Pixels count downwards while clip space points up, hence the subtraction: with Y 0 and Height
// 64, pixel 16 gives 1 - 0.5 = 0.5.
float ClipY(const Viewport& vp, float py) {
    return 1.0f - (py - static_cast<float>(vp.Y)) * 2.0f / vp.Height;
}

uint32_t ExpectAtVertex(const DeviceState& s, uint32_t fvf, const void* vertex,
                        const Image* const textures[4], uint32_t dst, bool* passes) {
    const ffref::VertexOut v = ffref::ProcessVertex(s, ffref::ReadVertex(fvf, vertex));
    ffref::PixelIn in;
    in.diffuse = v.diffuse;
    in.specular = v.specular;
    in.fog = v.fog;
    in.eyeZ = v.eyeZ;
    for (uint32_t st = 0; st < 4; ++st) {
        // A stage without an image samples as opaque white.
        in.texture[st] = {1, 1, 1, 1};
        if (!textures || !textures[st]) continue;
        float c[3];
        ffref::StageCoord(s, st, v.tex[st], c);
        const Image& t = *textures[st];
        const bool linear = s.stageState[st][TSS_MAGFILTER] == TEXF_LINEAR;
        in.texture[st] = linear ? ffref::SampleLinearClamped(t.argb.data(), t.width, t.height, c[0], c[1])
                                : ffref::SamplePoint(t.argb.data(), t.width, t.height, c[0], c[1]);
    }
    const ffref::Shaded shaded = ffref::ShadePixel(s, in);
    if (passes) *passes = shaded.passes;
    ffref::Color out = shaded.color;
    if (s.renderState[RS_ALPHABLENDENABLE])
        out =
            ffref::Blend(s.renderState[RS_SRCBLEND], s.renderState[RS_DESTBLEND], out, ffref::FromArgb(dst));
    // A rejected pixel leaves the target untouched, so dst comes back as passed in, without the
    // alpha rule below.
    if (!shaded.passes) return dst;
    // Targets without alpha read it as 1.
    const Format target = s.renderTarget ? CoreAccess::Desc(s.renderTarget).Format : FMT_UNKNOWN;
    const bool alpha = target == FMT_A8R8G8B8 || target == FMT_A1R5G5B5 || target == FMT_A4R4G4B4;
    // On a target without alpha, 0x80112233 becomes 0xFF112233.
    return ffref::ToArgb(out) | (alpha ? 0 : 0xFF000000u);
}

::testing::AssertionResult PixelNear(const Image& image, uint32_t x, uint32_t y, uint32_t expected,
                                     int tolerance) {
    if (x >= image.width || y >= image.height)
        return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is outside the " << image.width
                                             << "x" << image.height << " image";
    const uint32_t got = image.At(x, y);
    if (ChannelDiff(got, expected) <= tolerance) return ::testing::AssertionSuccess();
    char line[128];
    std::snprintf(line, sizeof line, "pixel (%u, %u) is 0x%08X, expected 0x%08X within %d", x, y, got,
                  expected, tolerance);
    return ::testing::AssertionFailure() << line;
}

void WriteArtifacts(const Image& actual, const Image* expected, const std::string& label) {
    const std::string base = artifactDir() + "/" + label;
    tga_Write(base + "_actual.tga", actual);
    // Without an expected image of the same size there is nothing to subtract, so only the actual
    // image is written.
    if (!expected || expected->width != actual.width || expected->height != actual.height) return;
    Image diff = actual;
    for (size_t i = 0; i < diff.argb.size(); ++i) {
        const int d = ChannelDiff(actual.argb[i], expected->argb[i]);
        // Small differences are brightened to be visible: a difference of 3 becomes grey 48, and
        // from 16 upwards it is white.
        const uint32_t v = static_cast<uint32_t>(std::min(255, d * 16));
        diff.argb[i] = 0xFF000000u | v << 16 | v << 8 | v;
    }
    tga_Write(base + "_diff.tga", diff);
}

::testing::AssertionResult NearGolden(const Image& image, const char* name, int tolerance,
                                      double maxBadPercent) {
    const std::string path = std::string(GFX8_GOLDEN_DIR) + "/" + name;
    // While updating, nothing is compared: the test passes if the file could be written.
    if (golden_Updating()) {
        if (!tga_Write(path, image)) return ::testing::AssertionFailure() << "cannot write " << path;
        return ::testing::AssertionSuccess();
    }
    Image golden;
    if (!tga_Read(path, &golden))
        return ::testing::AssertionFailure() << "no golden image " << path << " (run with --update-goldens)";
    return NearImage(image, golden, name, tolerance, maxBadPercent);
}

::testing::AssertionResult NearImage(const Image& image, const Image& golden, const std::string& name,
                                     int tolerance, double maxBadPercent) {
    // Checked first, because the loop below reads both images with one index.
    if (golden.width != image.width || golden.height != image.height) {
        WriteArtifacts(image, nullptr, testLabel());
        return ::testing::AssertionFailure()
               << "the golden image " << name << " is " << golden.width << "x" << golden.height
               << ", the image " << image.width << "x" << image.height;
    }
    size_t bad = 0;
    for (size_t i = 0; i < image.argb.size(); ++i)
        if (ChannelDiff(image.argb[i], golden.argb[i]) > tolerance) ++bad;
    const double pct = 100.0 * static_cast<double>(bad) / static_cast<double>(image.argb.size());
    // With 64 x 64 pixels and a limit of 0.1, 4 bad pixels (0.098%) pass and 5 (0.122%) fail. An
    // empty image gives 0 / 0, which is not a number and fails too.
    if (pct <= maxBadPercent) return ::testing::AssertionSuccess();
    WriteArtifacts(image, &golden, testLabel());
    return ::testing::AssertionFailure()
           << pct << "% of the pixels differ from " << name << " by more than " << tolerance << " (at most "
           << maxBadPercent << "% may); see " << artifactDir() << "/" << testLabel() << "_diff.tga";
}

}  // namespace gfx8test
