// The permutation searches: the order in which the one-, two- and
// three-stage layouts visit their variants, the choice codes they keep, the
// quirk gates, the forced choices of the cards' tables, and what the cache
// keeps of a search that found nothing.
#include <vector>

#include "gfx/glib2/gmaterial.h"
#include "ghw_fixture.h"
#include "platform/gfx8/core/core.h"

using namespace gfx8::rec;
using ghwtest::GhwTest;
using ghwtest::profile_Card;

namespace {

constexpr uint32_t D = gfx8::TA_DIFFUSE, C = gfx8::TA_CURRENT, X = gfx8::TA_TEXTURE, F = gfx8::TA_TFACTOR;
constexpr uint32_t S1 = gfx8::TOP_SELECTARG1, S2 = gfx8::TOP_SELECTARG2, MOD = gfx8::TOP_MODULATE;
constexpr uint32_t MOD2X = gfx8::TOP_MODULATE2X, SUB = gfx8::TOP_SUBTRACT;

// One row of a stage, alpha or colour, without its third argument and result target. The defaulted
// comparison lets EXPECT_EQ check a row whole; two setups that differ only in the parts left out
// compare equal here.
struct Op3 {
    uint32_t op, arg1, arg2;
    bool operator==(const Op3&) const = default;
};

// What the card was asked to validate.
struct Candidate {
    uint32_t src, dest, enable;
    Op3 alpha[3], colour[3];
    uint32_t stages;  // enabled, from stage 0 to the first disabled one
    bool forced;      // m_bForceStates was raised before it was applied
};

std::vector<Candidate> g_candidates;
using Judge = int32_t (*)(const gfx8::DeviceState&, const gfx8::Caps&, uint32_t*);
// The verdict behind Record. The profile keeps pointing at Record, so a test can put another judge
// here in mid-run without opening the device again.
Judge g_judge = gfx8::gfx8_ValidateDefault;

// Installed as the profile's validate function. It copies the blend states and three stages as the
// device holds them, counts the enabled stages, then hands the call on to g_judge, whose return
// value and pass count are what the search sees.
int32_t Record(const gfx8::DeviceState& s, const gfx8::Caps& caps, uint32_t* passes) {
    Candidate c{};
    c.src = s.renderState[gfx8::RS_SRCBLEND];
    c.dest = s.renderState[gfx8::RS_DESTBLEND];
    c.enable = s.renderState[gfx8::RS_ALPHABLENDENABLE];
    for (uint32_t i = 0; i < 3; ++i) {
        const uint32_t* t = s.stageState[i];
        c.alpha[i] = Op3{t[gfx8::TSS_ALPHAOP], t[gfx8::TSS_ALPHAARG1], t[gfx8::TSS_ALPHAARG2]};
        c.colour[i] = Op3{t[gfx8::TSS_COLOROP], t[gfx8::TSS_COLORARG1], t[gfx8::TSS_COLORARG2]};
    }
    while (c.stages < 4 && s.stageState[c.stages][gfx8::TSS_COLOROP] != gfx8::TOP_DISABLE) ++c.stages;
    c.forced = ghw_Object.m_bForceStates != 0;
    ghw_Object.m_bForceStates = 0;  // so each candidate shows its own
    g_candidates.push_back(c);
    return g_judge(s, caps, passes);
}

int32_t RefuseAll(const gfx8::DeviceState&, const gfx8::Caps&, uint32_t*) {
    return gfx8::ERR_TOOMANYOPERATIONS;
}

uint32_t StagesOf(const gfx8::DeviceState& s) {
    uint32_t n = 0;
    while (n < 4 && s.stageState[n][gfx8::TSS_COLOROP] != gfx8::TOP_DISABLE) ++n;
    return n;
}

// Three stages, with DIFFUSE first on stage 0's alpha and stage 2's colour.
int32_t DiffuseOnStagesZeroAndTwo(const gfx8::DeviceState& s, const gfx8::Caps&, uint32_t* passes) {
    // In mode six with key 0x651 the first match is stage 0 alpha variant 2 with stage 2 colour
    // variant 1, so the search has to go through variants 0 and 1 in full before it.
    if (StagesOf(s) != 3 || s.stageState[0][gfx8::TSS_ALPHAARG1] != D ||
        s.stageState[2][gfx8::TSS_COLORARG1] != D)
        return gfx8::ERR_UNSUPPORTEDCOLORARG;
    *passes = 1;
    return gfx8::OK;
}

// Three stages; two passes unless stage 2's colour starts with DIFFUSE.
int32_t OnePassWithDiffuseOnStageTwo(const gfx8::DeviceState& s, const gfx8::Caps&, uint32_t* passes) {
    // Success with two passes matters here: it tells a search that reads only the return value
    // from one that also wants a single pass.
    if (StagesOf(s) != 3) return gfx8::ERR_TOOMANYOPERATIONS;
    *passes = s.stageState[2][gfx8::TSS_COLORARG1] == D ? 1 : 2;
    return gfx8::OK;
}

Op3 AlphaOf(const GMatPermutation* p, uint32_t stage) {
    const GMatStage& s = p->stage[stage];
    return Op3{s.alphaOp, s.alphaArg1, s.alphaArg2};
}
Op3 ColourOf(const GMatPermutation* p, uint32_t stage) {
    const GMatStage& s = p->stage[stage];
    return Op3{s.colorOp, s.colorArg1, s.colorArg2};
}

class GMatSearch : public GhwTest {
protected:
    // A device whose validation goes through Record to judge; the
    // candidates of the default materials are forgotten.
    void OpenJudged(Judge judge, const gfx8::Profile& base = gfx8::gfx8_DefaultProfile()) {
        gfx8::Profile p = base;
        p.validate = Record;
        // Set before Open, because opening builds the default materials and their searches already
        // go through Record.
        g_judge = judge;
        gfx8::gfx8_SetProfileRecord(p);
        Open();
        // States still pending are sent before the log and the list are emptied, so a test sees
        // nothing that belongs to the opening.
        Ghw::FlushRenderState();
        rec.ClearLog();
        g_candidates.clear();
    }
    void TearDown() override {
        GhwTest::TearDown();
        g_candidates.clear();
        g_judge = gfx8::gfx8_ValidateDefault;
    }
    uint32_t Validations() const {
        uint32_t n = 0;
        for (const Entry& e : Calls()) n += e.method == gfx8::Method::ValidateDevice ? 1 : 0;
        return n;
    }
};

TEST_F(GMatSearch, OneTextureVariantsNestBlendAlphaColour) {
    OpenJudged(gfx8::gfx8_ValidatePicky);
    // Key 0x203: the factor is refused in alpha variant 0 and colour
    // variants 0 and 1; colour runs innermost.
    const GMatPermutation* p = GMaterial::Create(nullptr, 0x203)->permutation;
    ASSERT_NE(p, nullptr);
    // The code has one hex digit for each nested loop, the innermost lowest: 0x12 is alpha variant
    // 1, colour variant 2. With nine colour variants to an alpha variant that is index 1 * 9 + 2 =
    // 11, the last of twelve candidates.
    EXPECT_EQ(p->choice, 0x12u);
    EXPECT_EQ(p->count, 1u);
    EXPECT_EQ(AlphaOf(p, 0), (Op3{S2, D, D}));
    EXPECT_EQ(ColourOf(p, 0), (Op3{S1, D, D}));
    ASSERT_EQ(g_candidates.size(), 12u);
    EXPECT_EQ(g_candidates[0].alpha[0], (Op3{S2, D, F}));
    EXPECT_EQ(g_candidates[0].colour[0], (Op3{S2, F, D}));
    EXPECT_EQ(g_candidates[8].alpha[0], (Op3{S2, D, F}));
    EXPECT_EQ(g_candidates[8].colour[0], (Op3{MOD, X, D}));
    EXPECT_EQ(g_candidates[9].alpha[0], (Op3{S2, D, D}));
    EXPECT_EQ(g_candidates[9].colour[0], (Op3{S2, F, D}));
    for (const Candidate& c : g_candidates) EXPECT_EQ(c.stages, 1u);
    // Default material 1 has the same alpha and colour rows.
    EXPECT_EQ(Ghw::GetDefaultMaterial(1)->permutation->choice, 0x12u);
}

TEST_F(GMatSearch, OneTextureWithNothingValidTriesEveryVariantThenFallsBack) {
    OpenJudged(gfx8::gfx8_ValidatePicky);
    // Key 0x102: both colour variants use the factor. Blend 2 has three
    // variants, alpha 0x00 four, colour 0x100 two.
    const GMatPermutation* p = GMaterial::Create(nullptr, 0x102)->permutation;
    // Nothing validates, yet a one-texture material still gets a setup of one stage. Two textures
    // in mode 0 get none in the same case.
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(g_candidates.size(), 24u);
    const uint32_t blends[3][2] = {{gfx8::BLEND_ONE, gfx8::BLEND_ONE},
                                   {gfx8::BLEND_SRCALPHA, gfx8::BLEND_ONE},
                                   {gfx8::BLEND_SRCALPHA, gfx8::BLEND_INVSRCALPHA}};
    // An index splits as blend * 8 + alpha * 2 + colour. Index 6 is blend 0, alpha 3, colour 0;
    // index 23 is the last variant of all three.
    for (uint32_t i = 0; i < 24; ++i) {
        const Candidate& c = g_candidates[i];
        EXPECT_EQ(c.src, blends[i / 8][0]) << i;
        EXPECT_EQ(c.dest, blends[i / 8][1]) << i;
        EXPECT_EQ(c.colour[0], (i % 2 == 0 ? Op3{S1, F, D} : Op3{S2, D, F})) << i;
    }
    EXPECT_EQ(g_candidates[2].alpha[0], (Op3{S2, D, D}));
    EXPECT_EQ(g_candidates[6].alpha[0], (Op3{S1, X, D}));
    // The fall-back: variant 0 of everything.
    EXPECT_EQ(p->choice, 0u);
    EXPECT_EQ(p->count, 1u);
    EXPECT_EQ(p->srcBlend, gfx8::BLEND_ONE);
    EXPECT_EQ(p->destBlend, gfx8::BLEND_ONE);
    EXPECT_EQ(p->blendEnable, 1u);
    EXPECT_EQ(AlphaOf(p, 0), (Op3{S2, D, F}));
    EXPECT_EQ(ColourOf(p, 0), (Op3{S1, F, D}));
}

TEST_F(GMatSearch, OneTextureEdgeOnACardThatTakesEverything) {
    OpenJudged(gfx8::gfx8_ValidateDefault);
    const GMatPermutation* p = GMaterial::Create(nullptr, 0x222)->permutation;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->srcBlend, gfx8::BLEND_ONE);
    EXPECT_EQ(p->destBlend, gfx8::BLEND_ONE);
    EXPECT_EQ(p->blendEnable, 1u);
    EXPECT_EQ(p->choice, 0u);
    EXPECT_EQ(g_candidates.size(), 0u);  // the default material 6 has the key
    EXPECT_EQ(p, Ghw::GetDefaultMaterial(6)->permutation);
}

