// Translated shaders on GL against the interpreter: a row per instruction
// and modifier, each a quad whose vertices all carry the same values, so
// the pixel at its centre shows the shaders' result for those values.
// Also the bone bytes of the skinned shaders, handle reuse, and a pixel
// shader behind the water grid's pre-transformed vertices.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx8/core/report.h"
#include "platform/gfx8/shader/interp.h"
#include "platform/gfx8/x/gfx8x.h"
#include "shader_texts.h"
#include "testkit/ffref.h"
#include "testkit/gfx8test.h"

using namespace gfx8;
using gfx8test::Image;
using gfx8test::kGreen;
using gfx8test::kRed;
using gfx8test::Scene;

namespace {

// The target is tiny because one pixel is read per draw in the table test: (kSide / 2, kSide / 2),
// here (4, 4).
constexpr uint32_t kSide = 8;
// Doubles as the expected value for a discarded pixel: Expect returns it when the interpreter
// kills the pixel or the alpha test rejects it, so it has to be the colour the target was cleared
// to.
constexpr uint32_t kBackground = 0xFF202020;

// Wraps the array so that four floats can be passed by value and written as a braced temporary in
// the calls to With.
struct Vec4 {
    float v[4];
};

// A constant register's value.
struct Reg {
    uint32_t r;
    float v[4];
};

// v0 position, v1 and v2 free, v5 and v6 colours, v7 to v10 four sets.
struct Vtx {
    // The members lie in the order of kDecl with no padding: 12 + 32 + 8 + 64 = 116 bytes, and
    // sizeof(Vtx) is the stride given to the draw. A member added, moved or resized here needs the
    // same change in kDecl and in Inputs.
    float pos[3];
    float a[4], b[4];
    uint32_t diffuse, specular;
    float t[4][4];
};
// The elements follow each other in stream 0, so each offset comes from the sizes before it: v0 at
// 0, v1 at 12, v2 at 28, v5 at 44, v6 at 48, v7 at 52, and so on up to v10 at 100.
const uint32_t kDecl[] = {VSD_STREAM(0),
                          VSD_REG(0, VSDT_FLOAT3),
                          VSD_REG(1, VSDT_FLOAT4),
                          VSD_REG(2, VSDT_FLOAT4),
                          VSD_REG(5, VSDT_COLOR),
                          VSD_REG(6, VSDT_COLOR),
                          VSD_REG(7, VSDT_FLOAT4),
                          VSD_REG(8, VSDT_FLOAT4),
                          VSD_REG(9, VSDT_FLOAT4),
                          VSD_REG(10, VSDT_FLOAT4),
                          VSD_END};

// Fog comes from v1.x, so a pixel shader's case picks its fog factor through the first component
// it hands to With.
const char* kPassVs =
    "vs.1.1\nmov oPos, v0\nmov oD0, v5\nmov oD1, v6\nmov oT0, v7\nmov oT1, v8\nmov oT2, v9\nmov oT3, v10\n"
    "mov oFog.x, v1.x\n";

// Returns the token stream as 32-bit words. A failed assembly is reported here and gives an empty
// vector, which the table test asserts on before it creates the vertex shader.
std::vector<uint32_t> Assemble(const std::string& text) {
    XBuffer* code = nullptr;
    if (gfx8x_AssembleShader(text.data(), static_cast<uint32_t>(text.size()), 0, nullptr, &code, nullptr) !=
        OK) {
        ADD_FAILURE() << "does not assemble: " << text;
        return {};
    }
    const uint32_t* w = static_cast<const uint32_t*>(code->GetBufferPointer());
    // GetBufferSize counts bytes, hence the division by 4. The words are copied out before Release
    // because the pointer belongs to the buffer.
    std::vector<uint32_t> out(w, w + code->GetBufferSize() / 4);
    code->Release();
    return out;
}

// Turns the same words the device receives into the program the interpreter runs, so both sides of
// a comparison start from one token stream. A decoding error fails the test but does not stop it.
shader::Program Decode(const std::vector<uint32_t>& block) {
    shader::Program p;
    std::string why;
    EXPECT_TRUE(shader::ir_Decode(block.data(), block.size(), &p, &why)) << why;
    return p;
}

// A stage's texture: a 2D image, or a cube of one colour a face.
struct Tex {
    // A default Tex, with argb empty, stands for a stage without a texture: the tests bind null
    // there. It keeps the index in a texture list equal to the stage number.
    uint32_t w = 0, h = 0;
    std::vector<uint32_t> argb;  // a cube: its six faces
    bool cube = false;
};

// The caller owns the returned texture and releases it. Null comes back when the cube cannot be
// created.
BaseTexture* MakeTex(Scene& s, const Tex& t) {
    if (!t.cube) return s.MakeTexture(t.w, t.h, FMT_A8R8G8B8, t.argb);
    CubeTexture* c = nullptr;
    if (s.dev->CreateCubeTexture(1, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, &c) != OK) return nullptr;
    for (uint32_t f = 0; f < 6; ++f) {
        LockedRect lr{};
        if (c->LockRect(f, 0, &lr, nullptr, 0) != OK) continue;
        // A face is 1 by 1 in a 32-bit format, so its whole content is these four bytes and the
        // pitch does not matter.
        std::memcpy(lr.pBits, &t.argb[f], 4);
        c->UnlockRect(f, 0);
    }
    return c;
}

// The oracle's texture reads: point sampled, wrapped; cubes by face.
class TexSampler : public shader::Sampler {
public:
    // Holds a reference, so the vector has to outlive the sampler; a temporary list would dangle.
    explicit TexSampler(const std::vector<Tex>& t) : tex_(t) {}
    void Sample(uint32_t stage, const float coord[3], float out[4]) override {
        // A stage past the list, or one with an empty Tex, reads as opaque black.
        ffref::Color c{0, 0, 0, 1};
        if (stage < tex_.size() && !tex_[stage].argb.empty()) {
            const Tex& t = tex_[stage];
            if (t.cube) {
                uint32_t face = 0;
                float u = 0, v = 0;
                // The coordinate is a direction here. CubeFace also yields a position on the face,
                // which is dropped because a face has a single colour.
                ffref::CubeFace(coord, &face, &u, &v);
                c = ffref::FromArgb(t.argb[face]);
            } else {
                c = ffref::SamplePoint(t.argb.data(), t.w, t.h, coord[0], coord[1]);
            }
        }
        out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a;
    }

private:
    const std::vector<Tex>& tex_;
};

// Maps a byte to 0..1 by dividing by 255, so 0x80 becomes about 0.502 and not exactly one half.
// The shift binds tighter than the mask, so the byte is moved down first and then cut out.
float Channel(uint32_t argb, int shift) { return static_cast<float>(argb >> shift & 0xFF) / 255.0f; }

// The vertex as the shader's input registers.
void Inputs(const Vtx& v, float in[16][4]) {
    // Sixteen registers of 16 bytes. The size is spelled out because the parameter is really a
    // pointer, and sizeof would give the pointer's size.
    std::memset(in, 0, 16 * 16);
    // A register fed with fewer than four floats has w = 1. This matters for v0, which gets three;
    // the copies below overwrite the w of the others.
    for (auto* r : {in[0], in[1], in[2], in[5], in[6], in[7], in[8], in[9], in[10]}) r[3] = 1.0f;
    std::memcpy(in[0], v.pos, 12);
    std::memcpy(in[1], v.a, 16);
    std::memcpy(in[2], v.b, 16);
    // k = 0 fills v5 from the diffuse colour and k = 1 fills v6 from the specular one. Registers
    // are in red, green, blue, alpha order while the packed value is ARGB, which gives the shifts
    // 16, 8, 0, 24.
    for (int k = 0; k < 2; ++k) {
        const uint32_t c = k ? v.specular : v.diffuse;
        in[5 + k][0] = Channel(c, 16), in[5 + k][1] = Channel(c, 8), in[5 + k][2] = Channel(c, 0),
               in[5 + k][3] = Channel(c, 24);
    }
    // One copy of 64 bytes runs on through v7, v8, v9 and v10, as the registers are adjacent.
    std::memcpy(in[7], v.t, sizeof v.t);
}

// Bits, so that a case can combine them. The table test turns each one into device state and
// Expect applies the same effect to the oracle's colour; a new flag needs both halves.
enum : uint32_t { FOG = 1, ALPHATEST = 2, PROJECT1 = 4 };

// One row of the table. The position in v is ignored, since DrawQuad writes the corners itself,
// and tex is indexed by stage.
struct Case {
    const char* name;
    std::string vs;  // empty: the pass-through shader
    std::string ps;  // empty: the fixed-function fragment half showing the diffuse colour
    Vtx v;
    std::vector<Reg> vsConst, psConst;
    std::vector<Tex> tex;
    uint32_t flags;
};

// What the oracle says the centre pixel shows.
uint32_t Expect(const Case& c, const DeviceState& s, const shader::Program& vs, const shader::Program* ps) {
    // The order below follows the pipeline: vertex program, pixel program or plain diffuse, clamp,
    // fog, then alpha test. The constants come from the device's own state, so clamping or storing
    // them is the device's part and reading them the interpreter's.
    float in[16][4];
    Inputs(c.v, in);
    shader::VertexOut out;
    shader::Interp::Vertex(vs, s.vertexConstants, in, &out);
    float color[4];
    std::memcpy(color, out.d[0], 16);
    if (ps) {
        shader::PixelIn pin{};
        std::memcpy(pin.t, out.t, sizeof pin.t);
        std::memcpy(pin.v, out.d, sizeof pin.v);
        // The count 3 makes stage 1 divide by its third component, matching the TTFF_PROJECTED | 3
        // the test sets on the device.
        if (c.flags & PROJECT1) pin.projected[1] = 3;
        TexSampler sampler(c.tex);
        // A false return means the pixel was killed, so what the target held before the draw is
        // expected.
        if (!shader::Interp::Pixel(*ps, s.pixelConstants, pin, &sampler, color)) return kBackground;
        // Registers can leave 0..1, and the colour has to be clamped before fog mixes it: a red of
        // 2 at f = 0.5 would otherwise give 1 instead of 0.5.
        for (float& x : color) x = std::min(std::max(x, 0.0f), 1.0f);
    }
    if (c.flags & FOG) {
        // The factor is the share of the shaded colour that stays: 1 leaves it untouched and 0
        // gives pure fog colour. The blue below has to equal the RS_FOGCOLOR set by the test.
        const float f = std::min(std::max(out.fog, 0.0f), 1.0f);
        const float fogColor[3] = {0, 0, 1};
        for (int i = 0; i < 3; ++i) color[i] = f * color[i] + (1 - f) * fogColor[i];
    }
    // Alpha is rounded to a byte before it is compared with the reference 0x80, so 128/255 passes
    // exactly at the boundary. Fog above has left alpha alone.
    if ((c.flags & ALPHATEST) && !(static_cast<int>(color[3] * 255.0f + 0.5f) >= 0x80)) return kBackground;
    // Alpha comes out as 0xFF whatever the shaders produced, so a case checks alpha through the
    // alpha test or by moving it into a colour channel.
    return ffref::ToArgb({color[0], color[1], color[2], color[3]}) | 0xFF000000u;
}

// The neutral vertex: mid-grey diffuse, black specular, texture sets of (0, 0, 0, 1) and v1 and v2
// zero. Cases start from it and change what they examine.
Vtx Plain() {
    Vtx v{};
    v.diffuse = 0xFF808080;
    v.specular = 0xFF000000;
    for (auto& t : v.t) t[3] = 1.0f;
    return v;
}

// Replaces v1 and also the diffuse colour, which falls back to grey unless it is passed. A caller
// that wants to keep the vertex's own diffuse has to hand it in again.
Vtx With(Vtx v, Vec4 a, uint32_t diffuse = 0xFF808080) {
    std::memcpy(v.a, a.v, 16);
    v.diffuse = diffuse;
    return v;
}

// Four different texels, so a read from the wrong one changes the result. The last has alpha 0x80,
// the reference of the alpha test.
const Tex kGrey2x2{2, 2, {0xFFC08040, 0xFF40C080, 0xFF8040C0, 0x80FFFFFF}, false};
// Row by row from the top: red, green, then blue, white. Coordinates (0.75, 0.25) therefore read
// green.
const Tex kRamp2x2{2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}, false};
const Tex kNormal1{1, 1, {0xFF8080FF}, false};  // (0, 0, 1) as t0_bx2, near enough
// One colour a face in the order of the face index, so the colour on screen tells which face was
// picked.
const Tex kFaces{1, 1, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFFFF00FF, 0xFF00FFFF}, true};

