// The model shader texts. Constant registers the vertex shaders read: c0-c3
// the transposed projection (world x view x projection for rigid shaders,
// view x projection for skinned ones), c4-c6 the rigid world rows, c9 the
// bone-byte scale, c10 (0, 0.5, 1, 0.25), c11/c12 the hemisphere colours,
// c14 (-1, 1, 1, 1), c15 the sun colour, c16 towards the sun, c17 the
// camera, c18.w the draw alpha, c20 linear fog, c21-c29 three point lights,
// c32-c95 sixteen bone matrices (ModelVS13: two projectors at c32-c39).
#include "gfx/model_shader_fragments.h"

#include <cstring>

// clang-format off
const char* gpm_ModelVsFragment[kModelVsFragmentCount] = {
    "",
    "\nvs.1.1\n\nmov r10, v0\nmov r11, v3",
    "\nvs.1.1",
    "\nmul r9, v2, c9.xxxx\nadd r8.w, v1.x, v1.y\nadd r8.z, r8.w, v1.z\nsub r8.x, c9.y, r8.z\n"
    "mov a0.x, r9.z\nm4x4 r0, v0, c[ a0.x + 32 ]\nm3x3 r11, v3, c[ a0.x + 32 ]\nmov a0.x, r9.y\n"
    "m4x4 r1, v0, c[ a0.x + 32 ]\nmov a0.x, r9.x\nm4x4 r2, v0, c[ a0.x + 32 ]\nmov a0.x, r9.w\n"
    "m4x4 r3, v0, c[ a0.x + 32 ]\nmul r4, r0, v1.xxxx\nmad r5, r1, v1.yyyy, r4\nmad r4, r2, v1.zzzz, r5\n"
    "mad r10, r3, r8.xxxx, r4\nm4x4 oPos, r10, c0",
    "\nm4x4 oPos, r10, c0",
    "\ndp3 r0.x, -r11, c[4]\ndp3 r0.y, -r11, c[5]\ndp3 r0.z, -r11, c[6]\ndp3 r1.x, -v9, c[4]\n"
    "dp3 r1.y, -v9, c[5]\ndp3 r1.z, -v9, c[6]\ndp3 r2.x, -v10, c[4]\ndp3 r2.y, -v10, c[5]\n"
    "dp3 r2.z, -v10, c[6]",
    "\ndp3 r3.x, r1.xyz, c16\ndp3 r3.y, r2.xyz, c16\ndp3 r3.z, r0.xyz, c16\ndp3 r3.w, r3.xyz, r3.xyz\n"
    "rsq r3.w, r3.w\nmul r3.xyz, r3.xyz, r3.w",
    "\nmov r4, -c16\nmul r3, r4.x, c[4]\nmad r3, r4.y, c[5], r3\nmad r3, r4.z, c[6], r3\n"
    "mul r3.xyz, r3.xyz, c14.xyz",
    "\nmov r4, -c16\nmov a0.x, r9.x\nmul r3, r4.x, c[a0.x + 32]\nmad r3, r4.y, c[a0.x + 33], r3\n"
    "mad r3, r4.z, c[a0.x + 34], r3\nmul r3.xyz, r3.xyz, c14.xyz",
    "\ndp4 r4.x, r10, c[4]\ndp4 r4.y, r10, c[5]\ndp4 r4.z, r10, c[6]\nadd r5.xyz, r4.xyz, -c[21].xyz\n"
    "dp3 r6.w, r5.xyz, r5.xyz\nrsq r5.w, r6.w\ndst r6, r6.wwww, r5.wwww\ndp3 r6.w, r6, c[23]\n"
    "rcp r5.w, r6.w\ndp3 r3.x, r1.xyz, r5\ndp3 r3.y, r2.xyz, r5\ndp3 r3.z, r0.xyz, r5\n"
    "dp3 r3.w, r3.xyz, r3.xyz\nrsq r3.w, r3.w\nmul r3.w, r3.w, c16.w\nmul r3.xyz, r3.xyz, r3.w\n"
    "mov r3.w, r5.w",
    "\ndp4 r4.x, r10, c[4]\ndp4 r4.y, r10, c[5]\ndp4 r4.z, r10, c[6]\nadd r5.xyz, r4.xyz, -c[21].xyz\n"
    "dp3 r6.w, r5.xyz, r5.xyz\nrsq r5.w, r6.w\ndst r6, r6.wwww, r5.wwww\ndp3 r6.w, r6, c[23]\n"
    "rcp r5.w, r6.w\ndp3 r3.x, r1.xyz, r5\ndp3 r3.y, r2.xyz, r5\ndp3 r3.z, r0.xyz, r5\n"
    "dp3 r3.w, r3.xyz, r3.xyz\nrsq r3.w, r3.w\nmul r3.w, r3.w, c16.w\nmul r3.xyz, r3.xyz, r3.w\n"
    "mul r3.xyz, r3.xyz, r5.w",
    "\nadd r4.xyz, -r10.xyz, c[21].xyz\nmov a0.x, r9.x\nmul r3, r4.x, c[a0.x + 32]\n"
    "mad r3, r4.y, c[a0.x + 33], r3\nmad r3, r4.z, c[a0.x + 34], r3\nmul r3.xyz, r3.xyz, c14.xyz\n"
    "dp3 r6.w, r3.xyz, r3.xyz\nrsq r3.w, r6.w\nmul r3.xyz, r3, r3.w\ndst r6, r6.wwww, r3.wwww\n"
    "dp3 r6.w, r6, c[23]\nrcp r3.w, r6.w",
    "\ndp4 r4.x, r10, c[4]\ndp4 r4.y, r10, c[5]\ndp4 r4.z, r10, c[6]\nadd r5.xyz, -r4.xyz, c[17].xyz\n"
    "dp3 r5.w, r5.xyz, r5.xyz\nrsq r5.w, r5.w\nmul r5.xyz, r5.xyz, r5.w",
    "\nadd r5.xyz, -r10.xyz, c[17].xyz\ndp3 r5.w, r5.xyz, r5.xyz\nrsq r5.w, r5.w\nmul r5.xyz, r5.xyz, r5.w",
    "\nadd r5.xyz, r5.xyz, -c[16].xyz\ndp3 r5.w, r5.xyz, r5.xyz\nrsq r5.w, r5.w\nmul r5.xyz, r5.xyz, r5.w\n"
    "dp3 r6.x, r1.xyz, r5\ndp3 r6.y, r2.xyz, r5\ndp3 r6.z, r0.xyz, r5\ndp3 r6.w, r6.xyz, r6.xyz\n"
    "rsq r6.w, r6.w\nmul r6.xyz, r6.xyz, r6.w",
    "\nadd r5.xyz, r5.xyz, -c[16].xyz\ndp3 r5.w, r5.xyz, r5.xyz\nrsq r5.w, r5.w\nmul r5.xyz, r5.xyz, r5.w\n"
    "mul r6, r5.x, c[4]\nmad r6, r5.y, c[5], r6\nmad r6, r5.z, c[6], r6\nmul r6.xyz, r6.xyz, c14.xyz\n"
    "dp3 r6.w, r6.xyz, r6.xyz\nrsq r6.w, r6.w\nmul r6.xyz, r6.xyz, r6.w",
    "\nadd r5.xyz, r5.xyz, -c[16].xyz\ndp3 r5.w, r5.xyz, r5.xyz\nrsq r5.w, r5.w\nmul r5.xyz, r5.xyz, r5.w\n"
    "mul r6, r5.x, c[a0.x + 32]\nmad r6, r5.y, c[a0.x + 33], r6\nmad r6, r5.z, c[a0.x + 34], r6\n"
    "mul r6.xyz, r6.xyz, c14.xyz\ndp3 r6.w, r6.xyz, r6.xyz\nrsq r6.w, r6.w\nmul r6.xyz, r6.xyz, r6.w",
    "\ndp3 r6.x, r1.xyz, r5\ndp3 r6.y, r2.xyz, r5\ndp3 r6.z, r0.xyz, r5\nadd r6.xyz, r6.xyz, -r3.xyz\n"
    "dp3 r6.w, r6.xyz, r6.xyz\nrsq r6.w, r6.w\nmul r6.xyz, r6.xyz, r6.w",
    "\nmul r6, r5.x, c[a0.x + 32]\nmad r6, r5.y, c[a0.x + 33], r6\nmad r6, r5.z, c[a0.x + 34], r6\n"
    "mul r6.xyz, r6.xyz, c14.xyz\nadd r6.xyz, r6.xyz, r3.xyz\ndp3 r6.w, r6.xyz, r6.xyz\nrsq r6.w, r6.w\n"
    "mul r6.xyz, r6.xyz, r6.w",
    "\nmul r6.xyz, r6.xyz, c14.xxxy",
    "\nmul r6.xyz, r6.xyz, c14.yyxy",
    "\nmad r3, r3, c10.y, c10.y\nmov r3.w, c10.z\nmov oD0, r3",
    "\nmul r3.xyz, r3.xyz, r3.w\nmad r3, r3, c10.y, c10.y\nmov r3.w, c10.z\nmov oD0, r3",
    "\nmov oD0.xyz, r3.w",
    "\nmov oD0, c10.y",
    "\nmov oD0, c10.x",
    "\nmov oD0.xyz, c15\nmov oD0.w, c18.w",
    "\nmul oD0, c22, r3.w",
    "\nmov oD0.xyz, r7\nmov oD0.w, c18.w",
    "\ndp3 r1.y, r11, c[5]\nmad r2.x, r1.y, c10.y, c10.y\nsub r2.y, c10.z, r2.x\nmul r3, r2.x, c12\n"
    "mad r3, r2.y, c11, r3\nmov oD1, r3",
    "\nmad r2.x, r11.y, c10.y, c10.y\nsub r2.y, c10.z, r2.x\nmul r3, r2.x, c12\nmad r3, r2.y, c11, r3\n"
    "mov oD1, r3",
    "\nmad r2.x, r11.y, c10.y, c10.y\nsub r2.y, c10.z, r2.x\nmul r3, r2.x, c12\nmad r3, r2.y, c11, r3\n"
    "dp3 r4, r11, -c[16]\nmax r4, r4, c10.xxxx\nmad r7, r4, c15, r3",
    "\nadd r5.xyz, r10.xyz, -c[21].xyz\ndp3 r6.w, r5.xyz, r5.xyz\nrsq r5.w, r6.w\nmul r5.xyz, r5, r5.w\n"
    "dst r6, r6.wwww, r5.wwww\ndp3 r6.w, r6, c[23]\nrcp r5.w, r6.w\ndp3 r4, r5, -r11\n"
    "max r4, r4, c10.xxxx\nmul r4, r4, r5.w\nmad r7, r4, c[22], r7",
    "\nadd r5.xyz, r10.xyz, -c[24].xyz\ndp3 r6.w, r5.xyz, r5.xyz\nrsq r5.w, r6.w\nmul r5.xyz, r5, r5.w\n"
    "dst r6, r6.wwww, r5.wwww\ndp3 r6.w, r6, c[26]\nrcp r5.w, r6.w\ndp3 r4, r5, -r11\n"
    "max r4, r4, c10.xxxx\nmul r4, r4, r5.w\nmad r7, r4, c[25], r7",
    "\nadd r5.xyz, r10.xyz, -c[27].xyz\ndp3 r6.w, r5.xyz, r5.xyz\nrsq r5.w, r6.w\nmul r5.xyz, r5, r5.w\n"
    "dst r6, r6.wwww, r5.wwww\ndp3 r6.w, r6, c[29]\nrcp r5.w, r6.w\ndp3 r4, r5, -r11\n"
    "max r4, r4, c10.xxxx\nmul r4, r4, r5.w\nmad r7, r4, c[28], r7",
    "\nmov r7, c10.z",
    "\nadd r5.xyz, r4.xyz, -c[21].xyz\ndp3 r6.w, r5.xyz, r5.xyz\nrsq r5.w, r6.w\nmul r5.xyz, r5, r5.w\n"
    "dst r6, r6.wwww, r5.wwww\ndp3 r6.w, r6, c[23]\nrcp r5.w, r6.w\ndp3 r4, r5, -r11\n"
    "max r4, r4, c10.xxxx\nmul r4, r4, r5.w\nmad r7, r4, c[22], r7",
    "\nmov oD1, c10.z",
    "\nmov oD1, c10.x",
    "\nmov oD1, c22.xyz",
    "\ndp4 r1, r10, c[2]\nadd r1, r1, -c[20].x\nmad oFog.x, -r1.x, c[20].w, c[20].z",
    "\ndp4 r1, r10, c[2]\nadd r1, r1, -c[20].x\nmad oFog.x, -r1.x, c[20].y, c[20].z",
    "\nmov oT0.xy, v7.xy\nmov oT1.xy, v7.xy",
    "\nmov oT0.xy, v7.xy\nmov oT1.xy, v8.xy",
    "\nmov oT0.xy, v7.xy\nmov oT1.xy, v7.xy\nmov oT2.xy, v8.xy",
    "\nmov oT0.xy, v7.xy\nmov oT1.xyz, r3.xyz\nmov oT2.xyz, r6.xyz\nmov oT3.xy, v7.xy",
    "\nmov oT0.xy, v7.xy\nmov oT1.xyz, r3.xyz\nmov oT2.xyz, r6.xyz\nmov oT3.xy, v8.xy",
    "\nmov oT0.xy, v7.xy ; Tex coords 0\nmov oT1.xyz, r3.xyz ; L\nmov oT2.xyz, r6.xyz ; H\n"
    "mov oT3.xy, v8.xy ; Tex coords 1",
    "\nmov oT0.xy, v7.xy ; Tex coords 0\nmov oT1.xyz, r3.xyz ; Light Vector",
    "\nmul r7.xyz, r5.xyz, c[21].www\nmad oT2.xyz, r7.xyz, c[10].yyy, c[10].yyy",
    "\ndp3 oT1.z, -r11, c[4]\ndp3 oT2.z, -r11, c[5]\ndp3 oT3.z, -r11, c[6]\ndp3 oT1.x, -v9, c[4]\n"
    "dp3 oT2.x, -v9, c[5]\ndp3 oT3.x, -v9, c[6]\ndp3 oT1.y, -v10, c[4]\ndp3 oT2.y, -v10, c[5]\n"
    "dp3 oT3.y, -v10, c[6]",
    "\nmov oT0.xy, v7.xy ; Tex coords for normal map\nmov oT1.w, r5.x ; eye.x\nmov oT2.w, r5.y ; eye.y\n"
    "mov oT3.w, r5.z ; eye.z",
    "\ndp4 r4.x, r10, c[4]\ndp4 r4.y, r10, c[5]\ndp4 r4.z, r10, c[6]\nmul r0.xy, r4.x, c[32]\n"
    "mad r0.xy, r4.y, c[33], r0\nmad r0.xy, r4.z, c[34], r0\nadd r0.xy, c[35], r0\nmov oT0.xy, r0\n"
    "mul r1.xy, r4.x, c[36]\nmad r1.xy, r4.y, c[37], r1\nmad r1.xy, r4.z, c[38], r1\nadd r1.xy, c[39], r1\n"
    "mov oT1.xy, r1",
    "\n",
};