TEST_F(GMatSearch, TwoTextureVariantsNestOverBothStages) {
    OpenJudged(gfx8::gfx8_ValidatePicky);
    // Key 0x641: stage 0 alpha variants 0 and 1 use the factor, stage 1
    // colour variant 0 starts with CURRENT.
    const GMatPermutation* p = GMaterial::Create2(nullptr, nullptr, 0x641, 0)->permutation;
    ASSERT_NE(p, nullptr);
    // The digits run stage 0 alpha, stage 0 colour, stage 1 alpha, stage 1 colour. The last three
    // loops have two variants each, so 0x2001 lies at 2 * 8 + 0 * 4 + 0 * 2 + 1 = 17, the last of
    // the eighteen candidates.
    EXPECT_EQ(p->choice, 0x2001u);
    EXPECT_EQ(p->count, 2u);
    ASSERT_EQ(g_candidates.size(), 18u);
    const Candidate* c = g_candidates.data();
    EXPECT_EQ(c[0].colour[1], (Op3{MOD2X, C, X}));
    EXPECT_EQ(c[1].colour[1], (Op3{MOD2X, X, C}));
    EXPECT_EQ(c[1].alpha[1], (Op3{MOD, C, X}));
    EXPECT_EQ(c[2].alpha[1], (Op3{MOD, X, C}));
    EXPECT_EQ(c[2].colour[0], (Op3{MOD2X, X, D}));
    EXPECT_EQ(c[4].colour[0], (Op3{MOD2X, D, X}));
    EXPECT_EQ(c[4].alpha[0], (Op3{MOD, X, F}));
    EXPECT_EQ(c[8].alpha[0], (Op3{MOD, F, X}));
    EXPECT_EQ(c[16].alpha[0], (Op3{MOD, D, X}));
    EXPECT_EQ(c[16].colour[1], (Op3{MOD2X, C, X}));
    EXPECT_EQ(c[17].colour[1], (Op3{MOD2X, X, C}));
    for (uint32_t i = 0; i < 18; ++i) {
        EXPECT_EQ(c[i].stages, 2u) << i;
        EXPECT_FALSE(c[i].forced) << i;
    }
}

