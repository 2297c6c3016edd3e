// The numeric values the game's data and code depend on, and the layouts
// of the records it fills.
#include <gtest/gtest.h>

#include <cstddef>

#include "platform/gfx8/gfx8.h"

using namespace gfx8;

namespace {

// Both numbers are held as uint32_t so that error codes, enumerators and macro results can share
// one table and one comparison, whatever type each is declared with. The name is there for the
// failure message.
struct Value {
    const char* name;
    uint32_t value, expected;
};

// Turns one constant into a table row. #name takes the argument as written, so FVF_TEX(2) is
// reported under that spelling and not as its expansion. The casts matter inside the braces: a
// negative signed constant, or an enumerator of a scoped type, would not convert to uint32_t there
// without them.
#define V(name, expected) \
    { #name, static_cast < uint32_t>(name), static_cast < uint32_t>(expected) }

// Rows built from function-like macros check the packing as well as the number. FVF_TEX(2) puts
// the count at bit 8, giving 0x200. VSD_REG(3, VSDT_FLOAT3) keeps the register in the low bits and
// the type from bit 16 up, giving 0x40020003. TS_WORLDMATRIX(3) counts up from 256 to 259, and
// TEXOPCAPS sets bit op - 1, so operation 3 gives 4. A new constant needs one more V row and
// nothing else, since the test walks the whole array.
const Value kValues[] = {
    V(OK, 0),
    V(ERR_DEVICELOST, 0x88760868u),
    V(ERR_DEVICENOTRESET, 0x88760869u),
    V(ERR_NOTAVAILABLE, 0x8876086Au),
    V(ERR_INVALIDCALL, 0x8876086Cu),
    V(ERR_FAIL, 0x80004005u),
    V(RS_ZENABLE, 7),
    V(RS_FILLMODE, 8),
    V(RS_ZWRITEENABLE, 14),
    V(RS_ALPHATESTENABLE, 15),
    V(RS_SRCBLEND, 19),
    V(RS_DESTBLEND, 20),
    V(RS_CULLMODE, 22),
    V(RS_ZFUNC, 23),
    V(RS_ALPHAREF, 24),
    V(RS_ALPHAFUNC, 25),
    V(RS_DITHERENABLE, 26),
    V(RS_ALPHABLENDENABLE, 27),
    V(RS_FOGENABLE, 28),
    V(RS_SPECULARENABLE, 29),
    V(RS_FOGCOLOR, 34),
    V(RS_FOGTABLEMODE, 35),
    V(RS_FOGSTART, 36),
    V(RS_FOGEND, 37),
    V(RS_FOGDENSITY, 38),
    V(RS_ZBIAS, 47),
    V(RS_RANGEFOGENABLE, 48),
    V(RS_STENCILENABLE, 52),
    V(RS_STENCILFAIL, 53),
    V(RS_STENCILZFAIL, 54),
    V(RS_STENCILPASS, 55),
    V(RS_STENCILFUNC, 56),
    V(RS_STENCILREF, 57),
    V(RS_STENCILMASK, 58),
    V(RS_STENCILWRITEMASK, 59),
    V(RS_TEXTUREFACTOR, 60),
    V(RS_CLIPPING, 136),
    V(RS_LIGHTING, 137),
    V(RS_AMBIENT, 139),
    V(RS_FOGVERTEXMODE, 140),
    V(RS_COLORVERTEX, 141),
    V(RS_LOCALVIEWER, 142),
    V(RS_NORMALIZENORMALS, 143),
    V(RS_DIFFUSEMATERIALSOURCE, 145),
    V(RS_SPECULARMATERIALSOURCE, 146),
    V(RS_AMBIENTMATERIALSOURCE, 147),
    V(RS_EMISSIVEMATERIALSOURCE, 148),
    V(RS_VERTEXBLEND, 151),
    V(RS_SOFTWAREVERTEXPROCESSING, 153),
    V(RS_INDEXEDVERTEXBLENDENABLE, 167),
    V(RS_COLORWRITEENABLE, 168),
    V(TSS_COLOROP, 1),
    V(TSS_ALPHAARG2, 6),
    V(TSS_TEXCOORDINDEX, 11),
    V(TSS_ADDRESSU, 13),
    V(TSS_BORDERCOLOR, 15),
    V(TSS_MAGFILTER, 16),
    V(TSS_MINFILTER, 17),
    V(TSS_MIPFILTER, 18),
    V(TSS_MIPMAPLODBIAS, 19),
    V(TSS_MAXMIPLEVEL, 20),
    V(TSS_MAXANISOTROPY, 21),
    V(TSS_TEXTURETRANSFORMFLAGS, 24),
    V(TSS_ADDRESSW, 25),
    V(TSS_COLORARG0, 26),
    V(TSS_ALPHAARG0, 27),
    V(TSS_RESULTARG, 28),
    V(TOP_DISABLE, 1),
    V(TOP_MODULATE2X, 5),
    V(TOP_ADDSMOOTH, 11),
    V(TOP_PREMODULATE, 17),
    V(TOP_MODULATEINVCOLOR_ADDALPHA, 21),
    V(TOP_BUMPENVMAP, 22),
    V(TOP_DOTPRODUCT3, 24),
    V(TOP_LERP, 26),
    V(TA_TEMP, 5),
    V(TA_COMPLEMENT, 0x10),
    V(TA_ALPHAREPLICATE, 0x20),
    V(TSS_TCI_CAMERASPACENORMAL, 0x10000),
    V(TSS_TCI_CAMERASPACEREFLECTIONVECTOR, 0x30000),
    V(TTFF_COUNT4, 4),
    V(TTFF_PROJECTED, 0x100),
    V(BLEND_BOTHINVSRCALPHA, 13),
    V(BLEND_SRCALPHASAT, 11),
    V(CMP_ALWAYS, 8),
    V(CMP_LESSEQUAL, 4),
    V(CULL_CCW, 3),
    V(FILL_WIREFRAME, 2),
    V(STENCILOP_DECR, 8),
    V(STENCILOP_INCRSAT, 4),
    V(FOG_LINEAR, 3),
    V(MCS_COLOR2, 2),
    V(TEXF_ANISOTROPIC, 3),
    V(TADDRESS_BORDER, 4),
    V(PT_TRIANGLEFAN, 6),
    V(LIGHT_DIRECTIONAL, 3),
    V(POOL_SYSTEMMEM, 2),
    V(USAGE_WRITEONLY, 8),
    V(USAGE_DYNAMIC, 0x200),
    V(LOCK_READONLY, 0x10),
    V(LOCK_NOSYSLOCK, 0x800),
    V(LOCK_NOOVERWRITE, 0x1000),
    V(LOCK_DISCARD, 0x2000),
    V(CLEAR_STENCIL, 4),
    V(FMT_A8R8G8B8, 21),
    V(FMT_X4R4G4B4, 30),
    V(FMT_P8, 41),
    V(FMT_A4L4, 52),
    V(FMT_W11V11U10, 65),
    V(FMT_D16_LOCKABLE, 70),
    V(FMT_D24X4S4, 79),
    V(FMT_D16, 80),
    V(FMT_INDEX32, 102),
    V(FMT_DXT1, 0x31545844u),
    V(FMT_DXT3, 0x33545844u),
    V(FMT_DXT5, 0x35545844u),
    V(SWAPEFFECT_COPY, 3),
    V(CREATE_SOFTWARE_VERTEXPROCESSING, 0x20),
    V(CREATE_MIXED_VERTEXPROCESSING, 0x80),
    V(ENUM_NO_WHQL_LEVEL, 2),
    V(FVF_XYZRHW, 4),
    V(FVF_XYZB5, 0xE),
    V(FVF_SPECULAR, 0x80),
    V(FVF_TEX(2), 0x200),
    V(FVF_LASTBETA_UBYTE4, 0x1000),
    V(FVF_TEXCOORDSIZE3(1), 0x40000),
    V(FVF_TEXCOORDSIZE1(0), 0x30000),
    V(TS_WORLDMATRIX(3), 259),
    V(TS_TEXTURE7, 23),
    V(VSD_STREAM(0), 0x20000000u),
    V(VSD_REG(3, VSDT_FLOAT3), 0x40020003u),
    V(VSD_END, 0xFFFFFFFFu),
    V(VSDT_SHORT4, 7),
    V(DEVCAPS_HWTRANSFORMANDLIGHT, 0x10000),
    V(DEVCAPS_DRAWPRIMITIVES2EX, 0x8000),
    V(PTEXTURECAPS_CUBEMAP, 0x800),
    V(PRASTERCAPS_WFOG, 0x100000),
    V(CAPS2_FULLSCREENGAMMA, 0x20000),
    V(TEXOPCAPS(TOP_SELECTARG2), 0x4),
    V(VS_VERSION(1, 1), 0xFFFE0101u),
    V(PS_VERSION(1, 1), 0xFFFF0101u),
    V(CUBEMAP_FACE_NEGATIVE_Z, 5),
};

#undef V

TEST(Gfx8Values, MatchTheGameData) {
    // EXPECT and not ASSERT, so one run lists each constant that differs instead of stopping at
    // the first.
    for (const Value& v : kValues) EXPECT_EQ(v.value, v.expected) << v.name;
}

TEST(Gfx8Values, RecordLayouts) {
    // 17 floats are 68 bytes, so padding or an added member shows up here.
    EXPECT_EQ(sizeof(Material), 17 * sizeof(float));
    EXPECT_EQ(sizeof(Light), 26 * 4u);
    // The size alone would miss two members of equal width trading places, so the offset of Range
    // is pinned too: 19 four-byte units, or 76 bytes.
    EXPECT_EQ(offsetof(Light, Range), 19 * 4u);
    EXPECT_EQ(sizeof(Viewport), 24u);
    // Three channels of 256 entries of two bytes each, 1536 bytes in total.
    EXPECT_EQ(sizeof(GammaRamp), 3 * 256 * 2u);
    EXPECT_EQ(sizeof(Matrix), 64u);
    EXPECT_EQ(offsetof(PresentParameters, hDeviceWindow), 24u);
    // This compares positions and not exact offsets, so the check holds whatever the width of the
    // members between the two.
    EXPECT_LT(offsetof(PresentParameters, Windowed),
              offsetof(PresentParameters, FullScreen_PresentationInterval));
    EXPECT_EQ(offsetof(AdapterIdentifier, Description), 512u);
    EXPECT_EQ(sizeof(Guid), 16u);
    // Again an order check: MultiSampleType has to come before Width, wherever the two land.
    EXPECT_LT(offsetof(SurfaceDesc, MultiSampleType), offsetof(SurfaceDesc, Width));
}

}  // namespace