Case C(const char* name, std::string vs, std::string ps, const Vtx& v, std::vector<Reg> vsConst,
       std::vector<Reg> psConst, std::vector<Tex> tex, uint32_t flags) {
    return Case{name,           std::move(vs), std::move(ps), v, std::move(vsConst), std::move(psConst),
                std::move(tex), flags};
}

// A vertex shader's case, drawn with the fixed-function fragment half.
Case V(const char* name, std::string vs, const Vtx& v, std::vector<Reg> vsConst, std::vector<Reg> psConst,
       std::vector<Tex> tex, uint32_t flags) {
    return C(name, std::move(vs), "", v, std::move(vsConst), std::move(psConst), std::move(tex), flags);
}

std::vector<Case> Cases() {
    std::vector<Case> k;
    const Vtx plain = Plain();
    // Vertex shaders, with the fixed-function fragment half.
    k.push_back(V(
        "mov add sub mul mad", "vs.1.1\nmov oPos, v0\nmad r0, v1, c0, v2\nsub r1, r0, c1\nmul oD0, r1, c2",
        [&] {
            Vtx v = plain;
            // Traced: the mad gives (0.35, 0.7, 0.55, 1.15), the subtraction of c1 gives (0.25,
            // 0.5, 0.55, 0.65), and c2 scales that to (0.5, 0.5, 0.825, 0.65).
            const float a[4] = {0.5f, 0.25f, 1, 0.75f}, b[4] = {0.1f, 0.2f, 0.3f, 0.4f};
            std::memcpy(v.a, a, 16), std::memcpy(v.b, b, 16);
            return v;
        }(),
        {{0, {0.5f, 2, 0.25f, 1}}, {1, {0.1f, 0.2f, 0, 0.5f}}, {2, {2, 1, 1.5f, 1}}}, {}, {}, 0));
    // The dp4 gives 0.1 + 0.1 + 0.1 + 0.3 = 0.6 in red, the dp3 gives 0.5 - 0.25 + 0.25 = 0.5. The
    // 9 in c1.w would swamp the dp3 if the fourth component took part.
    k.push_back(V("dp3 dp4", "vs.1.1\nmov oPos, v0\ndp4 oD0.x, v1, c0\ndp3 oD0.yzw, v1, c1",
                  With(plain, Vec4{{0.5f, 0.25f, 0.125f, 1}}),
                  {{0, {0.2f, 0.4f, 0.8f, 0.3f}}, {1, {1, -1, 2, 9}}}, {}, {}, 0));
    // c0.yz reads as y, z, z, z, so the colour is (0.3, 0.6, 0.6).
    k.push_back(V("short swizzles repeat their last component",
                  "vs.1.1\nmov oPos, v0\nmov r0, c0.yz\nmov oD0, r0", plain, {{0, {0.1f, 0.3f, 0.6f, 0.9f}}},
                  {}, {}, 0));
    // An infinity cannot be shown as a colour, so slt compares it with 1e30 and writes 1 when the
    // result is larger. The rsq of -4 is 1 / sqrt(4) = 0.5.
    k.push_back(
        V("rcp and rsq of 0 are +inf, rsq of |x|",
          "vs.1.1\nmov oPos, v0\nrcp r0, c0.x\nrsq r1, c0.y\nslt oD0.x, c1.x, r0.x\nslt oD0.y, c1.x, r1.y\n"
          "rsq oD0.z, c0.z\nrcp oD0.w, c0.w",
          plain, {{0, {0, 0, -4, 4}}, {1, {1e30f, 0, 0, 0}}}, {}, {}, 0));
    // dst yields (1, 0.5 * 0.5, 0.25, 0.75), which c2 scales to (0.5, 0.5, 0.25, 0.75). The 9s sit
    // in components the instruction must ignore.
    k.push_back(V("dst", "vs.1.1\nmov oPos, v0\ndst r0, c0, c1\nmul oD0, r0, c2", plain,
                  {{0, {9, 0.5f, 0.25f, 9}}, {1, {9, 0.5f, 9, 0.75f}}, {2, {0.5f, 2, 1, 1}}}, {}, {}, 0));
    // The scales in c2 bring the results into the visible range: lit's z is 0.5 to the power 3 =
    // 0.125, doubled to 0.25; exp of -1 is 0.5; log of 8 is 3, quartered to 0.75; frc of 2.75 is
    // 0.75.
    k.push_back(V("lit exp log frc",
                  "vs.1.1\nmov oPos, v0\nlit r0, c0\nexp r1.x, c1.x\nlog r2.x, c1.y\nfrc r3, c1\n"
                  "mul oD0.x, r0.z, c2.x\nmul oD0.y, r1.x, c2.y\nmul oD0.z, r2.x, c2.z\nmov oD0.w, r3.w",
                  plain, {{0, {0.5f, 0.5f, 0, 3}}, {1, {-1, 8, 0, 2.75f}}, {2, {2, 1, 0.25f, 0}}}, {}, {},
                  0));
    // expp puts the fraction of 2.5 in y, 0.5, and logp the mantissa of 12 = 1.5 * 8, so red is
    // 0.75. Green is 0 since 0.25 >= 0.5 fails, and blue is min 0.1 plus max 0.6 = 0.7.
    k.push_back(V("expp logp min max slt sge",
                  "vs.1.1\nmov oPos, v0\nexpp r0, c0.x\nlogp r1, c0.y\nmin r2, c1, c2\n"
                  "max r3, c1, c2\nmul oD0.x, r0.y, r1.y\nsge oD0.y, c1.x, c2.x\nadd oD0.z, r2.z, r3.w\nslt "
                  "oD0.w, c1.w, c2.w",
                  plain, {{0, {2.5f, 12, 0, 0}}, {1, {0.25f, 0, 0.1f, 0.2f}}, {2, {0.5f, 0, 0.3f, 0.6f}}}, {},
                  {}, 0));
    // Each row is the next constant after the one named. c4 to c7 are the identity, so the quad
    // stays in place; c8 to c10 give (0.2, 0.5 * 0.2 + 0.5 * 0.4 = 0.3, 0.6).
    k.push_back(V("m4x4 m3x3 on consecutive constants",
                  "vs.1.1\nm4x4 oPos, v0, c4\nm3x3 r0, c0, c8\nmov oD0, r0", plain,
                  {{0, {0.2f, 0.4f, 0.6f, 0}},
                   {4, {1, 0, 0, 0}},
                   {5, {0, 1, 0, 0}},
                   {6, {0, 0, 1, 0}},
                   {7, {0, 0, 0, 1}},
                   {8, {1, 0, 0, 0}},
                   {9, {0.5f, 0.5f, 0, 0}},
                   {10, {0, 0, 1, 0.5f}}},
                  {}, {}, 0));
    k.push_back(
        V("oD0 saturates", "vs.1.1\nmov oPos, v0\nmov oD0, c0", plain, {{0, {-1, 2, 0.5f, 1}}}, {}, {}, 0));
    // 2.75 floors to 2 and selects c5. Rounding to 3 would select c6, which is white.
    k.push_back(V("a0.x floors", "vs.1.1\nmov oPos, v0\nmov a0.x, v1.x\nmov oD0, c[a0.x + 3]",
                  With(plain, Vec4{{2.75f, 0, 0, 0}}), {{5, {0.2f, 0.4f, 0.6f, 1}}, {6, {1, 1, 1, 1}}}, {},
                  {}, 0));
    // 6 + 90 = 96, one past the last register, so c0 alone remains. c95 is set to white so that an
    // index clamped to the end would show.
    k.push_back(
        V("c[a0.x + n] past c95 reads 0", "vs.1.1\nmov oPos, v0\nmov a0.x, v1.x\nadd oD0, c[a0.x + 90], c0",
          With(plain, Vec4{{6, 0, 0, 0}}), {{0, {0.25f, 0.5f, 0.75f, 1}}, {95, {1, 1, 1, 1}}}, {}, {}, 0));
    // -3.5 floors to -4 and the index is -2. Clamping it to c0 would add c0 twice and double the
    // colour.
    k.push_back(
        V("c[a0.x + n] below c0 reads 0", "vs.1.1\nmov oPos, v0\nmov a0.x, v1.x\nadd oD0, c[a0.x + 2], c0",
          With(plain, Vec4{{-3.5f, 0, 0, 0}}), {{0, {0.25f, 0.5f, 0.75f, 1}}, {1, {1, 1, 1, 1}}}, {}, {}, 0));
    // A quarter of yellow plus three quarters of the blue fog gives (0.25, 0.25, 0.75); a factor
    // taken the other way round would give (0.75, 0.75, 0.25).
    k.push_back(V("oFog is the fog factor", "vs.1.1\nmov oPos, v0\nmov oD0, c0\nmov oFog.x, c1.x", plain,
                  {{0, {1, 1, 0, 1}}, {1, {0.25f, 0, 0, 0}}}, {}, {}, FOG));
    // (0.75, 0.25) is column 1 of row 0, the green texel. The white diffuse colour would show if
    // the texture were not used.
    k.push_back(V("oT0 through the fixed-function stages",
                  "vs.1.1\nmov oPos, v0\nmov oD0, c0\nmov oT0.xy, c1", plain,
                  {{0, {1, 1, 1, 1}}, {1, {0.75f, 0.25f, 0, 0}}}, {}, {kRamp2x2}, 0));

    // Pixel shaders, behind the pass-through vertex shader.
    Vtx tex = plain;
    // With a 2 by 2 texture set 0 lands on texel 0 and set 1 on texel 3, so swapped sets would
    // read different texels.
    tex.t[0][0] = 0.25f, tex.t[0][1] = 0.25f;
    tex.t[1][0] = 0.75f, tex.t[1][1] = 0.75f;
    tex.diffuse = 0xC0806040;
    tex.specular = 0x40204060;
    // t1 reads the white texel, so the sum passes 1: red is about 0.753 * 0.502 + 1, clamped to 1.
    k.push_back(C("tex, mul, add", "", "ps.1.1\ntex t0\ntex t1\nmul r0, t0, v0\nadd r0, r0, t1", tex, {}, {},
                  {kGrey2x2, kGrey2x2}, 0));
    // For red, t0 = 0.753 gives 0.506 as _bx2, and minus v0's bias of 0.002 leaves 0.504. r1 is
    // 0.247 + 0.125 = 0.373, and the product is about 0.188.
    k.push_back(C("_bx2 _bias 1- and negation", "",
                  "ps.1.1\ntex t0\nadd r0, t0_bx2, -v0_bias\nadd r1, 1-t0, v1\nmul r0, r0, r1", tex, {}, {},
                  {kGrey2x2}, 0));
    // The red sum is about 1.002, times 4 about 4.01, clamped to 1; multiplied by 0.25 it gives
    // 0.25. Without the clamp between the instructions the product would be 1. The other channels
    // clamp too, so the result is c1.
    k.push_back(C("_x4 results clamp to 1 before they are read", "",
                  "ps.1.1\ndef c0, .5, .5, .5, .5\nadd_x4 r1, c0, v0\nmul r0, r1, c1", tex, {},
                  {{1, {0.25f, 0.5f, 0.75f, 1}}}, {}, 0));
    // Red is 2 * 0.502 * 0.502 - 0.502 / 2, about 0.253. The last two instructions form a pair,
    // one writing the colour and the other the alpha.
    k.push_back(C("_x2 _d2 _sat", "",
                  "ps.1.1\nmul_x2 r0, v0, v0\nmov_d2 r1, v0\nsub_sat r0.rgb, r0, r1\n+mov r0.a, r1", tex, {},
                  {}, {}, 0));
    // c0 keeps the shader's own values, and c1 and c2 clamp to (1, 1, 1, 0.5) and (-1, 0.25, 0,
    // 0). Green is 0.25 * 1 + 0.25 = 0.5; an unclamped c1 would give 0.75.
    k.push_back(C("def wins over set constants, set ones clamp", "",
                  "ps.1.1\ndef c0, 0.5, 0.25, 0.125, 1\nmul r0, c0, c1\nadd r0, r0, c2", plain, {},
                  {{0, {1, 1, 1, 1}}, {1, {4, 2, 1, 0.5f}}, {2, {-3, 0.25f, 0, 0}}}, {}, 0));
    // The colour half must see the alpha from before the pair, 0xC0 from v0, and so gives that
    // grey. Reading the new alpha would give 0.1.
    k.push_back(C("co-issued halves read before they write", "",
                  "ps.1.1\ndef c1, 0, 0, 0, 0.1\nmov r0, v0\nmov r0.a, c1\n+mov r0.rgb, r0.a", tex, {}, {},
                  {}, 0));
    // c0.a = 0.75 is above 0.5, so cnd takes v0. The dp3 is about 0.502 and weighs v0 against v1:
    // red is about 0.502 * 0.502 + 0.498 * 0.125 = 0.315.
    k.push_back(
        C("dp3 lrp cnd", "",
          "ps.1.1\ndef c0, 0.2, 0.4, 0.6, 0.75\ntex t0\ndp3 r1, t0, c0\nmov r0, c0\ncnd r0, r0.a, v0, t0\n"
          "lrp r0, r1, r0, v1",
          tex, {}, {}, {kGrey2x2}, 0));
    // Set 1 is (0.75, 0.75, 0) with nothing below zero, so the pixel stays and shows set 0 as a
    // colour, (0.25, 0.25, 0).
    k.push_back(C("texcoord and texkill that passes", "", "ps.1.1\ntexcoord t0\ntexkill t1\nmov r0, t0", tex,
                  {}, {}, {}, 0));
    Vtx killed = tex;
    // One negative component is enough to discard the pixel, and z is the last one texkill looks
    // at in ps.1.1, so a test of x and y alone would be caught.
    killed.t[1][2] = -0.5f;
    k.push_back(C("texkill", "", "ps.1.1\ntexcoord t0\ntexkill t1\nmov r0, t0", killed, {}, {}, {}, 0));
    Vtx proj = tex;
    proj.t[1][0] = 1.5f, proj.t[1][1] = 0.5f, proj.t[1][2] = 2.0f;  // (0.75, 0.25) once divided by z
    // Divided, the coordinates read the green texel. Undivided, (1.5, 0.5) would wrap to (0.5,
    // 0.5) and read the white one. The empty Tex keeps the texture on stage 1.
    k.push_back(C("a projected stage divides by its count's component", "", "ps.1.1\ntex t1\nmov r0, t1",
                  proj, {}, {}, {Tex{}, kRamp2x2}, PROJECT1));
    Vtx dir = tex;
    // The largest component is x and it is negative, so the lookup picks the -x face while stage 0
    // still reads a 2D texture.
    dir.t[1][0] = -1.0f, dir.t[1][1] = 0.25f, dir.t[1][2] = 0.5f;
    k.push_back(C("cube and 2D samplers", "", "ps.1.1\ntex t0\ntex t1\nmul r0, t0, t1", dir, {}, {},
                  {kGrey2x2, kFaces}, 0));
    Vtx m32 = tex;
    m32.t[1][0] = 0.0f, m32.t[1][1] = 0.0f, m32.t[1][2] = 0.75f;  // u = 0.75 n.z
    m32.t[2][0] = 0.0f, m32.t[2][1] = 0.0f, m32.t[2][2] = 0.25f;  // v = 0.25 n.z
    k.push_back(
        C("texm3x2tex", "", gfx8test::WaterPs(), m32, {}, {}, {kNormal1, Tex{}, kRamp2x2, kGrey2x2}, 0));
    Vtx spec = tex;
    const float rows[3][4] = {{1, 0, 0, 0.2f}, {0, 1, 0, -0.9f}, {0, 0, 1, 0.3f}};
    // Fills sets 1 to 3 with an identity matrix whose w column is the eye vector (0.2, -0.9, 0.3).
    // Reflected about a normal of (0, 0, 1) it becomes (-0.2, 0.9, 0.3), whose largest component
    // is +y.
    std::memcpy(spec.t[1], rows, sizeof rows);
    k.push_back(C("texm3x3vspec with the eye vector from the w components", "", gfx8test::ModelPs(6), spec,
                  {}, {}, {kNormal1, Tex{}, Tex{}, kFaces}, 0));
    // v1.x carries the fog factor 0.375. The diffuse colour is passed again because With would
    // reset it to grey.
    k.push_back(C("fog after a pixel shader", "", "ps.1.1\ntex t0\nmov r0, t0",
                  With(tex, Vec4{{0.375f, 0, 0, 0}}, tex.diffuse), {}, {}, {kGrey2x2}, FOG));
    Vtx low = tex;
    low.t[0][0] = 0.75f, low.t[0][1] = 0.75f;  // the texel of alpha 0x80
    k.push_back(C("the alpha test after a pixel shader passes", "", "ps.1.1\ntex t0\nmov r0, t0", low, {}, {},
                  {kGrey2x2}, ALPHATEST));
    // The texel's alpha 0x80 times v1's alpha 0x40 is about 32 of 255, below the reference, so the
    // background is expected.
    k.push_back(C("the alpha test after a pixel shader fails", "", "ps.1.1\ntex t0\nmul r0, t0, v1", low, {},
                  {}, {kGrey2x2}, ALPHATEST));
    return k;
}