// The judge accepts everything, so each row expects choice 0 and shows variant 0 of its layout. A
// validations count of 1 means a search ran; 0 means the setup came without asking the device.
struct LayoutCase {
    uint32_t key, mode, count;
    Op3 colour0, alpha1, colour1;
    uint32_t validations;
};

TEST_F(GMatSearch, TwoTextureLayoutsByKeyAndMode) {
    // Key 0x651 stands here under modes 0, 7, 8 and 6 on one device, and each expects its own
    // search. The mode must therefore count in the cache lookup; otherwise the later rows would
    // get the mode 0 setup and no validation.
    const LayoutCase cases[] = {
        {0x621, 0, 2, {MOD2X, X, D}, {S1, C, D}, {MOD2X, C, X}, 1},
        {0x661, 0, 2, {MOD2X, X, D}, {S1, X, C}, {MOD2X, C, X}, 1},
        {0x651, 0, 2, {MOD2X, X, D}, {MOD, C, X}, {MOD2X, C, X}, 1},
        {0x651, 7, 2, {MOD2X, X, D}, {MOD, X, D}, {MOD2X, C, X}, 1},
        {0x651, 8, 2, {MOD2X, X, D}, {S1, C, D}, {MOD2X, C, X}, 1},
        {0x651, 6, 2, {MOD2X, X, D}, {SUB, C, X}, {SUB, C, X}, 1},
        {0x221, 6, 2, {S1, X, C}, {SUB, C, X}, {S2, F, D}, 1},
        {0x1051, 0, 2, {MOD, C, C}, {MOD, C, X}, {MOD, C, C}, 0},
        {0x2051, 0, 3, {MOD2X, X, X | gfx8::TA_ALPHAREPLICATE}, {MOD, C, X}, {MOD2X, C, X}, 1},
    };
    OpenJudged(gfx8::gfx8_ValidateDefault);
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.key << " mode " << c.mode);
        rec.ClearLog();
        const GMatPermutation* p = GMaterial::Create2(nullptr, nullptr, c.key, c.mode)->permutation;
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->count, c.count);
        EXPECT_EQ(p->choice, 0u);
        EXPECT_EQ(ColourOf(p, 0), c.colour0);
        EXPECT_EQ(AlphaOf(p, 1), c.alpha1);
        EXPECT_EQ(ColourOf(p, 1), c.colour1);
        EXPECT_EQ(Validations(), c.validations);
    }
    // Key 0x2000's third stage carries the colour with its alpha replicated.
    const GMatPermutation* p = GMaterial::Create2(nullptr, nullptr, 0x2051, 0)->permutation;
    EXPECT_EQ(ColourOf(p, 2), (Op3{MOD2X, C, C | gfx8::TA_ALPHAREPLICATE}));
    EXPECT_EQ(AlphaOf(p, 2), (Op3{S1, C, D}));
}