// Each row lists, in order, the fragments of one shader, as indexes into gpm_ModelVsFragment with
// 0 as the end mark. The first fifteen rows start with fragment 1 and are rigid; the last nine
// start with 2 and 3 and blend bones. Order within a row matters because fragments hand over
// registers: 5 leaves the basis in r0 to r2 that 6 reads, 12 leaves the eye vector in r5 for 14,
// and 8 sets the a0.x that 16 uses. Rows 16 to 19 differ by adding no, one, two or three point
// lights through 32, 33 and 34.
const uint8_t gpm_ModelVsComposition[24][kModelVsMaxFragments] = {
    {1, 4, 5, 6, 21, 29, 40, 42, 53},
    {1, 4, 5, 6, 12, 14, 20, 45, 26, 37, 40, 53},
    {1, 4, 5, 6, 12, 14, 20, 46, 26, 37, 40, 53},
    {1, 4, 5, 9, 12, 17, 19, 45, 27, 37, 40, 53},
    {1, 4, 5, 9, 12, 17, 19, 46, 27, 37, 40, 53},
    {1, 4, 5, 10, 21, 39, 40, 42, 53},
    {1, 4, 7, 21, 29, 40, 42, 53},
    {1, 4, 7, 12, 15, 45, 26, 37, 40, 53},
    {1, 4, 5, 9, 23, 39, 40, 48, 49, 53},
    {1, 4, 5, 6, 21, 29, 41, 42, 53},
    {1, 4, 5, 6, 21, 29, 41, 44, 53},
    {1, 4, 41, 24, 38, 43, 53},
    {1, 4, 41, 25, 38, 52, 35, 36, 28, 53},
    {1, 4, 5, 12, 14, 6, 47, 53},
    {1, 4, 50, 12, 41, 51, 53},
    {2, 3, 31, 28, 41, 43, 53},
    {2, 3, 31, 32, 28, 41, 43, 53},
    {2, 3, 31, 32, 33, 28, 41, 43, 53},
    {2, 3, 31, 32, 33, 34, 28, 41, 43, 53},
    {2, 3, 24, 38, 41, 43, 53},
    {2, 3, 8, 21, 30, 40, 42, 53},
    {2, 3, 11, 22, 39, 40, 42, 53},
    {2, 3, 8, 13, 16, 45, 26, 37, 41, 53},
    {2, 3, 11, 13, 18, 45, 27, 37, 41, 53},
};

