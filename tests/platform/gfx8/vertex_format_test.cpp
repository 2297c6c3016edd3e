/*
 * Checks how packed vertex codes and declaration token lists turn into element layouts, with byte
 * offsets, sizes and shader constants. The code tests compare computed sizes with known totals,
 * then look at the parsed elements one by one. The declaration tests build token arrays by hand
 * and pass the array length and a register limit along with them. Malformed input of both kinds
 * must give ERR_INVALIDCALL.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gfx8/core/vertex_format.h"

using namespace gfx8;

namespace {

TEST(Gfx8VertexFormat, SizesOfTheGameFormats) {
    // Sizes add up field by field. 0x252 is position 12, normal 12, diffuse 4 and two texture
    // pairs of 8, which makes 44; 0x256 adds one 4-byte weight for 48.
    const struct {
        uint32_t fvf, size;
    } cases[] = {
        {0x2C4, 40},  // the 2D vertex
        {0x252, 44},  // model vertices
        {0x256, 48},  // one blend weight
        {0x242, 32},
        {0x2C2, 36},
        {0x1C2, 28},
        {0x142, 24},
        {0x212, 40},
        {0x444, 52},     // four pairs
        {0x1404C4, 64},  // sets 1 and 2 of three floats
        {FVF_XYZB3 | FVF_LASTBETA_UBYTE4 | FVF_NORMAL, 36},
        {FVF_XYZ | FVF_PSIZE | FVF_TEX(1) | FVF_TEXCOORDSIZE1(0), 20},
        {FVF_XYZ | FVF_TEX(1) | FVF_TEXCOORDSIZE4(0), 28},
    };
    for (const auto& c : cases) EXPECT_EQ(vfmt_FvfSize(c.fvf), c.size) << std::hex << c.fvf;
}

TEST(Gfx8VertexFormat, ElementsInOrder) {
    VertexLayout l;
    ASSERT_EQ(vfmt_ParseFvf(0x1404C4, &l), OK);
    EXPECT_TRUE(l.pretransformed);
    ASSERT_EQ(l.count, 7u);
    // Offsets run on without gaps: 16 bytes of position and two 4-byte colours put set 0 at 24,
    // then sets of 8, 12 and 12 bytes give 32, 44 and 56.
    const VertexElement expected[] = {
        {VIN_POSITION, VSDT_FLOAT4, 0},       {VIN_DIFFUSE, VSDT_COLOR, 16},
        {VIN_SPECULAR, VSDT_COLOR, 20},       {VIN_TEXCOORD0, VSDT_FLOAT2, 24},
        {VIN_TEXCOORD0 + 1, VSDT_FLOAT3, 32}, {VIN_TEXCOORD0 + 2, VSDT_FLOAT3, 44},
        {VIN_TEXCOORD0 + 3, VSDT_FLOAT2, 56}};
    for (uint32_t i = 0; i < l.count; ++i) {
        EXPECT_EQ(l.elements[i].input, expected[i].input) << i;
        EXPECT_EQ(l.elements[i].type, expected[i].type) << i;
        EXPECT_EQ(l.elements[i].offset, expected[i].offset) << i;
    }
    // Of the three blend values the last becomes four packed bytes, which leaves two float weights
    // ahead of the indices.
    ASSERT_EQ(vfmt_ParseFvf(FVF_XYZB3 | FVF_LASTBETA_UBYTE4, &l), OK);
    EXPECT_EQ(l.elements[1].input, VIN_BLENDWEIGHT);
    EXPECT_EQ(l.elements[1].type, VSDT_FLOAT2);
    EXPECT_EQ(l.elements[2].input, VIN_BLENDINDICES);
    EXPECT_EQ(l.elements[2].type, VSDT_UBYTE4);
}

TEST(Gfx8VertexFormat, InvalidCodes) {
    // Refused here are codes without a position, stray bits, nine texture sets, and packed indices
    // with no blend values to hold them. The size function reports 0 for the same codes.
    for (uint32_t fvf : {0u, 0x40u, 0x1u | FVF_XYZ, FVF_XYZ | FVF_TEX(9), FVF_XYZ | FVF_LASTBETA_UBYTE4,
                         FVF_XYZ | 0x2000u, FVF_XYZRHW | 0x8000u}) {
        VertexLayout l;
        EXPECT_EQ(vfmt_ParseFvf(fvf, &l), ERR_INVALIDCALL) << std::hex << fvf;
        EXPECT_EQ(vfmt_FvfSize(fvf), 0u) << std::hex << fvf;
    }
}

// Copies the bit pattern rather than converting the value, as constants travel inside the token
// stream. memcpy avoids the undefined behaviour of reading a float through an integer pointer.
uint32_t floatWord(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

TEST(Gfx8VertexFormat, Declarations) {
    VertexDeclaration d;
    const uint32_t plain[] = {VSD_STREAM(0),          VSD_REG(0, VSDT_FLOAT3), VSD_REG(3, VSDT_FLOAT3),
                              VSD_REG(5, VSDT_COLOR), VSD_REG(7, VSDT_FLOAT2), VSD_END};
    // The count includes the end token. The stride is 12 + 12 + 4 + 8 = 36, so the colour sits at
    // 24 and the texture pair at 28.
    ASSERT_EQ(vfmt_ParseDeclaration(plain, 6, 16, &d), OK);
    EXPECT_EQ(d.layout.stride, 36u);
    ASSERT_EQ(d.layout.count, 4u);
    EXPECT_EQ(d.layout.elements[2].input, 5);
    EXPECT_EQ(d.layout.elements[2].offset, 24);
    EXPECT_EQ(d.layout.elements[3].offset, 28);

    // A skip counts 4-byte words and makes no element: 12 + 2 x 4 puts register 7 at offset 20,
    // and its 8 bytes bring the stride to 28.
    const uint32_t skip[] = {VSD_STREAM(0), VSD_REG(0, VSDT_FLOAT3), VSD_SKIP(2), VSD_REG(7, VSDT_FLOAT2),
                             VSD_END};
    ASSERT_EQ(vfmt_ParseDeclaration(skip, 5, 16, &d), OK);
    EXPECT_EQ(d.layout.stride, 28u);
    EXPECT_EQ(d.layout.elements[1].offset, 20);

    std::vector<uint32_t> withConst = {VSD_STREAM(0), VSD_REG(0, VSDT_FLOAT3), VSD_CONST(4, 2)};
    for (int i = 0; i < 8; ++i) withConst.push_back(floatWord(static_cast<float>(i)));
    withConst.push_back(VSD_END);
    ASSERT_EQ(vfmt_ParseDeclaration(withConst.data(), withConst.size(), 16, &d), OK);
    // Two constants from c4 set bits 4 and 5, which is 0x30. The last of the eight floats, 7,
    // lands in the fourth component of c5.
    EXPECT_EQ(d.constantMask[0], 0x30u);
    EXPECT_EQ(d.constants[5][3], 7.0f);
}

TEST(Gfx8VertexFormat, BadDeclarations) {
    // Every case is read with register limit 16. The constants past c95 case supplies its eight
    // words in full, so only the range is wrong: a count of 2 from 95 would reach c96.
    const struct {
        const char* name;
        std::vector<uint32_t> tokens;
        uint32_t maxRegister;
    } cases[] = {
        {"no end within the tokens", {VSD_STREAM(0), VSD_REG(0, VSDT_FLOAT3)}, 16},
        {"second stream", {VSD_STREAM(1), VSD_REG(0, VSDT_FLOAT3), VSD_END}, 16},
        {"data before a stream", {VSD_REG(0, VSDT_FLOAT3), VSD_END}, 16},
        {"register named twice",
         {VSD_STREAM(0), VSD_REG(2, VSDT_FLOAT3), VSD_REG(2, VSDT_FLOAT1), VSD_END},
         16},
        {"register out of range", {VSD_STREAM(0), VSD_REG(16, VSDT_FLOAT3), VSD_END}, 16},
        {"unknown type", {VSD_STREAM(0), VSD_REG(0, 8), VSD_END}, 16},
        {"constants past c95", {VSD_STREAM(0), VSD_CONST(95, 2), 0, 0, 0, 0, 0, 0, 0, 0, VSD_END}, 16},
        {"constants cut short", {VSD_STREAM(0), VSD_CONST(0, 2), 0, 0, 0}, 16},
        {"tessellator", {VSD_STREAM(0), 0x60000000u, VSD_END}, 16},
        {"bad end", {VSD_STREAM(0), 0xE0000000u}, 16},
    };
    for (const auto& c : cases) {
        VertexDeclaration d;
        EXPECT_EQ(vfmt_ParseDeclaration(c.tokens.data(), c.tokens.size(), c.maxRegister, &d), ERR_INVALIDCALL)
            << c.name;
    }
    // The fixed-function declaration names register 16 (a second normal).
    const uint32_t ff[] = {VSD_STREAM(0), VSD_REG(16, VSDT_FLOAT3), VSD_END};
    VertexDeclaration d;
    // The limit is exclusive: 17 admits register 16, which the table above sees refused with a
    // limit of 16.
    EXPECT_EQ(vfmt_ParseDeclaration(ff, 3, 17, &d), OK);
}

}  // namespace