TEST_F(GMatSearch, ACardThatCannotReadCurrentOnStageOneSkipsThoseCandidates) {
    OpenJudged(gfx8::gfx8_ValidateDefault);
    ghw_Object.m_bNoCurrentOnStage1 = 1;
    const GMatPermutation* p = GMaterial::Create2(nullptr, nullptr, 0x651, 0)->permutation;
    ASSERT_NE(p, nullptr);
    // The judge accepts all four, so the switch alone makes the search go on. Codes 0x00 and 0x01
    // have CURRENT first in the alpha of stage 1, 0x10 has it first in the colour, and 0x11 in
    // neither. The candidates passed over were still validated, hence four entries.
    EXPECT_EQ(p->choice, 0x11u);
    EXPECT_EQ(AlphaOf(p, 1), (Op3{MOD, X, C}));
    EXPECT_EQ(ColourOf(p, 1), (Op3{MOD2X, X, C}));
    EXPECT_EQ(g_candidates.size(), 4u);
}

TEST_F(GMatSearch, ModeSixTriesTwoStagesThenThreeWithEveryStateForced) {
    OpenJudged(DiffuseOnStagesZeroAndTwo);
    const GMatPermutation* p = GMaterial::Create2(nullptr, nullptr, 0x651, 6)->permutation;
    ASSERT_NE(p, nullptr);
    // Two-stage: alpha 0xD0 (2) x colour 0x600 (2); three-stage: per stage 0
    // alpha variant, colour 0x400 (8) x stage 2 alpha 0x50 (4) x colour 0x600 (2).
    ASSERT_EQ(g_candidates.size(), 4u + 64 + 64 + 2);
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(g_candidates[i].stages, 2u) << i;
        EXPECT_FALSE(g_candidates[i].forced) << i;
    }
    // Record lowers the flag after every candidate, so finding it raised on each one shows that
    // the three-stage search raises it anew each time, not once at the start.
    for (uint32_t i = 4; i < g_candidates.size(); ++i) {
        EXPECT_EQ(g_candidates[i].stages, 3u) << i;
        EXPECT_TRUE(g_candidates[i].forced) << i;
    }
    EXPECT_EQ(g_candidates[0].alpha[0], (Op3{gfx8::TOP_ADD, D, X}));
    EXPECT_EQ(g_candidates[2].alpha[0], (Op3{gfx8::TOP_ADD, X, D}));
    EXPECT_EQ(g_candidates[4].alpha[0], (Op3{S1, X, C}));
    EXPECT_EQ(g_candidates[4].alpha[1], (Op3{SUB, C, X}));
    // Three-stage tries start at index 4. Steps of 1, 2, 8 and 64 from there move the colour of
    // stage 2, its alpha, the colour of stage 0 and its alpha; stage 1 does not vary in this mode.
    EXPECT_EQ(g_candidates[5].colour[2], (Op3{MOD2X, D, C}));
    EXPECT_EQ(g_candidates[6].alpha[2], (Op3{MOD, D, C}));
    EXPECT_EQ(g_candidates[12].colour[0], (Op3{S2, C, X}));
    EXPECT_EQ(g_candidates[68].alpha[0], (Op3{S2, C, X}));
    EXPECT_EQ(g_candidates[132].alpha[0], (Op3{S2, D, X}));
    // Six digits for three stages, alpha before colour in each: stage 0 alpha variant 2, stage 2
    // colour variant 1. The index is 4 + 2 * 64 + 1 = 133, the last of 134.
    EXPECT_EQ(p->choice, 0x200001u);
    EXPECT_EQ(p->count, 3u);
    EXPECT_EQ(ColourOf(p, 2), (Op3{MOD2X, D, C}));
}