// The texts read v0 and v1 from the vertex shader's oD0 and oD1. The _bx2 modifier maps 0..1 to
// -1..1, the reverse of the 0.5 * x + 0.5 that fragments 21 and 22 apply: a component of 0 is sent
// as 0.5 and read back as 0. Registers c4 and c5 come from model_SetShaderConstants, so a text may
// define c0 to c2 but must leave those two alone. A line starting with + pairs an alpha operation
// with the colour operation before it, and ps.1.1 counts the pair as one of its eight arithmetic
// instructions.
const char* gpm_ModelPsText[9] = {
    "ps.1.1\ntex t0\ntex t1\ndp3_sat r0, t0_bx2, v0_bx2\nmul r0, r0, c4\nadd r0, r0, v1\n"
    "mul_x2 r0, r0, t1\nmov r0.a, t1.a\n",
    "ps.1.1\ntex t0\ntex t1\ntex t2\ndp3_sat r0, t0_bx2, v0_bx2\nmul r0, r0, c4\nadd r0, r0, v1\n"
    "mul r0, r0, t1\nmul_x2 r0, r0, t2\n",
    "ps.1.1\ntex t0\ntex t1\ntex t2\nmov r0, t0\ndp3_sat r0, r0_bx2, t1_bx2\nmul r0, r0, v0\n"
    "mul r0, r0, t2\nmov r0.a, t1.a\n",
    "ps.1.1\ndef c0, 0.0f, 0.0f, 0.0f, 0.0f\ntex t0\ntexm3x2pad t1, t0_bx2\ntexm3x2tex t2, t0_bx2\n"
    "tex t3\nadd r0, t2, c0\nmul r0, r0, t3\nmad r0, t2.a, t2.a, r0\n",
    "ps.1.1\ntex t0\ntexm3x3pad t1, t0_bx2\ntexm3x3pad t2, t0_bx2\ntexm3x3vspec t3, t0_bx2\n"
    "mov r0, t3\nmul r0, r0, c4\n",
    "ps.1.1\ntex t0\ntexm3x3pad t1, t0_bx2\ntexm3x3pad t2, t0_bx2\ntexm3x3vspec t3, t0_bx2\n"
    "mov r0, t3\n",
    "ps.1.1\ntex t0\nmov r0, t0.a\n",
    "ps.1.1\ndef c0, 0.0f, 0.0f, 0.0f, 0.090000f\ndef c1, 0.0f, 0.0f, 0.0f, 1.0\n"
    "def c2, 0.0f, 0.0f, 0.0f, -0.702698\ntex t0\ntex t1\ntex t2\ntex t3\n"
    "dp3_sat r0.rgb, t0_bx2, t1_bx2\n+sub r0.a, c0.a, t3.a\ndp3_sat r1, t0_bx2, t2_bx2\n"
    "mul r0.rgb, r0, v0\n+mad_x4_sat r1.a, t3.a, r1.a, r0.a\nmul_x2_sat r0.rgb, r0, t3\n"
    "+mul_x4 r1.a, r1.a, r1.a\nmul_x4 r1.a, r1.a, r1.a\nmul r1.rgb, v0, r1.a\nmad r0, r1, t0.a, r0\n",
    "ps.1.1\ndef c1, 1.0f, 0.0f, 0.0f, 0.0f\ndef c2, 0.0f, 0.0f, 1.0f, 0.0f\ntex t0\n"
    "texm3x2pad t1, t0_bx2\ntexm3x2tex t2, t0_bx2\ntex t3\nlrp r0, t3.a, c2, c1\ndp3_sat r0, r0, t2\n"
    "mul r0, r0, t3.a\nmad r0, t3, t2.a, r0\nmul r0, r0, v0\nmad_x2 r0.rgb, t3, c5, r0\n+mov r0.a, v0\n",
};
// clang-format on

