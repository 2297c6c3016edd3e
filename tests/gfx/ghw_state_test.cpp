// The render-state cache with its fixed flush order, the stencil modes, the
// fog setups and state flags, texture-coordinate modes, the alpha reference,
// the overrides and the viewport.
#include <bit>
#include <cmath>

#include "ghw_fixture.h"

using namespace gfx8::rec;
using ghwtest::GhwTest;

namespace {

// Checks the Ghw state layer by comparing the calls a recording device receives with expected
// patterns. Cached states are written to ghw_Object.m_Wanted and travel to the device when
// FlushRenderState runs, after which m_Current holds what counts as sent. Fog setups, stage modes
// and the alpha reference bypass that flush and go out from SetStateFlags, SetStageOp and
// SetAlphaRef. A test therefore opens the device, usually flushes once, and clears the recorder
// before the calls it wants to see, or the setup traffic would be matched too.
class GhwState : public GhwTest {
protected:
    // A device whose cache was flushed once, the recorder empty.
    void OpenFlushed(uint32_t desktopBpp = 32) {
        // The profile has to be recorded before Open, because the device made there takes its
        // depth format from it. A desktop of 16 bits gives FMT_D16, a format without stencil bits.
        gfx8::Profile p = gfx8::gfx8_DefaultProfile();
        p.desktopBpp = desktopBpp;
        gfx8::gfx8_SetProfileRecord(p);
        Open();
        // The first flush of a new device sends the whole cache. Spending it here leaves later
        // flushes with nothing but the differences a test makes.
        Ghw::FlushRenderState();
        rec.ClearLog();
    }
};

// Float states travel as the raw bits of the float in a 32-bit argument, so this reinterprets and
// does not convert: Bits(10.0f) is 0x41200000, not 10.
uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

// Everything a forced flush of the untouched cache sends, in its order.
std::vector<Pattern> WholeCache(bool stencil) {
    // The values are those of an untouched m_Wanted, where a z test of 0 shows up as CMP_ALWAYS.
    // The sequence is part of the expectation, so a change to the flush order has to be made here
    // as well.
    std::vector<Pattern> p = {RS(gfx8::RS_ZWRITEENABLE, 0),
                              RS(gfx8::RS_ZFUNC, gfx8::CMP_ALWAYS),
                              RS(gfx8::RS_FOGENABLE, 0),
                              RS(gfx8::RS_ALPHATESTENABLE, 0),
                              RS(gfx8::RS_SPECULARENABLE, 0),
                              RS(gfx8::RS_TEXTUREFACTOR, 0),
                              RS(gfx8::RS_CULLMODE, gfx8::CULL_NONE)};
    // One cached filter value per stage becomes three calls, twelve for the four stages.
    for (uint32_t stage = 0; stage < 4; ++stage)
        for (uint32_t type : {gfx8::TSS_MINFILTER, gfx8::TSS_MAGFILTER, gfx8::TSS_MIPFILTER})
            p.push_back(TSS(stage, type, gfx8::TEXF_POINT));
    // The address modes follow the filters of all four stages; the two groups are not interleaved
    // stage by stage.
    for (uint32_t stage = 0; stage < 4; ++stage)
        for (uint32_t type : {gfx8::TSS_ADDRESSU, gfx8::TSS_ADDRESSV, gfx8::TSS_ADDRESSW})
            p.push_back(TSS(stage, type, gfx8::TADDRESS_WRAP));
    // Mode 0 takes six calls, the write mask among them, while modes 1 to 5 take five and leave
    // that mask alone. On a device without stencil the group is missing and its neighbours close
    // up.
    if (stencil) {
        for (const Pattern& s :
             {RS(gfx8::RS_STENCILFUNC, gfx8::CMP_ALWAYS), RS(gfx8::RS_STENCILREF, 0),
              RS(gfx8::RS_STENCILMASK, 0xFFFFFFFF), RS(gfx8::RS_STENCILWRITEMASK, 0xFFFFFFFF),
              RS(gfx8::RS_STENCILFAIL, gfx8::STENCILOP_KEEP), RS(gfx8::RS_STENCILPASS, gfx8::STENCILOP_KEEP)})
            p.push_back(s);
    }
    // The fog colour comes last, with or without the stencil group before it.
    p.push_back(RS(gfx8::RS_FOGCOLOR, 0));
    return p;
}

// The second flush finds m_Current equal to m_Wanted and stays silent, which shows that the first
// one recorded what it sent.
TEST_F(GhwState, TheFirstFlushSendsTheWholeCacheAndTheSecondNothing) {
    Open();
    Ghw::FlushRenderState();
    EXPECT_TRUE(gfx8test_Result(MatchExactly(Calls(), WholeCache(true))));
    rec.ClearLog();
    Ghw::FlushRenderState();
    EXPECT_TRUE(Calls().empty()) << FormatLog(Calls());
}

// A scene start makes the next flush resend values the device already has. Seventeen counts cache
// entries, not calls: 7 single states, 4 filters, 4 address modes, the stencil mode and the fog
// colour. They expand to 7 + 12 + 12 + 6 + 1 = 38 calls.
TEST_F(GhwState, AFlushAfterASceneStartSendsAllSeventeen) {
    OpenFlushed();
    ASSERT_EQ(Ghw::BeginScene(), kGhwOk);
    rec.ClearLog();
    Ghw::FlushRenderState();
    EXPECT_TRUE(gfx8test_Result(MatchExactly(Calls(), WholeCache(true))));
    // The forced flush has to drop the flag itself, otherwise each later flush would resend the
    // cache.
    EXPECT_EQ(ghw_Object.m_bForceStates, 0u);
}

TEST_F(GhwState, OnlyWhatChangedIsSentInTheFixedOrder) {
    OpenFlushed();
    RenderStateSet& w = ghw_Object.m_Wanted;
    // The fields are set nearly in reverse of the flush order, so a flush that followed the order
    // of assignment would fail. Eleven changed fields make 19 calls, as the filter and the address
    // mode give three each and the stencil mode five.
    w.fogColor = 0xFF112233;
    w.stageClamp[2] = 1;
    // Filter 1 makes minification and magnification linear but leaves the mip filter at point, and
    // that unchanged third value is sent along with the other two.
    w.stageFilter[1] = 1;
    w.cullMode = gfx8::CULL_CW;
    w.textureFactor = 0x80FFFFFF;
    w.specular = 1;
    w.alphaTest = 1;
    w.fog = 1;
    w.zTest = 1;
    w.zWrite = 1;
    w.stencilMode = 3;
    Ghw::FlushRenderState();
    EXPECT_CALLS_EXACTLY(
        Calls(),
        {RS(gfx8::RS_ZWRITEENABLE, 1), RS(gfx8::RS_ZFUNC, gfx8::CMP_LESSEQUAL), RS(gfx8::RS_FOGENABLE, 1),
         RS(gfx8::RS_ALPHATESTENABLE, 1), RS(gfx8::RS_SPECULARENABLE, 1),
         RS(gfx8::RS_TEXTUREFACTOR, 0x80FFFFFF), RS(gfx8::RS_CULLMODE, gfx8::CULL_CW),
         TSS(1, gfx8::TSS_MINFILTER, gfx8::TEXF_LINEAR), TSS(1, gfx8::TSS_MAGFILTER, gfx8::TEXF_LINEAR),
         TSS(1, gfx8::TSS_MIPFILTER, gfx8::TEXF_POINT), TSS(2, gfx8::TSS_ADDRESSU, gfx8::TADDRESS_CLAMP),
         TSS(2, gfx8::TSS_ADDRESSV, gfx8::TADDRESS_CLAMP), TSS(2, gfx8::TSS_ADDRESSW, gfx8::TADDRESS_CLAMP),
         RS(gfx8::RS_STENCILFUNC, gfx8::CMP_ALWAYS), RS(gfx8::RS_STENCILREF, 0),
         RS(gfx8::RS_STENCILMASK, 0xFFFFFFFF), RS(gfx8::RS_STENCILFAIL, gfx8::STENCILOP_DECRSAT),
         RS(gfx8::RS_STENCILPASS, gfx8::STENCILOP_DECRSAT), RS(gfx8::RS_FOGCOLOR, 0xFF112233)});
}

TEST_F(GhwState, TheStencilModes) {
    struct Case {
        uint32_t mode, func, op;
    };
    // The op column serves both the fail and the pass operation. Modes 1 to 3 share a comparison
    // and differ in the operation; modes 4 and 5 compare with CMP_LESS.
    const Case cases[] = {{1, gfx8::CMP_ALWAYS, gfx8::STENCILOP_REPLACE},
                          {2, gfx8::CMP_ALWAYS, gfx8::STENCILOP_INCRSAT},
                          {3, gfx8::CMP_ALWAYS, gfx8::STENCILOP_DECRSAT},
                          {4, gfx8::CMP_LESS, gfx8::STENCILOP_REPLACE},
                          {5, gfx8::CMP_LESS, gfx8::STENCILOP_KEEP}};
    OpenFlushed();
    for (const Case& c : cases) {
        rec.ClearLog();
        ghw_Object.m_Wanted.stencilMode = c.mode;
        Ghw::FlushRenderState();
        // The group goes out as a whole when the mode changes. Going from mode 1 to mode 2 resends
        // the function, reference and mask although just the operation differs.
        EXPECT_CALLS_EXACTLY(Calls(), {RS(gfx8::RS_STENCILFUNC, c.func), RS(gfx8::RS_STENCILREF, 0),
                                       RS(gfx8::RS_STENCILMASK, 0xFFFFFFFF), RS(gfx8::RS_STENCILFAIL, c.op),
                                       RS(gfx8::RS_STENCILPASS, c.op)});
    }
    // Past five: nothing, and it counts as sent.
    rec.ClearLog();
    // Recording 6 as current keeps later flushes from treating the mode as a pending change.
    ghw_Object.m_Wanted.stencilMode = 6;
    Ghw::FlushRenderState();
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(ghw_Object.m_Current.stencilMode, 6u);
}

TEST_F(GhwState, NoStencilStateOnADeviceWithoutStencilBits) {
    OpenFlushed(16);
    ASSERT_EQ(ghw_Object.m_PresentParams.AutoDepthStencilFormat, gfx8::FMT_D16);
    // The wanted mode changes but has no states to go into on this device. It still has to become
    // current, or it would stay a difference for each flush to come.
    ghw_Object.m_Wanted.stencilMode = 1;
    Ghw::FlushRenderState();
    EXPECT_TRUE(Calls().empty()) << FormatLog(Calls());
    EXPECT_EQ(ghw_Object.m_Current.stencilMode, 1u);
    ASSERT_EQ(Ghw::BeginScene(), kGhwOk);
    rec.ClearLog();
    // A forced flush leaves out the stencil group too, so 38 - 6 = 32 calls remain.
    Ghw::FlushRenderState();
    EXPECT_TRUE(gfx8test_Result(MatchExactly(Calls(), WholeCache(false))));
}

TEST_F(GhwState, FlagsWithTheSameFogSetSendOnlyTheColour) {
    OpenFlushed();
    // The first flags on a new device also send their fog set, hence the ClearLog before the next
    // ones.
    Ghw::SetStateFlags(1);
    EXPECT_EQ(ghw_Object.m_Wanted.fogColor, 0xFF7F7F7Fu);
    rec.ClearLog();
    // Flags 1 and 2 choose the same fog set, so nothing is sent at once. The colour lands in
    // m_Wanted and waits for a flush.
    Ghw::SetStateFlags(2);
    EXPECT_TRUE(Calls().empty()) << FormatLog(Calls());
    EXPECT_EQ(ghw_Object.m_Wanted.fogColor, 0xFF000000u);
    Ghw::SetStateFlags(3);
    EXPECT_EQ(ghw_Object.m_Wanted.fogColor, 0xFFFFFFFFu);
    Ghw::SetFogColor(0xFF445566);
    Ghw::SetStateFlags(8);
    EXPECT_EQ(ghw_Object.m_Wanted.fogColor, 0xFF445566u);
    Ghw::SetStateFlags(12);  // no such colour choice: the colour stays
    EXPECT_EQ(ghw_Object.m_Wanted.fogColor, 0xFF445566u);
}

TEST_F(GhwState, AFogRangeWaitsForTheFlagsThatChooseItsSet) {
    OpenFlushed();
    // A range is just stored. Two sets come from it, the second with three times the end: here 10
    // to 100 and 10 to 300.
    Ghw::SetFogRange(10.0f, 100.0f, 1);
    Ghw::SetStateFlags(0);
    EXPECT_CALLS_EXACTLY(
        Calls(), {RS(gfx8::RS_FOGTABLEMODE, gfx8::FOG_NONE), RS(gfx8::RS_FOGVERTEXMODE, gfx8::FOG_LINEAR),
                  RS(gfx8::RS_FOGSTART, Bits(10.0f)), RS(gfx8::RS_FOGEND, Bits(100.0f)),
                  RS(gfx8::RS_FOGDENSITY, 0), RS(gfx8::RS_RANGEFOGENABLE, 1)});
    rec.ClearLog();
    // The new range does not reach the device, because flags 0 repeat the choice already in force.
    // The device keeps 10 to 100 until another set is chosen.
    Ghw::SetFogRange(20.0f, 200.0f, 1);
    Ghw::SetStateFlags(0);
    EXPECT_TRUE(Calls().empty()) << FormatLog(Calls());
    // Flags 4 choose the second set, which was computed from the latest range: start 20, end 3 *
    // 200 = 600.
    Ghw::SetStateFlags(4);
    EXPECT_CALLS_EXACTLY(
        Calls(), {RS(gfx8::RS_FOGTABLEMODE, gfx8::FOG_NONE), RS(gfx8::RS_FOGVERTEXMODE, gfx8::FOG_LINEAR),
                  RS(gfx8::RS_FOGSTART, Bits(20.0f)), RS(gfx8::RS_FOGEND, Bits(600.0f)),
                  RS(gfx8::RS_FOGDENSITY, 0), RS(gfx8::RS_RANGEFOGENABLE, 1)});
    rec.ClearLog();
    // Turning fog off takes the two mode calls. Start, end, density and range flag stay as they
    // were on the device.
    Ghw::SetStateFlags(8);
    EXPECT_CALLS_EXACTLY(
        Calls(), {RS(gfx8::RS_FOGTABLEMODE, gfx8::FOG_NONE), RS(gfx8::RS_FOGVERTEXMODE, gfx8::FOG_NONE)});
    rec.ClearLog();
    Ghw::SetStateFlags(16);  // no such fog choice
    EXPECT_TRUE(Calls().empty());
}

TEST_F(GhwState, TheFirstFlagsAfterADeviceIsMadeSendTheirSet) {
    OpenFlushed();
    // Flags 0 are a real choice here: a new device has no set in force yet, so they are not
    // skipped as a repetition.
    Ghw::SetStateFlags(0);
    EXPECT_CALLS_IN_ORDER(Calls(), {RS(gfx8::RS_FOGTABLEMODE, 0), RS(gfx8::RS_RANGEFOGENABLE, 0)});
}

TEST_F(GhwState, AnEqualStartAndEndIsFogOff) {
    // Linear fog divides by end minus start, so an empty range is replaced by 1000 to 1001 in each
    // set. The last argument is 0, yet the exponential setup is not used, and the end is not
    // tripled.
    Ghw::SetFogRange(100.0f, 100.0f, 0);
    for (const FogParams& f : ghw_Module.fog) {
        EXPECT_EQ(f.tableMode, gfx8::FOG_NONE);
        EXPECT_EQ(f.vertexMode, gfx8::FOG_LINEAR);
        EXPECT_EQ(f.start, Bits(1000.0f));
        EXPECT_EQ(f.end, Bits(1001.0f));
        EXPECT_EQ(f.density, Bits(0.0f));
        EXPECT_EQ(f.rangeFog, 0u);
    }
}

TEST_F(GhwState, ExponentialFogReachesOneSixtyFourthAtItsEnd) {
    OpenFlushed();  // the default card has table fog
    // The linear range comes first to give start and end known values, 5 and 7, with 3 * 7 = 21 in
    // the second set. The exponential setup after it must not touch them.
    Ghw::SetFogRange(5.0f, 7.0f, 1);
    Ghw::SetFogRange(0.0f, 500.0f, 0);
    const FogParams* f = ghw_Module.fog;
    EXPECT_EQ(f[0].tableMode, gfx8::FOG_EXP);
    EXPECT_EQ(f[0].vertexMode, gfx8::FOG_NONE);
    EXPECT_EQ(f[0].start, Bits(5.0f));  // start and end keep what they were
    EXPECT_EQ(f[1].end, Bits(21.0f));
    EXPECT_EQ(f[0].rangeFog, 0u);
    // Exponential fog leaves exp(-density * distance) of the colour, so the density is ln 64 /
    // end: about 0.00832 for 500 and 0.00277 for the second set's 1500.
    EXPECT_NEAR(std::exp(-std::bit_cast<float>(f[0].density) * 500.0f), 1.0 / 64, 1e-6);
    EXPECT_NEAR(std::exp(-std::bit_cast<float>(f[1].density) * 1500.0f), 1.0 / 64, 1e-6);
}

TEST_F(GhwState, WithoutTableFogExponentialFogIsPerVertex) {
    gfx8::Profile p = gfx8::gfx8_DefaultProfile();
    // The capability is removed before Open so that the layer sees a card without table fog.
    // FOG_EXP then moves from the table mode to the vertex mode.
    p.caps.RasterCaps &= ~gfx8::PRASTERCAPS_FOGTABLE;
    gfx8::gfx8_SetProfileRecord(p);
    Open();
    Ghw::SetFogRange(0.0f, 500.0f, 0);
    EXPECT_EQ(ghw_Module.fog[0].tableMode, gfx8::FOG_NONE);
    EXPECT_EQ(ghw_Module.fog[1].vertexMode, gfx8::FOG_EXP);
}

TEST_F(GhwState, TheAlphaReferenceTestsBySign) {
    OpenFlushed();
    // The sign picks the comparison and the magnitude becomes the reference: -128 gives
    // CMP_LESSEQUAL with 128, 128 gives CMP_GREATER with 128. The calls go out without a flush.
    Ghw::SetAlphaRef(-128);
    Ghw::SetAlphaRef(128);
    // INT32_MIN has no positive counterpart in 32 bits, so its magnitude is expected as the bit
    // pattern 0x80000000.
    Ghw::SetAlphaRef(INT32_MIN);
    EXPECT_CALLS_EXACTLY(Calls(),
                         {RS(gfx8::RS_ALPHAFUNC, gfx8::CMP_LESSEQUAL), RS(gfx8::RS_ALPHAREF, 128),
                          RS(gfx8::RS_ALPHAFUNC, gfx8::CMP_GREATER), RS(gfx8::RS_ALPHAREF, 128),
                          RS(gfx8::RS_ALPHAFUNC, gfx8::CMP_LESSEQUAL), RS(gfx8::RS_ALPHAREF, 0x80000000u)});
}

TEST_F(GhwState, OverridesOneToSix) {
    EXPECT_EQ(Ghw::SetStateOverride(7, 1), kGhwFailed);
    EXPECT_EQ(Ghw::SetStateOverride(0, 1), kGhwFailed);
    EXPECT_EQ(Ghw::SetStateOverride(1, 5), kGhwOk);
    EXPECT_EQ(ghw_Object.m_bStateOverride[1], 1u);
    EXPECT_EQ(ghw_Object.m_StateOverride[1], 5u);
    // 0xFFFFFFFF withdraws an override instead of storing it as a value.
    EXPECT_EQ(Ghw::SetStateOverride(1, 0xFFFFFFFF), kGhwOk);
    EXPECT_EQ(ghw_Object.m_bStateOverride[1], 0u);
    // Zero is a valid override value, which is why a separate flag tells whether a slot is in use.
    EXPECT_EQ(Ghw::SetStateOverride(6, 0), kGhwOk);
    EXPECT_EQ(ghw_Object.m_bStateOverride[6], 1u);
    EXPECT_EQ(ghw_Object.m_bStateOverride[7], 0u);
}

TEST_F(GhwState, SmallSetters) {
    EXPECT_EQ(Ghw::SetCullWinding(1), 1u);
    EXPECT_EQ(ghw_Object.m_bCullClockwise, 1u);
    EXPECT_EQ(Ghw::SetTextureFactor(0x12345678), 0x12345678u);
    EXPECT_EQ(ghw_Module.textureFactor, 0x12345678u);
    EXPECT_EQ(ghw_Object.m_Wanted.textureFactor, 0u);  // the material apply copies it in
    // Unlike the texture factor, the fog colour goes straight into the wanted set.
    Ghw::SetFogColor(0xFF010203);
    EXPECT_EQ(ghw_Object.m_Wanted.fogColor, 0xFF010203u);
}

TEST_F(GhwState, AnUnknownModeIsRememberedAndSendsNothing) {
    OpenFlushed();
    Ghw::SetStageOp(0, 6, nullptr);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(ghw_Module.stageMode[0], 6u);
    // Mode 6 replaced the remembered one, so mode 1 counts as a change and is sent. The null
    // matrix means that no SetTransform follows.
    Ghw::SetStageOp(0, 1, nullptr);
    EXPECT_CALLS_EXACTLY(Calls(), {TSS(0, gfx8::TSS_TEXCOORDINDEX, 0),
                                   TSS(0, gfx8::TSS_TEXTURETRANSFORMFLAGS, gfx8::TTFF_DISABLE)});
    rec.ClearLog();
    Ghw::SetStageOp(0, 1, nullptr);  // the same mode again
    EXPECT_TRUE(Calls().empty());
}

TEST_F(GhwState, AStageWithoutARememberedModeIsNoStage) {
    OpenFlushed();
    const gfx8::Matrix m{};
    // Stages 0 to 7 have a remembered mode. Stage 8 is the first beyond them, and 0xFFFFFFFF would
    // pass for -1 in a signed comparison.
    Ghw::SetStageOp(8, 1, &m);
    Ghw::SetStageOp(0xFFFFFFFF, 1, &m);
    EXPECT_TRUE(Calls().empty());
    Ghw::SetStageOp(7, 9, &m);
    EXPECT_CALLS_EXACTLY(Calls(), {TSS(7, gfx8::TSS_TEXCOORDINDEX, 7),
                                   TSS(7, gfx8::TSS_TEXTURETRANSFORMFLAGS, gfx8::TTFF_COUNT3),
                                   Op(gfx8::Method::SetTransform, {gfx8::TS_TEXTURE0 + 7})});
}

TEST_F(GhwState, AMatrixIsSentOnEveryCall) {
    OpenFlushed();
    gfx8::Matrix m{};
    m.m[3][0] = 0.5f;
    Ghw::SetStageOp(1, 8, &m);
    // The repeated mode is skipped but the matrix is not, since its contents may differ between
    // calls under the same mode.
    Ghw::SetStageOp(1, 8, &m);
    EXPECT_CALLS_EXACTLY(Calls(),
                         {TSS(1, gfx8::TSS_TEXCOORDINDEX, 1), TSS(1, gfx8::TSS_TEXTURETRANSFORMFLAGS, 2),
                          CallWithData(gfx8::Method::SetTransform, {gfx8::TS_TEXTURE0 + 1}, &m, sizeof m),
                          CallWithData(gfx8::Method::SetTransform, {gfx8::TS_TEXTURE0 + 1}, &m, sizeof m)});
}

TEST_F(GhwState, EveryTextureCoordinateMode) {
    struct Case {
        uint32_t mode;
        bool generated;  // the flags go first
        uint32_t tci, ttf;
    };
    constexpr uint32_t pos = gfx8::TSS_TCI_CAMERASPACEPOSITION,
                       refl = gfx8::TSS_TCI_CAMERASPACEREFLECTIONVECTOR;
    constexpr uint32_t projected3 = gfx8::TTFF_COUNT3 | gfx8::TTFF_PROJECTED;
    // Modes 1, 8 and 9 use the stage's own coordinate set, here 2, while modes 2 to 5 name sets 0
    // to 3 outright. Mode 4 matches mode 1 in this table just because the stage is 2.
    const Case cases[] = {
        {1, false, 2, gfx8::TTFF_DISABLE},   {2, false, 0, gfx8::TTFF_DISABLE},
        {3, false, 1, gfx8::TTFF_DISABLE},   {4, false, 2, gfx8::TTFF_DISABLE},
        {5, false, 3, gfx8::TTFF_DISABLE},   {8, false, 2, gfx8::TTFF_COUNT2},
        {9, false, 2, gfx8::TTFF_COUNT3},    {12, true, pos, gfx8::TTFF_COUNT2},
        {13, true, pos, gfx8::TTFF_COUNT3},  {14, true, pos, projected3},
        {16, true, refl, gfx8::TTFF_COUNT2}, {17, true, refl, gfx8::TTFF_COUNT3},
        {18, true, refl, projected3},
    };
    OpenFlushed();
    for (const Case& c : cases) {
        // Passing through mode 0, which sends nothing, makes the remembered mode differ from the
        // case, so that the call cannot be skipped as a repeat.
        Ghw::SetStageOp(2, 0, nullptr);
        rec.ClearLog();
        Ghw::SetStageOp(2, c.mode, nullptr);
        const Pattern tci = TSS(2, gfx8::TSS_TEXCOORDINDEX, c.tci);
        const Pattern ttf = TSS(2, gfx8::TSS_TEXTURETRANSFORMFLAGS, c.ttf);
        EXPECT_TRUE(gfx8test_Result(MatchExactly(
            Calls(), c.generated ? std::vector<Pattern>{ttf, tci} : std::vector<Pattern>{tci, ttf})))
            << "mode " << c.mode;
    }
    for (uint32_t mode : {0u, 6u, 7u, 10u, 11u, 15u, 19u, 100u}) {
        // Starting from mode 1 makes each mode in the list a change, so an empty log shows that
        // the mode has no states, not that it was a repeat.
        Ghw::SetStageOp(2, 1, nullptr);
        rec.ClearLog();
        Ghw::SetStageOp(2, mode, nullptr);
        EXPECT_TRUE(Calls().empty()) << "mode " << mode;
    }
}

TEST_F(GhwState, TheViewportAsARectangle) {
    // The fields start nonzero, so the sum falling from 10 to 0 shows that they were written
    // although no device exists.
    GhwRect r{1, 2, 3, 4};
    Ghw::GetViewportRect(&r);
    EXPECT_EQ(r.left + r.top + r.right + r.bottom, 0);
    Open(320, 200);
    const gfx8::Viewport vp{10, 20, 100, 50, 0.0f, 1.0f};
    // The viewport is set on the device directly. Its width and height become edges: 10 + 100 =
    // 110 and 20 + 50 = 70.
    Ghw::GetDevice()->SetViewport(&vp);
    Ghw::GetViewportRect(&r);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right, 110);
    EXPECT_EQ(r.bottom, 70);
}

}  // namespace
