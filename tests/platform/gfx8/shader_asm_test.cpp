// The shader assembler and the IR checks of CreateVertexShader and
// CreatePixelShader, on the null executor.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gfx8_fixture.h"
#include "platform/gfx8/shader/ir.h"
#include "platform/gfx8/x/gfx8x.h"
#include "shader_texts.h"

using namespace gfx8;
using namespace gfx8::shader;

namespace {

// Process lifetime of a test: the lines the log hook saw.
std::vector<std::string> g_lines;

// Fixture for the tests from text to block to device. Each test starts with an empty g_lines, a
// log hook that fills it and an open device. Assemble turns text into the words of a block, and
// Dump decodes such a block and prints it again, so a test can compare the meaning of two
// spellings without knowing the bit layout. Refusals are checked through the return code and the
// lines in g_lines, which is why tests that count lines clear it first.
class ShaderAsm : public gfx8test::Gfx8Test {
protected:
    void SetUp() override {
        Gfx8Test::SetUp();
        g_lines.clear();
        // The hook is in place before Open, so anything logged while the device opens is caught as
        // well. The lambda captures nothing and can therefore only reach a namespace variable such
        // as g_lines.
        gfx8_SetLogHook([](const char* line) { g_lines.emplace_back(line); });
        Open();
    }

    // The block of a text, empty when it does not assemble.
    static std::vector<uint32_t> Assemble(const std::string& text) {
        XBuffer* code = nullptr;
        // No error buffer is asked for; the reason for a failure still arrives through the log
        // hook.
        if (gfx8x_AssembleShader(text.data(), static_cast<uint32_t>(text.size()), 0, nullptr, &code,
                                 nullptr) != OK)
            return {};
        const uint32_t* w = static_cast<const uint32_t*>(code->GetBufferPointer());
        // GetBufferSize counts bytes, so it is divided by 4 to get words. The words are copied
        // because w points into the buffer that the next line releases.
        std::vector<uint32_t> out(w, w + code->GetBufferSize() / 4);
        // A count of 0 shows that the assembler handed over exactly one reference.
        EXPECT_EQ(code->Release(), 0u);
        return out;
    }