uint32_t gpm_ComposeModelVs(int n, char* buffer, uint32_t size) {
    // Counts the characters written so far, without a terminator. It stays below size after each
    // fragment that is copied, which is what leaves room for the final zero.
    uint32_t length = 0;
    // Shaders are numbered from 1, so n must lie between 1 and 24; it is not checked. For n = 20
    // the row gives 2, 3, 24, 38, 41, 43, 53: the version line, the bone blend with the position
    // output, oD0 at c10.y = 0.5, oD1 at c10.x = 0, the fog, two texture coordinate sets and a
    // closing newline.
    for (uint8_t f : gpm_ModelVsComposition[n - 1]) {
        // Unused places at the end of a row are 0, so fragment 0 can never be part of a shader. A
        // row that used every place would need no end mark, because the loop also stops at the
        // row's size.
        if (f == 0) break;
        // The length is taken without the fragment's own terminator, so joined pieces have no zero
        // byte between them.
        const size_t part = std::strlen(gpm_ModelVsFragment[f]);
        // Equality fails too, because the terminator needs a byte. Shader 1 begins with fragments
        // of 32 and 19 characters: a size of 51 is refused at the second, while 52 would hold both
        // and the zero. On failure the buffer keeps the fragments copied so far, without a
        // terminator, so its contents must not be used. A size of 0 returns here before anything
        // is written.
        if (length + part >= size) return 0;
        // No separator is added, since every fragment a row can list starts with a newline. A new
        // fragment has to do the same, or its first instruction would run into the last one of the
        // fragment before it.
        std::memcpy(buffer + length, gpm_ModelVsFragment[f], part);
        // The cast loses nothing: the check above has shown that the sum is below size, itself a
        // 32-bit value.
        length += static_cast<uint32_t>(part);
    }
    // Overwrites nothing, as length is one past the last character copied and still inside the
    // buffer.
    buffer[length] = 0;
    // The terminator is not counted. A finished shader never gives 0, because each row starts with
    // a fragment that has text, so callers can take 0 to mean that the buffer was too small.
    return length;
}