class GlShader : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(s.Ok());
        // While a test of this fixture runs, a line the library logs is a failure, so a draw that
        // reports trouble cannot pass on its pixel alone. The lambda captures nothing because it
        // must convert to a plain function pointer.
        gfx8_SetLogHook([](const char* line) { ADD_FAILURE() << line; });
    }
    void TearDown() override { gfx8_SetLogHook(nullptr); }

    // A quad over the whole target, every vertex with v's values.
    void DrawQuad(const Vtx& v) {
        // The position is overwritten for each corner and the rest stays equal, so interpolation
        // gives the same values at any pixel of the quad. The corners are in clip space, in strip
        // order: top left, top right, bottom left, bottom right.
        Vtx q[4] = {v, v, v, v};
        const float corners[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
        for (int i = 0; i < 4; ++i)
            q[i].pos[0] = corners[i][0], q[i].pos[1] = corners[i][1], q[i].pos[2] = 0.5f;
        s.dev->BeginScene();
        EXPECT_EQ(s.dev->DrawPrimitiveUP(PT_TRIANGLESTRIP, 2, q, sizeof(Vtx)), OK);
        s.dev->EndScene();
    }

    Scene s{kSide, kSide};
};

// Runs every case on one device: assemble, create, set constants, textures and states, draw, then
// compare the centre pixel with the interpreter. As the device is shared, a case must set or undo
// whatever state another case could change.
TEST_F(GlShader, TranslationMatchesTheInterpreter) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const std::vector<uint32_t> vsCode = Assemble(c.vs.empty() ? kPassVs : c.vs);
        const bool pixel = !c.ps.empty();
        const std::vector<uint32_t> psCode = pixel ? Assemble(c.ps) : std::vector<uint32_t>{};
        ASSERT_FALSE(vsCode.empty());
        uint32_t vs = 0, ps = 0;
        ASSERT_EQ(s.dev->CreateVertexShader(kDecl, vsCode.data(), &vs, 0), OK);
        if (pixel) {
            ASSERT_EQ(s.dev->CreatePixelShader(psCode.data(), &ps), OK);
        }
        for (const Reg& r : c.vsConst) s.dev->SetVertexShaderConstant(r.r, r.v, 1);
        for (const Reg& r : c.psConst) s.dev->SetPixelShaderConstant(r.r, r.v, 1);
        std::vector<BaseTexture*> textures;
        // Null entries are kept in the list so that the index stays the stage number for the
        // clean-up below.
        for (uint32_t i = 0; i < c.tex.size(); ++i) {
            BaseTexture* t = c.tex[i].argb.empty() ? nullptr : MakeTex(s, c.tex[i]);
            textures.push_back(t);
            s.dev->SetTexture(i, t);
        }
        s.FlatColor();
        // A vertex-only case with a texture checks the coordinates in oT0, so stage 0 is switched
        // from the diffuse colour to the texture.
        if (!pixel && !c.tex.empty())
            s.Stage(0, TOP_SELECTARG1, TA_TEXTURE, TA_CURRENT, TOP_SELECTARG1, TA_TEXTURE, TA_CURRENT);
        // Both settings of each flag are written, on and off, so a case does not inherit fog or
        // the alpha test from the one before.
        s.dev->SetRenderState(RS_FOGENABLE, c.flags & FOG ? 1 : 0);
        s.dev->SetRenderState(RS_FOGCOLOR, 0xFF0000FF);
        s.dev->SetRenderState(RS_FOGVERTEXMODE, FOG_LINEAR);
        s.dev->SetRenderState(RS_ALPHATESTENABLE, c.flags & ALPHATEST ? 1 : 0);
        s.dev->SetRenderState(RS_ALPHAREF, 0x80);
        s.dev->SetRenderState(RS_ALPHAFUNC, CMP_GREATEREQUAL);
        s.dev->SetTextureStageState(1, TSS_TEXTURETRANSFORMFLAGS,
                                    c.flags & PROJECT1 ? TTFF_PROJECTED | 3 : 0);
        s.Clear(kBackground);
        s.dev->SetVertexShader(vs);
        // Handle 0 selects the fixed-function fragment half.
        s.dev->SetPixelShader(ps);
        DrawQuad(c.v);
        const shader::Program vsProgram = Decode(vsCode);
        const shader::Program psProgram = pixel ? Decode(psCode) : shader::Program{};
        uint32_t want;
        if (!pixel && !c.tex.empty()) {
            // The fixed-function stage shows the texture at oT0.
            float in[16][4];
            Inputs(c.v, in);
            shader::VertexOut out;
            shader::Interp::Vertex(vsProgram, s.State().vertexConstants, in, &out);
            // The 2, 2 is the size of kRamp2x2, the texture of the one case that comes here. A
            // vertex-only case with another size would need its own width and height passed.
            want = ffref::ToArgb(ffref::SamplePoint(c.tex[0].argb.data(), 2, 2, out.t[0][0], out.t[0][1])) |
                   0xFF000000u;
        } else {
            want = Expect(c, s.State(), vsProgram, pixel ? &psProgram : nullptr);
        }
        EXPECT_PIXEL(s.Snapshot(), kSide / 2, kSide / 2, want, 1);
        s.dev->SetVertexShader(0);
        s.dev->SetPixelShader(0);
        s.dev->DeleteVertexShader(vs);
        if (ps) s.dev->DeletePixelShader(ps);
        // Each stage is unbound first, then the reference from MakeTex is given up.
        for (uint32_t i = 0; i < textures.size(); ++i) {
            s.dev->SetTexture(i, nullptr);
            if (textures[i]) textures[i]->Release();
        }
        // Constants would otherwise carry over: the case that sets c95 to white, for one, would
        // change later reads through a0.x. All 96 vertex and 8 pixel registers go back to zero.
        static const float kZero[96][4] = {};
        s.dev->SetVertexShaderConstant(0, kZero, 96);
        s.dev->SetPixelShaderConstant(0, kZero, 8);
        s.dev->SetTextureStageState(1, TSS_TEXTURETRANSFORMFLAGS, 0);
    }
}

}  // namespace

