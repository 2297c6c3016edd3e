// The material object: what applying sends (textures with their sampler
// states and overrides, blend states only when they change, the stage
// setup, the wanted render states from the flags and the flush), the cache
// entries materials share, caller-given setups, a full cache, and the live
// test of Apply.
#include <cstring>
#include <vector>

#include "gfx/glib2/gmaterial.h"
#include "gfx/glib2/gtexture.h"
#include "ghw_fixture.h"

using namespace gfx8::rec;
using ghwtest::GhwTest;

namespace {

uint32_t Count(const std::vector<Entry>& log, gfx8::Method m) {
    uint32_t n = 0;
    for (const Entry& e : log) n += e.method == m ? 1 : 0;
    return n;
}

// Tells whether a setup was sent by its marks in the log: a colour or alpha operation on some
// stage, or one of the three blend states. Texture binds, stage arguments and other render states
// do not count, so an Apply that only binds and flushes gives false.
bool SendsBlendOrStages(const std::vector<Entry>& log) {
    for (const Entry& e : log) {
        if (e.method == gfx8::Method::SetTextureStageState &&
            (e.args[1] == gfx8::TSS_COLOROP || e.args[1] == gfx8::TSS_ALPHAOP))
            return true;
        if (e.method == gfx8::Method::SetRenderState &&
            (e.args[0] == gfx8::RS_ALPHABLENDENABLE || e.args[0] == gfx8::RS_SRCBLEND ||
             e.args[0] == gfx8::RS_DESTBLEND))
            return true;
    }
    return false;
}

// A caller's setup of `count` stages whose choice word tells it apart.
GMatPermutation Given(uint32_t count, uint32_t choice) {
    // Starts from zero, so blending stays off unless a test turns it on. Every stage is filled
    // below, those past count too, which lets a test see whether unused stages stay unsent.
    GMatPermutation p{};
    p.count = count;
    p.srcBlend = gfx8::BLEND_ONE;
    p.destBlend = gfx8::BLEND_ZERO;
    for (GMatStage& s : p.stage)
        s = GMatStage{gfx8::TOP_MODULATE,
                      0,
                      gfx8::TA_TEXTURE,
                      gfx8::TA_CURRENT,
                      gfx8::TOP_MODULATE,
                      0,
                      gfx8::TA_TEXTURE,
                      gfx8::TA_CURRENT,
                      0};
    p.choice = choice;
    return p;
}

class GMaterialTest : public GhwTest {
protected:
    // A texture object holding a device texture of its own; returns the
    // device's id of it.
    GTexture* NewTexture(const char* name, uint32_t flags, uint32_t* id) {
        GTexture* t = new GTexture(name);
        t->flags = flags;
        t->width = t->height = 4;
        gfx8::Texture* tex = nullptr;
        EXPECT_EQ(
            ghw_Object.m_pDevice->CreateTexture(4, 4, 1, 0, gfx8::FMT_A8R8G8B8, gfx8::POOL_MANAGED, &tex),
            gfx8::OK);
        t->texture = tex;
        *id = 0;
        // The device gives back a pointer, but the log names textures by id. The newest
        // CreateTexture entry stands last, so the loop keeps the last id it meets; after three
        // calls in a row that is the third. A filter that drops CreateTexture from the log would
        // leave the id at 0.
        for (const Entry& e : Calls())
            if (e.method == gfx8::Method::CreateTexture) *id = e.args[0];
        return t;
    }
};

TEST_F(GMaterialTest, FlagsBeyondTheKeyShareOneEntryAndTheSearchRunsOnce) {
    Open();
    GMaterial* a = GMaterial::Create(nullptr, 0x631);
    const uint32_t used = GMaterial::CacheUsed();
    ASSERT_NE(a->permutation, nullptr);
    EXPECT_EQ(Count(Calls(), gfx8::Method::ValidateDevice), 1u);
    rec.ClearLog();
    // The two extra flags lie outside the part of the word the cache compares, so this lookup
    // finds the entry of 0x631. The pointers are compared, not the contents: sharing means one and
    // the same entry.
    GMaterial* b = GMaterial::Create(nullptr, 0x631 | GMAT_SPECULAR | GMAT_CLAMP0);
    EXPECT_EQ(b->permutation, a->permutation);
    EXPECT_EQ(GMaterial::CacheUsed(), used);
    EXPECT_EQ(Count(Calls(), gfx8::Method::ValidateDevice), 0u);
    // A hit is sent at once.
    EXPECT_TRUE(SendsBlendOrStages(Calls()));
    // The default materials' 0x226 serves a material with the specular bit.
    GMaterial* c = GMaterial::Create(nullptr, 0x226 | GMAT_SPECULAR);
    EXPECT_EQ(c->permutation, Ghw::GetDefaultMaterial(3)->permutation);
    EXPECT_EQ(GMaterial::CacheUsed(), used);
}

TEST_F(GMaterialTest, AfterDestroyAllAKeyIsSearchedAgain) {
    Open();
    GMaterial::Create(nullptr, 0x631);
    // The six defaults have six keys, the material a seventh.
    EXPECT_EQ(GMaterial::CacheUsed(), 7u);
    EXPECT_EQ(Ghw::DestroyAllObjects(), kGhwOk);
    // Emptying drops the 0x631 entry but makes the defaults again, so the count falls to their six
    // keys and not to zero.
    EXPECT_EQ(GMaterial::CacheUsed(), 6u);
    rec.ClearLog();
    GMaterial* m = GMaterial::Create(nullptr, 0x631);
    ASSERT_NE(m->permutation, nullptr);
    EXPECT_EQ(GMaterial::CacheUsed(), 7u);
    EXPECT_EQ(Count(Calls(), gfx8::Method::ValidateDevice), 1u);
}

TEST_F(GMaterialTest, AMaterialOffItsListIsRefusedAndNothingIsSent) {
    Open();
    GMaterial* old = Ghw::GetDefaultMaterial(1);
    GMaterial* mine = GMaterial::Create(nullptr, 0x221);
    // Taken while the material lives. The reference holds more than the address, so it stays dead
    // after the emptying even when a new material gets the same memory; a bare pointer could then
    // look live again.
    const GObjectRef mineRef = gobject_Ref(&mine->header);
    EXPECT_EQ(GMaterial::Apply(mine, 0), kGhwOk);
    ASSERT_EQ(Ghw::DestroyAllObjects(), kGhwOk);
    EXPECT_FALSE(GMaterial::IsLive(mineRef));
    rec.ClearLog();
    // The defaults were made again and may sit at the old addresses; the
    // material kept across the emptying is gone whatever its address.
    if (Ghw::GetDefaultMaterial(1) != old) {
        EXPECT_EQ(GMaterial::Apply(old, 0), kGhwNotLive);
    }
    // This check means something only while no new material sits at the old address, so it is left
    // out otherwise.
    if (!GMaterial::IsLive(mine)) {
        EXPECT_EQ(GMaterial::Apply(mine, 0), kGhwNotLive);
        EXPECT_TRUE(Calls().empty()) << FormatLog(Calls());
    }
    // An int is smaller than a material, so Apply, Release and IsLive must decide by looking the
    // address up among the live objects, before reading anything through it.
    int marker = 0;
    EXPECT_EQ(GMaterial::Apply(reinterpret_cast<GMaterial*>(&marker), 0), kGhwNotLive);
    EXPECT_EQ(GMaterial::Release(reinterpret_cast<GMaterial*>(&marker)), kGhwNotLive);
    EXPECT_FALSE(GMaterial::IsLive(GObjectRef{&marker, 0}));
    EXPECT_TRUE(Calls().empty()) << FormatLog(Calls());
    // Materials live from creation to release, wherever they sit in the list.
    GMaterial* a = GMaterial::Create(nullptr, 0x200);
    GMaterial* b = GMaterial::Create(nullptr, 0x200);
    GMaterial* c = GMaterial::Create(nullptr, 0x200);
    // Taking out the middle one of three is the case where a badly mended list would lose a
    // neighbour; both must still be found.
    EXPECT_EQ(GMaterial::Release(b), kGhwOk);
    EXPECT_TRUE(GMaterial::IsLive(a));
    EXPECT_TRUE(GMaterial::IsLive(c));
    EXPECT_EQ(GMaterial::Apply(a, 0), kGhwOk);
    EXPECT_EQ(GMaterial::Release(a), kGhwOk);
    EXPECT_EQ(GMaterial::Release(c), kGhwOk);
    EXPECT_EQ(GObject::LiveCount(kGMaterial), 6u);
}

TEST_F(GMaterialTest, BlendStatesAreSentOnlyWhenTheyChange) {
    Open();
    GMaterial* alpha = GMaterial::Create(nullptr, 0x221);   // SRCALPHA, INVSRCALPHA
    GMaterial* alpha2 = GMaterial::Create(nullptr, 0x251);  // the same blend
    GMaterial* add = GMaterial::Create(nullptr, 0x222);     // ONE, ONE
    GMaterial* opaque = GMaterial::Create(nullptr, 0x200);  // blending off
    rec.SetFilter({gfx8::Method::SetRenderState});
    const std::vector<Pattern> kBlendStates = {RS(gfx8::RS_ALPHABLENDENABLE, kAny),
                                               RS(gfx8::RS_SRCBLEND, kAny), RS(gfx8::RS_DESTBLEND, kAny)};
    // Gives the device a known blend, whatever the Create calls above sent last, so that the next
    // Apply is a true repeat.
    GMaterial::Apply(alpha, 0);
    rec.ClearLog();
    GMaterial::Apply(alpha2, 0);
    EXPECT_TRUE(gfx8test_Result(MatchNoneOf(Calls(), kBlendStates)));
    rec.ClearLog();
    // Blending is on before and after, so only the factors go out; the enable state is compared
    // apart from them.
    GMaterial::Apply(add, 0);
    EXPECT_CALLS_IN_ORDER(Calls(),
                          {RS(gfx8::RS_SRCBLEND, gfx8::BLEND_ONE), RS(gfx8::RS_DESTBLEND, gfx8::BLEND_ONE)});
    EXPECT_CALLS_NONE_OF(Calls(), {RS(gfx8::RS_ALPHABLENDENABLE, kAny)});
    rec.ClearLog();
    // With blending off the factors have no effect and are held back. ONE, ONE stays remembered as
    // the pair last sent, which is why the Apply after this one sends the enable state alone.
    GMaterial::Apply(opaque, 0);
    EXPECT_CALLS_IN_ORDER(Calls(), {RS(gfx8::RS_ALPHABLENDENABLE, 0)});
    EXPECT_CALLS_NONE_OF(Calls(), {RS(gfx8::RS_SRCBLEND, kAny), RS(gfx8::RS_DESTBLEND, kAny)});
    // Back on, the pair is the one last sent and is not sent again.
    rec.ClearLog();
    GMaterial::Apply(add, 0);
    EXPECT_CALLS_IN_ORDER(Calls(), {RS(gfx8::RS_ALPHABLENDENABLE, 1)});
    EXPECT_CALLS_NONE_OF(Calls(), {RS(gfx8::RS_SRCBLEND, kAny), RS(gfx8::RS_DESTBLEND, kAny)});

    // A card that needs them every time gets them every time.
    ghw_Object.m_bAlwaysSendBlend = 1;
    // The second round repeats the first with nothing changed, which is where the switch shows.
    for (int i = 0; i < 2; ++i) {
        rec.ClearLog();
        GMaterial::Apply(alpha, 0);
        EXPECT_CALLS_IN_ORDER(Calls(),
                              {RS(gfx8::RS_ALPHABLENDENABLE, 1), RS(gfx8::RS_SRCBLEND, gfx8::BLEND_SRCALPHA),
                               RS(gfx8::RS_DESTBLEND, gfx8::BLEND_INVSRCALPHA)});
    }
    rec.ClearLog();
    GMaterial::Apply(opaque, 0);
    EXPECT_CALLS_IN_ORDER(Calls(), {RS(gfx8::RS_ALPHABLENDENABLE, 0)});
    EXPECT_CALLS_NONE_OF(Calls(), {RS(gfx8::RS_SRCBLEND, kAny)});
}

TEST_F(GMaterialTest, TheBlendOverrideReplacesTheMaterialsBlend) {
    Open();
    GMaterial* opaque = GMaterial::Create(nullptr, 0x200);
    GMaterial::Apply(opaque, 0);
    // Value 1 of override 6 gives SRCALPHA, INVSRCALPHA and wins over a setup with blending off.
    // The material itself is not changed: once 0xFFFFFFFF removes the override, the same material
    // turns blending off again.
    ASSERT_EQ(Ghw::SetStateOverride(6, 1), kGhwOk);
    rec.ClearLog();
    GMaterial::Apply(opaque, 0);
    EXPECT_CALLS_IN_ORDER(Calls(),
                          {RS(gfx8::RS_ALPHABLENDENABLE, 1), RS(gfx8::RS_SRCBLEND, gfx8::BLEND_SRCALPHA),
                           RS(gfx8::RS_DESTBLEND, gfx8::BLEND_INVSRCALPHA)});
    ASSERT_EQ(Ghw::SetStateOverride(6, 0xFFFFFFFF), kGhwOk);
    rec.ClearLog();
    GMaterial::Apply(opaque, 0);
    EXPECT_CALLS_IN_ORDER(Calls(), {RS(gfx8::RS_ALPHABLENDENABLE, 0)});
}

TEST_F(GMaterialTest, ACallersSetupIsStoredThenSharedAndSendsOnlyItsStages) {
    Open();
    GMatPermutation list = Given(2, 77);
    // Stage 3 is filled in, but only two stages are used.
    list.stage[3].colorOp = gfx8::TOP_ADD;
    // Argument 0 is sent when it is not zero: the colour of stage 1 now has one and must show in
    // the log, while its alpha keeps 0 and must not.
    list.stage[1].colorArg0 = gfx8::TA_SPECULAR;
    const uint32_t used = GMaterial::CacheUsed();
    GMaterial* m = GMaterial::CreateWithState2(nullptr, nullptr, &list, 0x1234);
    EXPECT_EQ(m->mode, -1);
    EXPECT_EQ(m->flags, 0x1234u);
    ASSERT_NE(m->permutation, nullptr);
    // The cache keeps a copy, so the material does not depend on the caller's list after the call.
    // The comparison below covers the whole setup, stage 3 included, though that stage is not
    // used.
    EXPECT_NE(m->permutation, &list);
    EXPECT_EQ(std::memcmp(m->permutation, &list, sizeof list), 0);
    EXPECT_EQ(GMaterial::CacheUsed(), used + 1);
    // New to the cache: stored, not sent.
    EXPECT_FALSE(SendsBlendOrStages(Calls())) << FormatLog(Calls());
    // The lookup goes by content: neither the other creation call nor the different flags keep it
    // from finding the stored entry.
    GMaterial* same = GMaterial::CreateWithState(nullptr, &list, 0);
    EXPECT_EQ(same->permutation, m->permutation);
    EXPECT_EQ(GMaterial::CacheUsed(), used + 1);
    GMaterial* none = GMaterial::CreateWithState(nullptr, nullptr, 0);
    EXPECT_EQ(none->permutation, nullptr);

    rec.SetFilter({gfx8::Method::SetTextureStageState});
    rec.ClearLog();
    // Stages 2 and 3 are disabled outright, so nothing left there by an earlier setup can stay in
    // effect.
    GMaterial::Apply(m, 0);
    EXPECT_CALLS_IN_ORDER(
        Calls(),
        {TSS(1, gfx8::TSS_COLOROP, gfx8::TOP_MODULATE), TSS(1, gfx8::TSS_COLORARG0, gfx8::TA_SPECULAR),
         TSS(2, gfx8::TSS_ALPHAOP, gfx8::TOP_DISABLE), TSS(2, gfx8::TSS_COLOROP, gfx8::TOP_DISABLE),
         TSS(3, gfx8::TSS_ALPHAOP, gfx8::TOP_DISABLE), TSS(3, gfx8::TSS_COLOROP, gfx8::TOP_DISABLE)});
    EXPECT_CALLS_NONE_OF(Calls(),
                         {TSS(3, gfx8::TSS_COLOROP, gfx8::TOP_ADD), TSS(1, gfx8::TSS_ALPHAARG0, kAny)});
    // A material without a setup leaves the stages alone.
    rec.ClearLog();
    GMaterial::Apply(none, 0);
    EXPECT_FALSE(SendsBlendOrStages(Calls())) << FormatLog(Calls());
}

TEST_F(GMaterialTest, AFullCacheGivesNoPermutation) {
    Open();
    // The loop starts at the count already in use and writes i into the choice word, so no two of
    // these setups are equal and each takes a new entry. Equal ones would be shared, and the cache
    // would not fill.
    for (uint32_t i = GMaterial::CacheUsed(); i < kGMatCacheSize; ++i) {
        const GMatPermutation list = Given(1, i);
        ASSERT_NE(GMaterial::CreateWithState(nullptr, &list, 0)->permutation, nullptr) << i;
    }
    EXPECT_EQ(GMaterial::CacheUsed(), kGMatCacheSize);
    rec.ClearLog();
    const GMatPermutation fresh = Given(1, 5000);
    EXPECT_EQ(GMaterial::CreateWithState(nullptr, &fresh, 0)->permutation, nullptr);
    GMaterial* one = GMaterial::Create(nullptr, 0x631);
    GMaterial* two = GMaterial::Create2(nullptr, nullptr, 0x651, 0);
    EXPECT_EQ(one->permutation, nullptr);
    EXPECT_EQ(two->permutation, nullptr);
    EXPECT_EQ(GMaterial::CacheUsed(), kGMatCacheSize);
    // Nothing is searched for a result that could not be kept.
    EXPECT_EQ(Count(Calls(), gfx8::Method::ValidateDevice), 0u);
    EXPECT_FALSE(SendsBlendOrStages(Calls())) << FormatLog(Calls());
    // Keys already there are still found.
    EXPECT_EQ(GMaterial::Create(nullptr, 0x200)->permutation, Ghw::GetDefaultMaterial(1)->permutation);
    rec.ClearLog();
    // A material without a permutation is still a live one: Apply succeeds, and only the blend
    // states and the stage setup are left out.
    EXPECT_EQ(GMaterial::Apply(one, 0), kGhwOk);
    EXPECT_FALSE(SendsBlendOrStages(Calls())) << FormatLog(Calls());
}

// The flags go to Create and extra goes to Apply; the expected states come from both together. The
// fields from zWrite on are what the flushed state set must hold.
struct WantedCase {
    const char* name;
    uint32_t flags, extra, cullWinding;
    uint32_t zWrite, zTest, alphaTest, fog, specular, clamp0, clamp1, cull;
};

TEST_F(GMaterialTest, ApplyWantsTheStatesOfItsFlagsAndFlushesThem) {
    const WantedCase cases[] = {
        {"plain", 0x200, 0, 0, 1, 1, 0, 0, 0, 0, 0, gfx8::CULL_CCW},
        {"clockwise", 0x200, 0, 1, 1, 1, 0, 0, 0, 0, 0, gfx8::CULL_CW},
        {"two sided wins", 0x200 | GMAT_TWOSIDED, 0, 1, 1, 1, 0, 0, 0, 0, 0, gfx8::CULL_NONE},
        {"no depth", 0x200 | GMAT_NOZWRITE, GMAT_NOZTEST, 0, 0, 0, 0, 0, 0, 0, 0, gfx8::CULL_CCW},
        {"alpha test, fog, specular", 0x200 | GMAT_ALPHATEST, GMAT_FOG | GMAT_SPECULAR, 0, 1, 1, 1, 1, 1, 0,
         0, gfx8::CULL_CCW},
        {"clamps", 0x200 | GMAT_CLAMP0, GMAT_CLAMP1, 0, 1, 1, 0, 0, 0, 1, 1, gfx8::CULL_CCW},
    };
    Open();
    Ghw::SetTextureFactor(0x80112233);
    for (const WantedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before Apply, which turns it into the wanted cull mode: 0 gives CULL_CCW and 1 gives
        // CULL_CW, but a two-sided material gets CULL_NONE even with winding 1.
        Ghw::SetCullWinding(c.cullWinding);
        GMaterial* m = GMaterial::Create(nullptr, c.flags);
        ASSERT_EQ(GMaterial::Apply(m, c.extra), kGhwOk);
        // Flushed: what was wanted is what was sent.
        const RenderStateSet& s = ghw_Object.m_Current;
        // A flush that skipped a field would leave the two sets different here, even for fields
        // not checked one by one below.
        EXPECT_EQ(std::memcmp(&s, &ghw_Object.m_Wanted, sizeof s), 0);
        EXPECT_EQ(s.zWrite, c.zWrite);
        EXPECT_EQ(s.zTest, c.zTest);
        EXPECT_EQ(s.alphaTest, c.alphaTest);
        EXPECT_EQ(s.fog, c.fog);
        EXPECT_EQ(s.specular, c.specular);
        EXPECT_EQ(s.stageClamp[0], c.clamp0);
        EXPECT_EQ(s.stageClamp[1], c.clamp1);
        EXPECT_EQ(s.cullMode, c.cull);
        EXPECT_EQ(s.textureFactor, 0x80112233u);
        EXPECT_EQ(s.stencilMode, 0u);
        EXPECT_EQ(ghw_Object.m_bForceStates, 0u);
        GMaterial::Release(m);
    }
    // The stencil override stands in for the material's mode.
    GMaterial* m = GMaterial::Create(nullptr, 0x200);
    // Mode 5 shows in the log as CMP_LESS with KEEP. The expected order also fixes that the setup,
    // beginning with the pixel shader, goes out before the render states are flushed.
    ASSERT_EQ(Ghw::SetStateOverride(1, 5), kGhwOk);
    rec.ClearLog();
    GMaterial::Apply(m, 0);
    EXPECT_EQ(ghw_Object.m_Current.stencilMode, 5u);
    EXPECT_CALLS_IN_ORDER(Calls(),
                          {Op(gfx8::Method::SetPixelShader, {0}), RS(gfx8::RS_STENCILFUNC, gfx8::CMP_LESS),
                           RS(gfx8::RS_STENCILPASS, gfx8::STENCILOP_KEEP)});
    Ghw::SetStateOverride(1, 0xFFFFFFFF);
    GMaterial::Apply(m, 0);
    EXPECT_EQ(ghw_Object.m_Current.stencilMode, 0u);
}

TEST_F(GMaterialTest, TexturesAreBoundWithTheirSamplersAndOverridesTakeTheirPlace) {
    Open();
    uint32_t idA = 0, idB = 0, idC = 0;
    GTexture* a = NewTexture("a", GTF_POINT, &idA);
    GTexture* b = NewTexture("b", GTF_CLAMP, &idB);
    GTexture* c = NewTexture("c", 0, &idC);
    GMaterial* m = GMaterial::Create2(a, b, 0x651, 0);
    // Apply writes this number into lastFrame of the textures it binds, an override's texture
    // included, so a known value makes the stamp visible.
    ghw_Object.m_FrameNumber = 9;
    rec.ClearLog();
    GMaterial::Apply(m, 0);
    // Stages 2 and 3 exist on this device and have no texture.
    EXPECT_CALLS_IN_ORDER(Calls(), {Tex(0, idA), Tex(1, idB), Tex(2, 0), Tex(3, 0)});
    EXPECT_EQ(ghw_Object.m_Current.stageFilter[0], 0u);
    EXPECT_EQ(ghw_Object.m_Current.stageFilter[1], 1u);
    EXPECT_EQ(ghw_Object.m_Current.stageClamp[0], 0u);
    EXPECT_EQ(ghw_Object.m_Current.stageClamp[1], 1u);
    EXPECT_EQ(a->lastFrame, 9u);
    EXPECT_EQ(b->lastFrame, 9u);

    // The samplers follow the texture actually bound: with c the clamp of stage 1 falls to 0, and
    // with b on stage 2, where the material has no texture, the clamp rises to 1. Stage 4 is past
    // the last one and is refused.
    ASSERT_EQ(GMaterial::SetTextureOverride(1, c), kGhwOk);
    ASSERT_EQ(GMaterial::SetTextureOverride(2, b), kGhwOk);
    EXPECT_EQ(GMaterial::SetTextureOverride(4, a), kGhwFailed);
    rec.ClearLog();
    GMaterial::Apply(m, 0);
    EXPECT_CALLS_IN_ORDER(Calls(), {Tex(0, idA), Tex(1, idC), Tex(2, idB), Tex(3, 0)});
    EXPECT_EQ(ghw_Object.m_Current.stageClamp[1], 0u);
    EXPECT_EQ(ghw_Object.m_Current.stageClamp[2], 1u);
    EXPECT_EQ(c->lastFrame, 9u);

    // A texture override of the override word alone, or of a texture since
    // freed, binds no texture.
    Ghw::SetStateOverride(4, 12345);
    // Released while its override is still in place. Stage 1 then binds nothing; it does not go
    // back to the material's own b until the override is removed.
    GTexture::Release(c);
    rec.ClearLog();
    GMaterial::Apply(m, 0);
    EXPECT_CALLS_IN_ORDER(Calls(), {Tex(0, idA), Tex(1, 0), Tex(2, 0)});

    // Removed, the material's own come back.
    GMaterial::SetTextureOverride(1, nullptr);
    Ghw::SetStateOverride(4, 0xFFFFFFFF);
    rec.ClearLog();
    GMaterial::Apply(m, 0);
    EXPECT_CALLS_IN_ORDER(Calls(), {Tex(0, idA), Tex(1, idB), Tex(2, 0)});
}

TEST_F(GMaterialTest, ADeviceWithTwoStagesBindsAndDisablesOnlyThose) {
    gfx8::Profile p = gfx8::gfx8_DefaultProfile();
    p.caps.MaxSimultaneousTextures = 2;
    gfx8::gfx8_SetProfileRecord(p);
    Open();
    // This setup uses one stage, so stage 1 has to be disabled. Stages 2 and 3 lie beyond what the
    // device reports and must not be touched, neither to bind nor to disable.
    const GMatPermutation list = Given(1, 1);
    GMaterial* m = GMaterial::CreateWithState(nullptr, &list, 0);
    Ghw::FlushRenderState();
    rec.ClearLog();
    GMaterial::Apply(m, 0);
    EXPECT_CALLS_IN_ORDER(Calls(), {Tex(0, 0), Tex(1, 0), TSS(1, gfx8::TSS_ALPHAOP, gfx8::TOP_DISABLE),
                                    TSS(1, gfx8::TSS_COLOROP, gfx8::TOP_DISABLE)});
    EXPECT_CALLS_NONE_OF(Calls(), {Tex(2, kAny), Tex(3, kAny), TSS(2, gfx8::TSS_COLOROP, kAny),
                                   TSS(2, gfx8::TSS_ALPHAOP, kAny), TSS(3, gfx8::TSS_COLOROP, kAny),
                                   TSS(3, gfx8::TSS_ALPHAOP, kAny)});
}

TEST_F(GMaterialTest, AResetSendsTheDefaultSetupWithItsBlendStates) {
    Open();
    GMaterial::Apply(Ghw::GetDefaultMaterial(1), 0);  // blending off, already sent
    rec.ClearLog();
    // Blending off was sent already and would normally be held back as unchanged. A reset puts the
    // device's states back to their defaults, so the remembered values no longer hold and the
    // enable state must go out again.
    ASSERT_EQ(Ghw::ResetDevice(window, 640, 480), kGhwOk);
    EXPECT_CALLS_IN_ORDER(
        Calls(),
        {RS(gfx8::RS_ALPHABLENDENABLE, 0), TSS(0, gfx8::TSS_ALPHAOP, gfx8::TOP_SELECTARG1),
         TSS(0, gfx8::TSS_ALPHAARG1, gfx8::TA_DIFFUSE), TSS(0, gfx8::TSS_ALPHAARG2, gfx8::TA_CURRENT),
         TSS(0, gfx8::TSS_COLOROP, gfx8::TOP_SELECTARG1), TSS(0, gfx8::TSS_COLORARG1, gfx8::TA_DIFFUSE),
         TSS(0, gfx8::TSS_COLORARG2, gfx8::TA_CURRENT), TSS(0, gfx8::TSS_RESULTARG, gfx8::TA_CURRENT),
         TSS(1, gfx8::TSS_COLOROP, gfx8::TOP_DISABLE)});
    EXPECT_EQ(ghw_Object.m_bAlwaysSendBlend, 0u);
}

TEST_F(GMaterialTest, WithAPixelShaderOnlyTheBlendOfTheSetupIsSent) {
    Open();
    const uint32_t code[2] = {gfx8::PS_VERSION(1, 1), 8};  // a block of no instructions
    uint32_t shader = 0;
    ASSERT_EQ(ghw_Object.m_pDevice->CreatePixelShader(code, &shader), gfx8::OK);
    GMatPermutation list = Given(2, 1);
    list.srcBlend = gfx8::BLEND_DESTCOLOR;
    list.blendEnable = 1;
    // A pixel shader takes the place of the texture stage operations, so those are not sent.
    // Blending happens after the shader has run and still comes from the setup.
    GMaterial* m = GMaterial::CreateWithState2PS(nullptr, nullptr, &list, shader, 0);
    EXPECT_EQ(m->pixelShader, shader);
    // Turns blending off first, so that the shader material's blending is a change and has to
    // appear in the log.
    GMaterial::Apply(Ghw::GetDefaultMaterial(1), 0);  // blending off
    rec.ClearLog();
    ASSERT_EQ(GMaterial::Apply(m, 0), kGhwOk);
    EXPECT_CALLS_IN_ORDER(Calls(),
                          {RS(gfx8::RS_ALPHABLENDENABLE, 1), RS(gfx8::RS_SRCBLEND, gfx8::BLEND_DESTCOLOR),
                           Op(gfx8::Method::SetPixelShader, {shader})});
    EXPECT_CALLS_NONE_OF(Calls(), {Op(gfx8::Method::SetPixelShader, {0}),
                                   Op(gfx8::Method::SetTextureStageState, {kAny, gfx8::TSS_COLOROP}),
                                   Op(gfx8::Method::SetTextureStageState, {kAny, gfx8::TSS_ALPHAOP})});
    // Without one, fixed function is asked for first.
    GMaterial* plain = GMaterial::CreateWithState2(nullptr, nullptr, &list, 0);
    rec.ClearLog();
    GMaterial::Apply(plain, 0);
    EXPECT_CALLS_IN_ORDER(Calls(), {Op(gfx8::Method::SetPixelShader, {0}), TSS(0, gfx8::TSS_COLOROP, kAny),
                                    Op(gfx8::Method::SetPixelShader, {0})});
}

// A new device starts from its own blend states, whatever the one before
// was sent last.
TEST_F(GMaterialTest, ANewDeviceIsSentTheBlendStatesAgain) {
    Open();
    // Leaves SRCALPHA, INVSRCALPHA as the pair last sent. The second setup built on the new device
    // wants the same pair, so if the memory of it outlived the old device, the new one would not
    // be sent its factors.
    GMaterial::Apply(Ghw::GetDefaultMaterial(2), 0);  // SRCALPHA, INVSRCALPHA
    Ghw::Shutdown();
    rec.SetFilter({gfx8::Method::SetRenderState});
    rec.ClearLog();
    ASSERT_EQ(Ghw::CreateDevice(nullptr, window, 0, 640, 480, 1, 1, 32, 0), kGhwOk);
    // The defaults' builds: 0x80200 (off), then 0x221.
    EXPECT_CALLS_IN_ORDER(Calls(), {RS(gfx8::RS_ALPHABLENDENABLE, 0), RS(gfx8::RS_ALPHABLENDENABLE, 1),
                                    RS(gfx8::RS_SRCBLEND, gfx8::BLEND_SRCALPHA),
                                    RS(gfx8::RS_DESTBLEND, gfx8::BLEND_INVSRCALPHA)});
}

}  // namespace