TEST_F(GMatSearch, ModeSixOnAThreeStageCardGoesToThreeStagesDirectly) {
    OpenJudged(gfx8::gfx8_ValidateDefault);
    ghw_Object.m_bThreeStageOnly = 1;
    const GMatPermutation* p = GMaterial::Create2(nullptr, nullptr, 0x651, 6)->permutation;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->count, 3u);
    EXPECT_EQ(p->choice, 0u);
    // The same key and mode without the switch begin with four two-stage tries. A single candidate
    // shows that these were left out, not refused.
    ASSERT_EQ(g_candidates.size(), 1u);
    EXPECT_EQ(g_candidates[0].stages, 3u);
    EXPECT_TRUE(g_candidates[0].forced);
}

TEST_F(GMatSearch, TheThreeStageFallBackWantsOnePass) {
    struct Case {
        uint32_t noCurrentOnStage1, choice, candidates;
    };
    // Two stages first: 4 stage 0 alpha x 2 colour x 2 stage 1 alpha x 2 colour.
    const Case cases[] = {{0, 0x1, 32 + 2}, {1, 0x101, 32 + 8 + 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.noCurrentOnStage1);
        OpenJudged(OnePassWithDiffuseOnStageTwo);
        ghw_Object.m_bNoCurrentOnStage1 = c.noCurrentOnStage1;
        const GMatPermutation* p = GMaterial::Create2(nullptr, nullptr, 0x651, 0)->permutation;
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->count, 3u);
        // Without the switch the second three-stage candidate is the first with one pass: code 0x1
        // after 32 + 2 tries. With it, the eight candidates of stage 1 colour variant 0, where
        // CURRENT comes first, are passed over, and code 0x101 is the tenth, at 8 + 1 = 9.
        EXPECT_EQ(p->choice, c.choice);
        EXPECT_EQ(ColourOf(p, 0), (Op3{S1, X, C}));
        // The alpha of stage 1 starts with CURRENT in both cases: in a three-stage setup the
        // switch holds back the colour row only, while in a two-stage one it holds back both.
        EXPECT_EQ(AlphaOf(p, 1), (Op3{MOD, C, X}));
        EXPECT_EQ(ColourOf(p, 2), (Op3{MOD2X, D, C}));
        ASSERT_EQ(g_candidates.size(), c.candidates);
        EXPECT_FALSE(g_candidates[31].forced);
        EXPECT_TRUE(g_candidates[32].forced);
        // The next case needs a device whose cache does not yet hold this key, so the fixture is
        // renewed by hand. After the last case it is left set up for the framework's own TearDown.
        GhwTest::TearDown();
        GhwTest::SetUp();
    }
}