namespace {

// Bone bytes read as a colour: fragment 3 with c9.x = 1023 turns byte b
// into the offset 4b, and a vertex whose only weight is w2 (v1.z) takes
// its position from the palette entry of its third bone byte, the
// colour's x (red). Bone b places its quad in column b; a byte whose
// entry lies past c95 reads zeros and draws nothing.
TEST(GlShaderBones, BoneBytesPickTheirPaletteEntries) {
    // 32 pixels make two columns for each of the 16 bones.
    constexpr uint32_t kW = 32, kH = 8;
    Scene s(kW, kH);
    ASSERT_TRUE(s.Ok());
    struct Skinned {
        float pos[3], w[3];
        uint32_t bones;
        float n[3];
        uint32_t color;
        float t0[2], t1[2];
    };
    // This size is the stride of the draw, and the layout has to match the declaration the shader
    // is created with.
    static_assert(sizeof(Skinned) == 60);
    const std::vector<uint32_t> code = Assemble(gfx8test::ModelVs(20));
    uint32_t vs = 0;
    ASSERT_EQ(s.dev->CreateVertexShader(gfx8test::kDeclB, code.data(), &vs, 0), OK);
    float c[96][4] = {};
    for (int i = 0; i < 4; ++i) c[i][i] = 1.0f;  // view x projection: the identity
    // Byte 15 reads as 15 / 255, and times 1023 that is about 60.18, which floors to 60 = 4 * 15.
    // A factor of exactly 1020 would leave the product on the integer, where rounding error could
    // drop the floor by one.
    const float c9[4] = {1023, 1, 0, 0}, c10[4] = {0, 0.5f, 1, 0.25f};
    std::memcpy(c[9], c9, 16), std::memcpy(c[10], c10, 16);
    for (uint32_t b = 0; b < 16; ++b) {
        // Entries take four registers from c32, so bone 15 ends at 32 + 60 + 3 = c95, the last one
        // there is.
        float* m = c[32 + 4 * b];
        // Clip space is 2 wide over 32 pixels, so 0.125 is two pixels. Bone 5 starts at 5 / 8 - 1
        // = -0.375, which is pixel 10.
        m[0] = 0.125f, m[3] = static_cast<float>(b) / 8.0f - 1.0f;  // x: column b, two pixels wide
        m[5] = -1.0f, m[7] = 1.0f;                                  // y: the top four rows
        m[11] = 0.5f;
        m[15] = 1.0f;
    }
    ASSERT_EQ(s.dev->SetVertexShaderConstant(0, c, 96), OK);
    std::vector<Skinned> tris;
    const float corners[6][2] = {{0, 0}, {1, 0}, {0, 1}, {0, 1}, {1, 0}, {1, 1}};
    // Bone 200 is the byte whose entry lies past the constants. Shifted left by 16 the index sits
    // in the red byte, the x component of the register.
    for (uint32_t b : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 13u, 14u, 15u, 200u})
        for (const auto& uv : corners)
            tris.push_back({{uv[0], uv[1], 0}, {0, 0, 1}, b << 16, {0, 0, -1}, 0xFFFFFFFF, {}, {}});
    s.Clear(kBackground);
    s.FlatColor();
    s.dev->SetVertexShader(vs);
    s.dev->BeginScene();
    EXPECT_EQ(s.dev->DrawPrimitiveUP(PT_TRIANGLELIST, static_cast<uint32_t>(tris.size() / 3), tris.data(),
                                     sizeof(Skinned)),
              OK);
    s.dev->EndScene();
    const Image img = s.Snapshot();
    const shader::Program p = Decode(code);
    for (uint32_t q = 0; q < 17; ++q) {
        // Six vertices a bone, so q * 6 is the first of its two triangles. At (0, 0) the palette
        // entry's translation alone decides the position.
        const Skinned& v = tris[q * 6];  // its (0, 0) corner
        float in[16][4] = {};
        // Colour and texture sets keep these defaults, since the position is all that is checked
        // from the interpreter here.
        for (auto& r : in) r[3] = 1.0f;
        std::memcpy(in[0], v.pos, 12);
        std::memcpy(in[1], v.w, 12);
        // A colour reads x = red, y = green, z = blue, w = alpha.
        in[2][0] = Channel(v.bones, 16), in[2][1] = Channel(v.bones, 8), in[2][2] = Channel(v.bones, 0),
        in[2][3] = Channel(v.bones, 24);
        std::memcpy(in[3], v.n, 12);
        shader::VertexOut out;
        shader::Interp::Vertex(p, s.State().vertexConstants, in, &out);
        const uint32_t b = v.bones >> 16;
        SCOPED_TRACE(b);
        if (b >= 16) {
            // With w zero as well, every corner collapses to one point, so there is no pixel to
            // look at.
            for (float x : out.pos) EXPECT_EQ(x, 0.0f);
            continue;
        }
        EXPECT_NEAR(out.pos[0], static_cast<float>(b) / 8.0f - 1.0f, 1e-5);
        EXPECT_NEAR(out.pos[1], 1.0f, 1e-5);
        EXPECT_NEAR(out.pos[3], 1.0f, 1e-5);
        // The two probes cover both columns of the bone, in two of the four rows its quad fills.
        EXPECT_PIXEL(img, 2 * b, 1, 0xFF808080, 1);
        EXPECT_PIXEL(img, 2 * b + 1, 2, 0xFF808080, 1);
    }
    // The quads end after row 3, so row 6 must be untouched across the full width; a stray
    // triangle from bone 200 could show here.
    for (uint32_t x = 0; x < kW; ++x) EXPECT_PIXEL(img, x, 6, kBackground, 0);
    s.dev->SetVertexShader(0);
    s.dev->DeleteVertexShader(vs);
}