    static std::string Dump(const std::vector<uint32_t>& block) {
        Program p;
        std::string why, out;
        // A refusal comes back as text, so a failed comparison prints the decoder's reason instead
        // of a blank.
        if (!ir_Decode(block.data(), block.size(), &p, &why)) return "refused: " + why;
        ir_Dump(p, &out);
        return out;
    }
};

// Sends every helper text through assembly, creation and deletion, and expects no log line at all
// on the way.
TEST_F(ShaderAsm, EveryGameTextAssemblesAndCreates) {
    struct Text {
        std::string name, text;
        const uint32_t* declaration;  // null: a pixel shader
    };
    std::vector<Text> texts;
    // Texts 1 to 15 are created with kDeclA and 16 to 24 with kDeclB. The declaration must fit the
    // registers the shader reads, so a new text has to be put on the right side of this split.
    for (int n = 1; n <= 24; ++n)
        texts.push_back({"ModelVS" + std::to_string(n), gfx8test::ModelVs(n),
                         n <= 15 ? gfx8test::kDeclA : gfx8test::kDeclB});
    for (int n = 1; n <= 9; ++n)
        texts.push_back({"ModelPS" + std::to_string(n), gfx8test::ModelPs(n), nullptr});
    texts.push_back({"light", gfx8test::LightPs(), nullptr});
    texts.push_back({"water", gfx8test::WaterPs(), nullptr});
    texts.push_back({"optics grey", gfx8test::OpticsGreyPs(), nullptr});
    texts.push_back({"optics green", gfx8test::OpticsGreenPs(), nullptr});
    texts.push_back({"optics glow", gfx8test::OpticsGlowPs(), nullptr});
    // 24 vertex texts, 9 numbered pixel texts and 5 named ones make 38. The count catches a loop
    // bound changed by mistake, which would otherwise just test less.
    ASSERT_EQ(texts.size(), 38u);
    for (const Text& t : texts) {
        SCOPED_TRACE(t.name);
        const std::vector<uint32_t> block = Assemble(t.text);
        // Must be an ASSERT: the next line reads block[1], which an empty block does not have. The
        // message is the last line the assembler logged.
        ASSERT_FALSE(block.empty()) << (g_lines.empty() ? "" : g_lines.back());
        // Word 0 of a block is its version and word 1 its whole length in bytes, these two header
        // words included.
        EXPECT_EQ(block[1], block.size() * 4);
        uint32_t handle = 0;
        // The declaration pointer also selects the kind of shader, and so the version word and the
        // pair of create and delete calls.
        if (t.declaration) {
            EXPECT_EQ(block[0], kVsVersion);
            EXPECT_EQ(dev->CreateVertexShader(t.declaration, block.data(), &handle, 0), OK);
            // A successful delete shows that create returned a live handle, and it keeps the
            // shaders from piling up over the loop.
            EXPECT_EQ(dev->DeleteVertexShader(handle), OK);
        } else {
            EXPECT_EQ(block[0], kPsVersion);
            EXPECT_EQ(dev->CreatePixelShader(block.data(), &handle), OK);
            EXPECT_EQ(dev->DeletePixelShader(handle), OK);
        }
    }
    // front() is evaluated only when the expectation fails, that is when there is at least one
    // line, so it never touches an empty vector.
    EXPECT_TRUE(g_lines.empty()) << g_lines.front();
}

// Golden dumps: a rigid and a skinned vertex shader (matrix rows on
// consecutive and on relative constants, short swizzles repeating their
// last component), and two pixel shaders with modifiers and co-issue.
TEST_F(ShaderAsm, GoldenDumps) {
    // The dump is a normal form: a full write mask and a plain source are left out, while a given
    // selector is printed with four letters, as in v7.xyyy. Any change to ir_Dump's spelling
    // breaks these strings even if the decoded program is the same.
    EXPECT_EQ(Dump(Assemble(gfx8test::ModelVs(12))),
              "vs.1.1\n"
              "mov r10, v0\n"
              "mov r11, v3\n"
              "dp4 oPos.x, r10, c0\n"
              "dp4 oPos.y, r10, c1\n"
              "dp4 oPos.z, r10, c2\n"
              "dp4 oPos.w, r10, c3\n"
              "dp4 r1, r10, c2\n"
              "add r1, r1, -c20.xxxx\n"
              "mad oFog.x, -r1.xxxx, c20.yyyy, c20.zzzz\n"
              "mov oD0, c10.yyyy\n"
              "mov oD1, c10.xxxx\n"
              "mov oT0.xy, v7.xyyy\n"
              "mov oT1.xy, v8.xyyy\n");
    // The bone matrix rows sit at c[a0.x + 32] and up: four rows for the position's dp4, the first
    // three again for the dp3 on v3. The second load of a0.x, from r9.y, starts the next matrix.
    const std::string skinned = Dump(Assemble(gfx8test::ModelVs(16)));
    const char* head =
        "vs.1.1\n"
        "mul r9, v2, c9.xxxx\n"
        "add r8.w, v1.xxxx, v1.yyyy\n"
        "add r8.z, r8.wwww, v1.zzzz\n"
        "sub r8.x, c9.yyyy, r8.zzzz\n"
        "mov a0.x, r9.zzzz\n"
        "dp4 r0.x, v0, c[a0.x + 32]\n"
        "dp4 r0.y, v0, c[a0.x + 33]\n"
        "dp4 r0.z, v0, c[a0.x + 34]\n"
        "dp4 r0.w, v0, c[a0.x + 35]\n"
        "dp3 r11.x, v3, c[a0.x + 32]\n"
        "dp3 r11.y, v3, c[a0.x + 33]\n"
        "dp3 r11.z, v3, c[a0.x + 34]\n"
        "mov a0.x, r9.yyyy\n";
    // Only the start is compared, since the dump goes on after the second load of a0.x. If the
    // dump were shorter than head, substr would return what there is and the comparison would
    // fail.
    EXPECT_EQ(skinned.substr(0, std::strlen(head)), head);
    // A selector of three letters is filled up with its last one, so the fourth component repeats
    // z.
    EXPECT_NE(Dump(Assemble(gfx8test::ModelVs(22))).find("mov oD1, c22.xyzz\n"), std::string::npos);
    // A line with a leading + is the alpha half issued together with the colour half above it. The
    // two mul_x4 lines on r1.a differ only in that: the first is paired, the second stands alone,
    // and the dump must keep them apart.
    EXPECT_EQ(Dump(Assemble(gfx8test::ModelPs(8))),
              "ps.1.1\n"
              "def c0, 0, 0, 0, 0.09\n"
              "def c1, 0, 0, 0, 1\n"
              "def c2, 0, 0, 0, -0.702698\n"
              "tex t0\n"
              "tex t1\n"
              "tex t2\n"
              "tex t3\n"
              "dp3_sat r0.rgb, t0_bx2, t1_bx2\n"
              "+sub r0.a, c0.aaaa, t3.aaaa\n"
              "dp3_sat r1, t0_bx2, t2_bx2\n"
              "mul r0.rgb, r0, v0\n"
              "+mad_x4_sat r1.a, t3.aaaa, r1.aaaa, r0.aaaa\n"
              "mul_x2_sat r0.rgb, r0, t3\n"
              "+mul_x4 r1.a, r1.aaaa, r1.aaaa\n"
              "mul_x4 r1.a, r1.aaaa, r1.aaaa\n"
              "mul r1.rgb, v0, r1.aaaa\n"
              "mad r0, r1, t0.aaaa, r0\n");
    // The pad instruction supplies the first matrix row and texm3x2tex the second, so the two must
    // stay adjacent and in this order.
    EXPECT_EQ(Dump(Assemble(gfx8test::WaterPs())),
              "ps.1.1\n"
              "tex t0\n"
              "texm3x2pad t1, t0_bx2\n"
              "texm3x2tex t2, t0_bx2\n"
              "tex t3\n"
              "mov r0, t2\n"
              "mul_x2 r0.rgb, r0, v0\n"
              "mul_x4 r0.rgb, r0, t3\n"
              "+mul_x2 r0.a, t3.aaaa, v0.aaaa\n");
}

// The grammar's freedoms: case, spacing, comments, CR LF, def with and
// without f and negative, the source modifiers.
TEST_F(ShaderAsm, GrammarFreedoms) {
    // m3x2 has no instruction of its own in the block. It becomes one dp3 for each row, here r3.x
    // with c10 and r3.y with c11. The selector .wzy is filled to wzyy, and the single .y of rcp to
    // yyyy.
    EXPECT_EQ(Dump(Assemble("  VS.1.1  ; version\r\n\r\n"
                            "\tMOV r0 ,  C[ A0.X + 7 ]\r\nmov r1.yw, -c[  4 ].wzy ; three\n"
                            "rcp r2.x, r1.y\nm3x2 r3, r0, c10\n")),
              "vs.1.1\n"
              "mov r0, c[a0.x + 7]\n"
              "mov r1.yw, -c4.wzyy\n"
              "rcp r2.x, r1.yyyy\n"
              "dp3 r3.x, r0, c10\n"
              "dp3 r3.y, r0, c11\n");
    // Values print in their shortest form, so 1e2f comes back as 100 and -1.5f loses its suffix.
    // Both 1-t0 and the spaced 1 - r1.a give the same complement modifier.
    EXPECT_EQ(Dump(Assemble(
                  "ps.1.1\ndef c7, -1.5f, 2, -0.25, 1e2f\ntex t0\ntexcoord t1\nadd_d2 r0, 1-t0, -t1_bias\n"
                  "cnd r1, r0.a, t0, -t1_bx2\nlrp_sat r0.rgb, v1, r1, c7\n+mov r0.a, 1 - r1.a\n")),
              "ps.1.1\n"
              "def c7, -1.5, 2, -0.25, 100\n"
              "tex t0\n"
              "texcoord t1\n"
              "add_d2 r0, 1-t0, -t1_bias\n"
              "cnd r1, r0.aaaa, t0, -t1_bx2\n"
              "lrp_sat r0.rgb, v1, r1, c7\n"
              "+mov r0.a, 1-r1.aaaa\n");
}

// Each bad text must fail with ERR_FAIL, clear the code pointer, log exactly one line and return
// that same message in the error buffer.
TEST_F(ShaderAsm, BadLinesReportTheirNumberAndText) {
    const struct {
        const char* text;
        const char* line;  // what the log line starts with
        // Looked for anywhere in the line, so the wording around it may change freely.
        const char* why;
    } kCases[] = {
        {"vs.1.1\nmov r0, v0\nfrob r0, v0\n", "gfx8: shader line 3: frob r0, v0: ", "unknown op"},
        {"vs.1.1\r\n\r\nmov r0, c96\r\n", "gfx8: shader line 3: mov r0, c96: ", "out of range"},
        {"vs.1.1\nmov r12, v0 ; twelve\n", "gfx8: shader line 2: mov r12, v0 ; twelve: ", "out of range"},
        {"vs.1.1\nadd r0, v0\n", "gfx8: shader line 2: add r0, v0: ", "missing operand"},
        {"vs.1.1\nadd r0, v0, \n", "gfx8: shader line 2: add r0, v0,: ", "missing operand"},
        {"ps.1.1\ntex t0\nmov r0.rgb, t0\n+mov r1.rgb, t0\n",
         "gfx8: shader line 4: +mov r1.rgb, t0: ", "alpha half"},
        {"ps.1.1\ntex t0\n+mov r1.a, t0\n", "gfx8: shader line 3: +mov r1.a, t0: ", "alpha half"},
        {"mov r0, v0\n", "gfx8: shader line 1: mov r0, v0: ", "vs.1.1 or ps.1.1"},
        {"", "gfx8: shader line 1: : ", "vs.1.1 or ps.1.1"},
        {"vs.1.1\nmov r0, c[a0.x + 93]\nm4x4 r1, r0, c[a0.x + 93]\n",
         "gfx8: shader line 3: ", "out of range"},
        {"vs.1.1\nm4x4 r0, r0, c0\n", "gfx8: shader line 2: ", "its vector"},
        {"vs.1.1\nmov_sat r0, v0\n", "gfx8: shader line 2: ", "pixel-shader only"},
        {"vs.1.1\nmov a0.y, v0\n", "gfx8: shader line 2: ", "a0.x"},
        {"vs.1.1\nmov r0, t0\n", "gfx8: shader line 2: ", "not a source register"},
        {"ps.1.1\nmov r0, t0\n", "gfx8: shader line 2: ", "before a texture op"},
        {"ps.1.1\ntex t0\nmov r0, t0\ntex t1\n", "gfx8: shader line 4: ", "before arithmetic"},
        {"ps.1.1\nmov r0, c8\n", "gfx8: shader line 2: ", "out of range"},
        {"ps.1.1\ntex t0\nmov r0.rg, t0\n", "gfx8: shader line 3: ", ".rgb, .a or all"},
        {"ps.1.1\ntex t0\nmov r0, t0.g\n", "gfx8: shader line 3: ", ".a or no selector"},
        {"ps.1.1\ntex t0\ntexm3x2pad t1, t0\nmov r0, t0\n", "gfx8: shader line 4: ", "rows follow"},
        {"ps.1.1\ntex t0\ntexm3x3pad t1, t0\ntexm3x3pad t2, t0\n", "gfx8: shader line 4: ", "last row"},
        {"ps.1.1\ntex t0\nmov r0, t0\ndef c0, 1, 1, 1, 1\n",
         "gfx8: shader line 4: ", "before the instructions"},
        {"ps.1.1\ndef c0, 1, 1, 1\n", "gfx8: shader line 2: ", "four values"},
        {"ps.1.1\ndef c0, 1, x, 1, 1\n", "gfx8: shader line 2: ", "four numbers"},
        {"ps.1.1\ntex t0\nmov_x3 r0, t0\n", "gfx8: shader line 3: ", "instruction modifier"},
        {"ps.1.1\ntex t0\nmov r0, t0_bx3\n", "gfx8: shader line 3: ", "source modifier"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.text);
        g_lines.clear();
        // A pointer that is not null and is never followed. Finding nullptr afterwards proves that
        // the failing call wrote to it.
        XBuffer* code = reinterpret_cast<XBuffer*>(1);
        XBuffer* errors = nullptr;
        const uint32_t length = static_cast<uint32_t>(std::strlen(c.text));
        EXPECT_EQ(gfx8x_AssembleShader(c.text, length, 0, nullptr, &code, &errors), ERR_FAIL);
        EXPECT_EQ(code, nullptr);
        // One line even though the call failed: the first error ends the assembly. It is an ASSERT
        // because g_lines[0] is read below.
        ASSERT_EQ(g_lines.size(), 1u);
        // rfind with position 0 can only match at the start, so this is a test for a prefix.
        EXPECT_EQ(g_lines[0].rfind(c.line, 0), 0u) << g_lines[0];
        EXPECT_NE(g_lines[0].find(c.why), std::string::npos) << g_lines[0];
        ASSERT_NE(errors, nullptr);
        // The six characters skipped are "gfx8: ". The buffer is read as a C string, so its text
        // has to end with a zero.
        EXPECT_EQ(static_cast<const char*>(errors->GetBufferPointer()), g_lines[0].substr(6));
        errors->Release();
    }
}

TEST_F(ShaderAsm, LengthBoundsTheTextAndBadCallsAreRefused) {
    // Only `length` bytes are read: the bad line after them is not seen.
    const char text[] = "vs.1.1\nmov oPos, v0\nfrob";
    // The array has 25 bytes with its closing zero. Less 5 that is 20, which ends right after the
    // newline of the mov line.
    EXPECT_EQ(Dump(Assemble(std::string(text, sizeof text - 5))), "vs.1.1\nmov oPos, v0\n");
    XBuffer* code = nullptr;
    // This length takes in the bad line too, yet the result is ERR_INVALIDCALL and not ERR_FAIL:
    // the missing output pointer is noticed before the text is judged.
    EXPECT_EQ(gfx8x_AssembleShader(text, sizeof text - 1, 0, nullptr, nullptr, nullptr), ERR_INVALIDCALL);
    EXPECT_EQ(gfx8x_AssembleShader(nullptr, 4, 0, nullptr, &code, nullptr), ERR_INVALIDCALL);
    // Seven bytes are just the version line, which the call below accepts, so the flag value 1 is
    // the only reason for the refusal.
    EXPECT_EQ(gfx8x_AssembleShader(text, 7, 1, nullptr, &code, nullptr), ERR_INVALIDCALL);
    // Another pointer that is only a marker; a successful call must set it to null.
    XBuffer* constants = reinterpret_cast<XBuffer*>(1);
    ASSERT_EQ(gfx8x_AssembleShader(text, 7, 0, &constants, &code, nullptr), OK);
    EXPECT_EQ(constants, nullptr);
    // Two words, version and length: a text with no instructions is still a valid block.
    EXPECT_EQ(code->GetBufferSize(), 8u);
    code->Release();
}

// What the device takes: only whole, sound blocks of its own kind;
// texbem is refused even though it assembles.
TEST_F(ShaderAsm, CreateChecksTheBlock) {
    const std::vector<uint32_t> vs = Assemble("vs.1.1\nmov oPos, v0\nmov oD0, c[a0.x + 4]\n");
    const std::vector<uint32_t> ps = Assemble("ps.1.1\ntex t0\nmov r0, t0\n");
    const std::vector<uint32_t> bem = Assemble("ps.1.1\ntex t0\ntexbem t1, t0\nmov r0, t1\n");
    // These are ASSERTs because the create calls get only data() and read the header through it,
    // which an empty vector cannot provide.
    ASSERT_FALSE(vs.empty());
    ASSERT_FALSE(ps.empty());
    ASSERT_FALSE(bem.empty());
    uint32_t h = 0;
    const uint32_t decl[] = {VSD_STREAM(0), VSD_REG(0, VSDT_FLOAT3), VSD_END};
    EXPECT_EQ(dev->CreateVertexShader(decl, vs.data(), &h, 0), OK);
    EXPECT_EQ(dev->DeleteVertexShader(h), OK);
    EXPECT_EQ(dev->CreatePixelShader(vs.data(), &h), ERR_INVALIDCALL);
    EXPECT_EQ(dev->CreateVertexShader(decl, ps.data(), &h, 0), ERR_INVALIDCALL);
    // Drops whatever the two refusals above logged, so the single line expected next belongs to
    // texbem.
    g_lines.clear();
    EXPECT_EQ(dev->CreatePixelShader(bem.data(), &h), ERR_INVALIDCALL);
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_NE(g_lines[0].find("texbem"), std::string::npos) << g_lines[0];

    // Creation must fail and must leave the handle at 0, so that a caller who ignores the result
    // does not hold a number that looks usable.
    const auto refused = [&](std::vector<uint32_t> block, const char* what) {
        SCOPED_TRACE(what);
        uint32_t handle = 0;
        EXPECT_EQ(dev->CreatePixelShader(block.data(), &handle), ERR_INVALIDCALL);
        EXPECT_EQ(handle, 0u);
    };
    // Each case starts again from the good block and damages one thing, so that no earlier fault
    // can cause the refusal.
    std::vector<uint32_t> b = ps;
    // The length now ends one word inside the last instruction. The vector itself keeps its size,
    // so the words are all still there to be read.
    b[1] -= 4;  // not whole instructions
    refused(b, "size");
    b = ps;
    // Two header words and the whole tex instruction come first, so this index is the first word
    // of the mov.
    b[2 + kInstrWords] |= 0x80000000u;  // reserved bits of the second instruction
    refused(b, "reserved");
    b = ps;
    b[2 + kInstrWords] = OP_COUNT;  // no such op
    refused(b, "op");
    b = ps;
    // The third word of the mov holds its source. Clearing bits 4 to 11 and putting in 9 changes
    // t0 to t9 and leaves the other bits alone.
    b[2 + kInstrWords + 2] = (b[2 + kInstrWords + 2] & ~0xFF0u) | 9u << 4;  // t9
    refused(b, "register");
    b = ps;
    b.erase(b.begin() + 2, b.begin() + 2 + kInstrWords);  // the colour read before its tex
    // The length has to shrink with the erased instruction; otherwise the block would be refused
    // for its size and the order check would not be reached.
    b[1] -= kInstrWords * 4;
    refused(b, "order");
}

}  // namespace