TEST_F(GMatSearch, NothingValidForTwoTexturesIsNoPermutationAndNoEntry) {
    OpenJudged(RefuseAll);
    const uint32_t used = GMaterial::CacheUsed();
    GMaterial* m = GMaterial::Create2(nullptr, nullptr, 0x651, 0);
    EXPECT_EQ(m->permutation, nullptr);
    EXPECT_EQ(GMaterial::CacheUsed(), used);
    // Two stages, then every three-stage variant.
    EXPECT_EQ(g_candidates.size(), 32u + 4 * 8 * 2 * 2 * 4 * 2);
}

TEST_F(GMatSearch, AModeSixFallBackIsFoundAgainButServesNoOtherLookup) {
    OpenJudged(RefuseAll);
    const uint32_t used = GMaterial::CacheUsed();
    const GMatPermutation* six = GMaterial::Create2(nullptr, nullptr, 0x651, 6)->permutation;
    // Mode 0 ends in a null pointer here. Mode six ends in a one-stage setup that takes a cache
    // entry, which the repeated calls below find without validating again.
    ASSERT_NE(six, nullptr);
    EXPECT_EQ(six->count, 1u);
    EXPECT_EQ(six->choice, 0u);
    EXPECT_EQ(GMaterial::CacheUsed(), used + 1);
    g_candidates.clear();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(GMaterial::Create2(nullptr, nullptr, 0x651, 6)->permutation, six);
    EXPECT_EQ(GMaterial::CacheUsed(), used + 1);
    EXPECT_TRUE(g_candidates.empty());
    // A one-texture material of the key searches for itself.
    const GMatPermutation* one = GMaterial::Create(nullptr, 0x651)->permutation;
    EXPECT_NE(one, six);
    // Alpha 0x50 has four variants and colour 0x600 two. Had the mode-six entry been handed out
    // for this key, the list would have stayed empty.
    EXPECT_EQ(g_candidates.size(), 4u * 2);
    EXPECT_EQ(GMaterial::CacheUsed(), used + 2);

    // And a one-texture entry never serves two textures of another mode.
    g_judge = gfx8::gfx8_ValidateDefault;
    // This entry is made first, so the two-texture lookup after it meets an entry of the same key
    // that it must not take.
    const GMatPermutation* single = GMaterial::Create(nullptr, 0x652)->permutation;
    const GMatPermutation* pair = GMaterial::Create2(nullptr, nullptr, 0x652, 0)->permutation;
    ASSERT_NE(pair, nullptr);
    EXPECT_NE(pair, single);
    EXPECT_EQ(pair->count, 2u);
}