// The core hands a freed handle to the next shader: each draws with its
// own program.
TEST(GlShaderHandles, AShaderInAFreedSlotDrawsWithItsOwnProgram) {
    Scene s(kSide, kSide);
    ASSERT_TRUE(s.Ok());
    // Both kinds of shader use c0 for the first program and c1 for the second, with the colours
    // swapped between vertex and pixel constants. A stale program therefore shows the other
    // colour.
    const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1};
    s.dev->SetVertexShaderConstant(0, red, 1);
    s.dev->SetVertexShaderConstant(1, green, 1);
    s.dev->SetPixelShaderConstant(0, green, 1);
    s.dev->SetPixelShaderConstant(1, red, 1);
    s.FlatColor();
    const auto draw = [&](uint32_t vs, uint32_t ps) {
        s.Clear(kBackground);
        s.dev->SetVertexShader(vs);
        s.dev->SetPixelShader(ps);
        Vtx q[4] = {Plain(), Plain(), Plain(), Plain()};
        const float corners[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
        for (int i = 0; i < 4; ++i) q[i].pos[0] = corners[i][0], q[i].pos[1] = corners[i][1];
        s.dev->BeginScene();
        EXPECT_EQ(s.dev->DrawPrimitiveUP(PT_TRIANGLESTRIP, 2, q, sizeof(Vtx)), OK);
        s.dev->EndScene();
        return s.Snapshot();
    };
    const std::vector<uint32_t> a = Assemble("vs.1.1\nmov oPos, v0\nmov oD0, c0\n");
    const std::vector<uint32_t> b = Assemble("vs.1.1\nmov oPos, v0\nmov oD0, c1\n");
    uint32_t first = 0, second = 0;
    ASSERT_EQ(s.dev->CreateVertexShader(kDecl, a.data(), &first, 0), OK);
    EXPECT_PIXEL(draw(first, 0), 4, 4, kRed, 0);
    // The handle is unbound before it is deleted, so that the next creation can take the slot.
    s.dev->SetVertexShader(0);
    ASSERT_EQ(s.dev->DeleteVertexShader(first), OK);
    ASSERT_EQ(s.dev->CreateVertexShader(kDecl, b.data(), &second, 0), OK);
    // Reuse is a precondition of the check that follows: with a different handle, drawing green
    // would prove nothing about a stale program.
    ASSERT_EQ(second, first);
    EXPECT_PIXEL(draw(second, 0), 4, 4, kGreen, 0);

    const std::vector<uint32_t> pa = Assemble("ps.1.1\nmov r0, c0\n");
    const std::vector<uint32_t> pb = Assemble("ps.1.1\nmov r0, c1\n");
    uint32_t p1 = 0, p2 = 0;
    ASSERT_EQ(s.dev->CreatePixelShader(pa.data(), &p1), OK);
    EXPECT_PIXEL(draw(second, p1), 4, 4, kGreen, 0);
    s.dev->SetPixelShader(0);
    ASSERT_EQ(s.dev->DeletePixelShader(p1), OK);
    ASSERT_EQ(s.dev->CreatePixelShader(pb.data(), &p2), OK);
    ASSERT_EQ(p2, p1);
    // Red can come only from the new pixel program, because the old one and the vertex shader's
    // colour both give green.
    EXPECT_PIXEL(draw(second, p2), 4, 4, kRed, 0);
    s.dev->SetVertexShader(0);
    s.dev->SetPixelShader(0);
    s.dev->DeleteVertexShader(second);
    s.dev->DeletePixelShader(p2);
}

// The water shader behind the water grid's pre-transformed vertices (FVF
// 0x1404C4: sets 1 and 2 of three floats), with the grid's fog from the
// specular alpha applied after it.
TEST(GlShaderWater, APixelShaderBehindPreTransformedVertices) {
    Scene s(kSide, kSide);
    ASSERT_TRUE(s.Ok());
    struct WaterVertex {
        float x, y, z, rhw;
        uint32_t diffuse, specular;
        float t0[2], t1[3], t2[3], t3[2];
    };
    static_assert(sizeof(WaterVertex) == 64);
    const std::vector<uint32_t> code = Assemble(gfx8test::WaterPs());
    uint32_t ps = 0;
    ASSERT_EQ(s.dev->CreatePixelShader(code.data(), &ps), OK);
    // The same textures and matrix rows as the texm3x2tex case; stage 1 stays empty because its
    // coordinates are a row of the matrix.
    const std::vector<Tex> tex = {kNormal1, Tex{}, kRamp2x2, kGrey2x2};
    std::vector<BaseTexture*> made;
    for (uint32_t i = 0; i < 4; ++i) {
        made.push_back(tex[i].argb.empty() ? nullptr : MakeTex(s, tex[i]));
        s.dev->SetTexture(i, made.back());
    }
    const WaterVertex v{
        0, 0, 0.5f, 1, 0xC0806040, 0x80000000, {0.5f, 0.5f}, {0, 0, 0.75f}, {0, 0, 0.25f}, {0.25f, 0.25f}};
    WaterVertex quad[4] = {v, v, v, v};
    // Positions are in pixels here, so the far edges are at kSide. Vertices 1 and 3 form the right
    // edge, 2 and 3 the bottom.
    quad[1].x = quad[3].x = kSide;
    quad[2].y = quad[3].y = kSide;
    s.dev->SetRenderState(RS_FOGENABLE, 1);
    s.dev->SetRenderState(RS_FOGCOLOR, 0xFF0000FF);
    s.Clear(kBackground);
    s.dev->SetPixelShader(ps);
    s.Draw(0x1404C4, PT_TRIANGLESTRIP, quad, 4, sizeof(WaterVertex));

    shader::PixelIn in{};
    // No vertex program runs, so the pixel inputs are written out by hand. Components a set does
    // not supply are filled with 0, and w with 1.
    const float t[4][4] = {{0.5f, 0.5f, 0, 1}, {0, 0, 0.75f, 1}, {0, 0, 0.25f, 1}, {0.25f, 0.25f, 0, 1}};
    std::memcpy(in.t, t, sizeof t);
    in.v[0][0] = Channel(v.diffuse, 16), in.v[0][1] = Channel(v.diffuse, 8),
    in.v[0][2] = Channel(v.diffuse, 0), in.v[0][3] = Channel(v.diffuse, 24);
    TexSampler sampler(tex);
    float out[4];
    ASSERT_TRUE(shader::Interp::Pixel(Decode(code), s.State().pixelConstants, in, &sampler, out));
    // The specular alpha 0x80 gives a fog factor of about 0.502.
    const float f = Channel(v.specular, 24);
    ffref::Color want{out[0], out[1], out[2], 1};
    // Clamped first, then mixed, as in Expect. The fog colour is pure blue, so its share 1 - f is
    // added to blue alone.
    want.r = f * std::min(std::max(want.r, 0.0f), 1.0f);
    want.g = f * std::min(std::max(want.g, 0.0f), 1.0f);
    want.b = f * std::min(std::max(want.b, 0.0f), 1.0f) + (1 - f);
    EXPECT_PIXEL(s.Snapshot(), 4, 4, ffref::ToArgb(want), 1);
    s.dev->SetPixelShader(0);
    s.dev->DeletePixelShader(ps);
    for (uint32_t i = 0; i < 4; ++i) {
        s.dev->SetTexture(i, nullptr);
        if (made[i]) made[i]->Release();
    }
}

}  // namespace