TEST_F(GMatSearch, AForcedSingleChoiceSkipsTheSearch) {
    ASSERT_TRUE(gfx8::gfx8_SetProfile("3dfx dev 5"));
    Open();
    ASSERT_NE(ghw_Object.m_pForcedPermutations, nullptr);
    const GMatPermutation* p = GMaterial::Create(nullptr, 0x631)->permutation;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Validations(), 0u);
    EXPECT_TRUE(HasLogged("Forced Permutation Match S\n"));
    // A forced code is read with the digits a search would write: alpha variant 3 and colour
    // variant 0 of key 0x631.
    EXPECT_EQ(p->choice, 0x30u);
    EXPECT_EQ(p->count, 1u);
    EXPECT_EQ(p->srcBlend, gfx8::BLEND_SRCALPHA);  // blend variant 0
    EXPECT_EQ(p->destBlend, gfx8::BLEND_INVSRCALPHA);
    EXPECT_EQ(AlphaOf(p, 0), (Op3{S1, X, D}));      // alpha variant 3
    EXPECT_EQ(ColourOf(p, 0), (Op3{MOD2X, X, D}));  // colour variant 0
    // It was sent.
    EXPECT_CALLS_IN_ORDER(Calls(), {TSS(0, gfx8::TSS_ALPHAOP, S1), TSS(0, gfx8::TSS_ALPHAARG1, X),
                                    TSS(0, gfx8::TSS_ALPHAARG2, D), TSS(0, gfx8::TSS_COLOROP, MOD2X)});
}

TEST_F(GMatSearch, AForcedTwoStageChoice) {
    gfx8::gfx8_SetProfileRecord(profile_Card(0x1002, 0x4742));
    Open();
    const GMatPermutation* p = GMaterial::Create2(nullptr, nullptr, 0x600, 0)->permutation;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Validations(), 0u);
    EXPECT_TRUE(HasLogged("Forced Permutation Match DS\n"));
    // Stage 0 takes alpha variant 3 and colour 0, stage 1 takes variant 1 of both. The rows
    // checked below are those variants.
    EXPECT_EQ(p->choice, 0x3011u);
    EXPECT_EQ(p->count, 2u);
    EXPECT_EQ(p->blendEnable, 0u);
    EXPECT_EQ(AlphaOf(p, 0), (Op3{S1, X, D}));
    EXPECT_EQ(ColourOf(p, 0), (Op3{MOD2X, X, D}));
    EXPECT_EQ(AlphaOf(p, 1), (Op3{MOD, X, C}));
    EXPECT_EQ(ColourOf(p, 1), (Op3{MOD2X, X, C}));
    // One-texture keys do not read the two-texture records.
    rec.ClearLog();
    // The same key number with one texture gets an ordinary search, whose first candidate is
    // accepted, so one validation is logged.
    GMaterial::Create(nullptr, 0x600);
    EXPECT_EQ(Validations(), 1u);
}

TEST_F(GMatSearch, AForcedThreeStageChoice) {
    const gfx8::Guid later{0xD7B71CFA, 0x4342, 0x11CF, {0x7D, 0x63, 0x01, 0x20, 0xA7, 0xC2, 0xC9, 0x35}};
    gfx8::gfx8_SetProfileRecord(profile_Card(0x121A, 2, 1, 0, later));
    Open();
    const GMatPermutation* p = GMaterial::Create2(nullptr, nullptr, 0x600, 0)->permutation;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Validations(), 0u);
    EXPECT_TRUE(HasLogged("Forced Permutation Match DC\n"));
    // Stage 0 takes alpha variant 3 and colour 2, stage 1 alpha 1 and colour 0, stage 2 variant 0
    // of both.
    EXPECT_EQ(p->choice, 0x321000u);
    EXPECT_EQ(p->count, 3u);
    EXPECT_EQ(p->srcBlend, gfx8::BLEND_ONE);
    EXPECT_EQ(p->destBlend, gfx8::BLEND_ZERO);
    EXPECT_EQ(AlphaOf(p, 0), (Op3{S1, X, D}));
    EXPECT_EQ(ColourOf(p, 0), (Op3{S1, X, D}));
    EXPECT_EQ(AlphaOf(p, 1), (Op3{MOD, X, C}));
    EXPECT_EQ(ColourOf(p, 1), (Op3{MOD2X, C, X}));
    EXPECT_EQ(AlphaOf(p, 2), (Op3{S2, D, F}));
    EXPECT_EQ(ColourOf(p, 2), (Op3{MOD2X, C, D}));
}

}  // namespace
