// Particle, effect and table definitions in a manager: resolving with its
// messages, the shared curve variants, child chains, frame textures, copies
// under new ids, duplicate ids and the effects an effect definition makes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "particles/ptl_manager.h"
#include "ptl_list_util.h"
#include "testkit/heaps.h"

namespace {

// A [tabledef] of 32 lines of 8 entries, entry i = first + i * step.
std::string table(const std::string& id, int first, int step) {
    // Yields 32 * 8 = 256 entries, one for each index of a curve. With first 0 and step 1 entry i
    // is i, so a test can read an expected value straight from the index; with step 0 the curve is
    // flat.
    std::string t = "[tabledef]\n{\n id = " + id + ";\n";
    for (int line = 0; line < 32; ++line) {
        t += " tl" + std::to_string(line + 1) + " = ";
        for (int i = 0; i < 8; ++i) t += (i ? ", " : "") + std::to_string(first + (line * 8 + i) * step);
        t += ";\n";
    }
    return t + "}\n";
}

// A section of "key = value;" lines.
std::string section(const std::string& kind, const std::vector<std::pair<std::string, std::string>>& lines) {
    // The pairs are written in the order given, so a test controls the order of keys in the text
    // as well as their values.
    std::string s = "[" + kind + "]\n{\n";
    for (const auto& [key, value] : lines) s += " " + key + " = " + value + ";\n";
    return s + "}\n";
}

// Adds nothing to the base class; it only inherits the constructors, so that the factory below has
// a class of its own to create.
struct TestSystem : ParticleSystem {
    using ParticleSystem::ParticleSystem;
};

ParticleSystem* createTestSystem(ParticleManager* manager, ParticleDef* def, uint32_t) {
    return new TestSystem(manager, def);
}

// Owns one manager for each test and records what it reports. Tests load definitions as text,
// resolve them, and compare the messages and bound pointers. The manager's hook gets the fixture's
// address as its user value, so the fixture must outlive every call into the manager; teardown
// destroys the manager while the fixture still exists.
class PtlDefs : public ::testing::Test {
protected:
    void SetUp() override {
        // The lambda captures nothing and finds the fixture through the user value instead. It
        // gives the same answer for every kind of message, though duplicateAnswer is chosen with
        // duplicate ids in mind.
        manager.messageHook = [](ParticleManager*, int32_t kind, void* data, uintptr_t user) {
            auto* self = reinterpret_cast<PtlDefs*>(user);
            if (kind == kPtlMessageText) self->messages.push_back(static_cast<const char*>(data));
            if (kind == kPtlMessageDuplicate) self->duplicates.push_back(static_cast<const char*>(data));
            return self->duplicateAnswer;
        };
        manager.messageUser = reinterpret_cast<uintptr_t>(this);
        // The base class's masks: no HAZE, no WANDER.
        particle_ManagerRegisterSystemType(&manager, createTestSystem, nullptr, 0x7B700F7, 3, 0);
    }
    void TearDown() override { particle_ManagerDestroy(&manager); }

    // The name given here becomes what GetName returns for the definitions read, which is how a
    // test tells which buffer a surviving definition came from.
    void Load(const std::string& text, const char* name = "test.ptl") {
        particle_ManagerLoadBuffer(&manager, text.data(), text.size(), name);
    }
    // Returns null for a missing id after recording the failure, because an ASSERT cannot be used
    // in a function that returns a value.
    ParticleDef* Particle(const char* id) {
        ParticleDef* def = particle_ManagerFindParticleDef(&manager, id);
        EXPECT_NE(def, nullptr) << id;
        return def;
    }
    // A lookup with a nonzero modifier makes the variant when it is not there yet, so calling this
    // can lengthen the manager's table list. Modifier 0 asks for the plain table and adds nothing,
    // which matters to tests that count tables.
    const uint8_t* Curve(const char* id, uint32_t modifier) {
        const TableDef* t = particle_ManagerFindTableDef(&manager, id, modifier);
        return t ? t->data.curve : nullptr;
    }

    ParticleManager manager;
    std::vector<std::string> messages, duplicates;
    // What the hook answers for a taken id: 0 and 1 keep both definitions, 2 and 3 drop the new
    // one, so the bit of value 2 decides.
    int32_t duplicateAnswer = 0;
};

TEST_F(PtlDefs, AMissingCurveOnGraphicTwoLeavesGraphicOneBoundAndThreeNot) {
    Load(table("ramp", 0, 1) + section("particledef", {{"id", "p"},
                                                       {"graphic1", "one.tga"},
                                                       {"g1_alpha_func", "ramp"},
                                                       {"graphic2", "two.tga"},
                                                       {"g2_alpha_func", "no_such"},
                                                       {"graphic3", "three.tga"},
                                                       {"g3_alpha_func", "ramp invert"}}));
    ParticleDef* p = Particle("p");
    ASSERT_EQ(p->data.graphicCount, 3);
    // Graphics are bound in order and the first failure ends the pass. Graphic one keeps its
    // curve, graphic two gives the message, and graphic three stays unbound although its own curve
    // exists. The child step is separate: with no child named it still counts as resolved.
    EXPECT_FALSE(p->Resolve());
    EXPECT_EQ(messages, std::vector<std::string>{"UNRESOLVED: missing TBLDEF no_such"});
    EXPECT_EQ(p->data.graphics[0].alphaFunc.curve, Curve("ramp", 0));
    EXPECT_EQ(p->data.graphics[2].alphaFunc.curve, nullptr);
    EXPECT_FALSE(p->graphicsResolved);
    EXPECT_TRUE(p->childResolved);
    EXPECT_FALSE(p->IsReady());
    // The third graphic was never tried: no variant was made for it.
    EXPECT_EQ(PtlValues<TableDef>(manager.tableDefs).size(), 1u);

    // A missing definition-level curve stops before the graphics.
    Load(section("particledef",
                 {{"id", "q"}, {"scale_func", "gone"}, {"graphic1", "one.tga"}, {"g1_alpha_func", "ramp"}}));
    messages.clear();
    EXPECT_FALSE(Particle("q")->Resolve());
    EXPECT_EQ(messages, std::vector<std::string>{"UNRESOLVED: missing TBLDEF gone"});
    EXPECT_EQ(Particle("q")->data.graphics[0].alphaFunc.curve, nullptr);
}

TEST_F(PtlDefs, CurveVariantsAreMadeOncePerIdAndModifierAndRemadeFromTheirTable) {
    Load(table("ramp", 0, 1) + table("Ten", 10, 0));
    struct Case {
        const char* id;
        uint32_t modifier;
        int entry;
        int value;
    };
    // Modifier bit 1 inverts a value to 255 - v and bit 2 reads the table from its far end. For
    // ramp with modifier 3, entry 200 takes entry 55 and inverts it: 255 - 55 = 200. Ten is flat,
    // so reversing changes nothing and inverting gives 255 - 10 = 245. The mixed spellings of ten
    // check that case does not split a variant in two.
    const Case cases[] = {
        {"ramp", 0, 0, 0},    {"ramp", 1, 0, 255},   {"ramp", 2, 0, 255}, {"ramp", 2, 255, 0},
        {"ramp", 3, 0, 0},    {"ramp", 3, 200, 200},  // inverted and reversed: the ramp itself
        {"ten", 3, 255, 245}, {"TEN", 3, 0, 245},    {"ten", 1, 7, 245},
    };
    for (const Case& c : cases) {
        const uint8_t* curve = Curve(c.id, c.modifier);
        ASSERT_NE(curve, nullptr) << c.id << " " << c.modifier;
        EXPECT_EQ(curve[c.entry], c.value) << c.id << " " << c.modifier << " [" << c.entry << "]";
    }
    // ramp 1, 2, 3 and Ten 3, 1: one each, shared by every later use.
    EXPECT_EQ(PtlValues<TableDef>(manager.tableDefs).size(), 7u);
    EXPECT_EQ(Curve("RAMP", 1), Curve("ramp", 1));
    EXPECT_EQ(PtlValues<TableDef>(manager.tableDefs).size(), 7u);
    EXPECT_EQ(Curve("none", 1), nullptr);
    // Tables stay in load order, so the first is ramp itself; modifier 0 returns that record and
    // not a copy.
    EXPECT_EQ(Curve("ramp", 0), PtlValues<TableDef>(manager.tableDefs)[0]->data.curve);

    // Two definitions of one (id, modifier) share its variant.
    Load(section("particledef", {{"id", "a"}, {"alpha_func", "ramp invert"}, {"graphic1", "a.tga"}}) +
         section("particledef", {{"id", "b"}, {"alpha_func", "ramp invert"}, {"graphic1", "b.tga"}}));
    EXPECT_TRUE(particle_ManagerResolveAll(&manager));
    EXPECT_EQ(Particle("a")->data.alphaFunc.curve, Curve("ramp", 1));
    EXPECT_EQ(Particle("b")->data.alphaFunc.curve, Curve("ramp", 1));
    EXPECT_EQ(PtlValues<TableDef>(manager.tableDefs).size(), 7u);

    // A changed plain table: resolving again remakes its variants.
    PtlValues<TableDef>(manager.tableDefs)[0]->data.curve[0] = 55;
    EXPECT_TRUE(particle_ManagerResolveAll(&manager));
    // Entry 0 of the plain table is now 55, so the inverted variant holds 255 - 55 = 200 there,
    // and the reversed one shows the 55 at its last entry.
    EXPECT_EQ(Curve("ramp", 1)[0], 200);
    EXPECT_EQ(Curve("ramp", 2)[255], 55);
}

TEST_F(PtlDefs, ChildChainsResolveAndLoopsNeverDo) {
    Load(section("particledef", {{"id", "chain_a"}, {"child_id", "chain_b"}}) +
         section("particledef", {{"id", "chain_b"}, {"child_id", "CHAIN_C"}}) +
         section("particledef", {{"id", "chain_c"}}) +
         section("particledef", {{"id", "self"}, {"child_id", "self"}}) +
         section("particledef", {{"id", "loop_x"}, {"child_id", "loop_y"}}) +
         section("particledef", {{"id", "loop_y"}, {"child_id", "loop_x"}}) +
         section("particledef", {{"id", "into_loop"}, {"child_id", "loop_x"}}) +
         section("particledef", {{"id", "orphan"}, {"child_id", "nobody"}}));
    struct Case {
        const char* id;
        bool resolves;
        const char* child;
        const char* message;
    };
    // A definition fails when its chain runs into a loop, even if it is not part of that loop
    // itself: into_loop only points at loop_x. The message names the definition being resolved,
    // not the place where the loop closes. A failed definition keeps a null child, and so does
    // chain_c, which names none and resolves.
    const Case cases[] = {
        {"chain_a", true, "chain_b", nullptr},
        {"chain_b", true, "chain_c", nullptr},
        {"chain_c", true, nullptr, nullptr},
        {"self", false, nullptr, "UNRESOLVED: PARDEF self child loop"},
        {"loop_x", false, nullptr, "UNRESOLVED: PARDEF loop_x child loop"},
        {"into_loop", false, nullptr, "UNRESOLVED: PARDEF into_loop child loop"},
        {"orphan", false, nullptr, nullptr},  // a missing child is silent
    };
    for (const Case& c : cases) {
        messages.clear();
        ParticleDef* def = Particle(c.id);
        EXPECT_EQ(def->Resolve(), c.resolves) << c.id;
        EXPECT_EQ(def->childResolved, c.resolves) << c.id;
        // The child is named as CHAIN_C in the text and found as chain_c, so child ids also ignore
        // case.
        EXPECT_EQ(def->child, c.child ? Particle(c.child) : nullptr) << c.id;
        EXPECT_EQ(def->IsReady(), c.resolves) << c.id;
        EXPECT_EQ(messages, c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{})
            << c.id;
    }
    // Found once, a child stays bound; resolving again gives the same.
    ParticleDef* a = Particle("chain_a");
    EXPECT_TRUE(a->Resolve());
    EXPECT_EQ(a->child, Particle("chain_b"));
}

// A long chain is walked once per definition, by lookups that do not grow
// with the number of definitions; one that ends in a loop never resolves.
TEST_F(PtlDefs, ALongChildChainEndingInALoopResolvesNowhere) {
    constexpr int kLength = 1000;
    std::string text;
    // Each definition points at the next, and the last one, c999, points back to c500. So c500 to
    // c999 form the loop and c0 to c499 only lead into it, yet all 1000 must fail.
    for (int i = 0; i < kLength; ++i)
        text += section("particledef",
                        {{"id", "c" + std::to_string(i)},
                         {"child_id", "c" + std::to_string(i + 1 < kLength ? i + 1 : kLength / 2)}});
    // Head names tail0 before tail0 appears in the text, so a child may be defined after its
    // parent. The tails have no children and add 1000 more definitions for the lookups to cope
    // with.
    text += section("particledef", {{"id", "head"}, {"child_id", "tail0"}});
    for (int i = 0; i < kLength; ++i) text += section("particledef", {{"id", "tail" + std::to_string(i)}});
    Load(text);
    EXPECT_FALSE(particle_ManagerResolveAll(&manager));
    // One message for each definition of the chain and none for head or the tails. The last
    // message belongs to c999, the last of the chain to be loaded.
    EXPECT_EQ(messages.size(), static_cast<size_t>(kLength));
    EXPECT_EQ(messages.back(), "UNRESOLVED: PARDEF c" + std::to_string(kLength - 1) + " child loop");
    EXPECT_TRUE(Particle("head")->IsReady());
    EXPECT_EQ(Particle("head")->child, Particle("TAIL0"));
}

TEST_F(PtlDefs, EffectsResolveOnlyWhenEveryMemberDoes) {
    Load(table("ramp", 0, 1) + section("particledef", {{"id", "smoke"}, {"alpha_func", "ramp"}}) +
         section("particledef", {{"id", "broken"}, {"alpha_func", "gone"}}) +
         section("effectdef", {{"id", "Effect_Good"}, {"pdefs", "SMOKE, smoke"}}) +
         section("effectdef", {{"id", "Effect_Table"}, {"pdefs", "smoke, ramp"}}) +
         section("effectdef", {{"id", "Effect_Broken"}, {"pdefs", "broken"}}));
    struct Case {
        const char* id;
        bool resolves;
        size_t members;
        std::vector<std::string> messages;
    };
    // Naming smoke twice gives two members, not one. Effect_Table finds smoke first but ends with
    // no members, so a failure leaves no partial list. A table id does not count as a particle,
    // although all kinds share one name space. Effect_Broken adds no message of its own: the one
    // seen comes from resolving its particle.
    const Case cases[] = {
        {"Effect_Good", true, 2, {}},
        {"Effect_Table", false, 0, {"UNRESOLVED: EFFDEF Effect_Table missing PARDEF ramp"}},
        {"Effect_Broken", false, 0, {"UNRESOLVED: missing TBLDEF gone"}},
    };
    for (const Case& c : cases) {
        messages.clear();
        EffectDef* e = particle_ManagerFindEffectDef(&manager, c.id);
        ASSERT_NE(e, nullptr) << c.id;
        EXPECT_EQ(e->Resolve(), c.resolves) << c.id;
        EXPECT_EQ(e->IsReady(), c.resolves) << c.id;
        EXPECT_EQ(PtlValues<ParticleDef>(e->members).size(), c.members) << c.id;
        EXPECT_EQ(messages, c.messages) << c.id;
        ParticleEffect* effect = e->CreateEffect();
        EXPECT_EQ(effect != nullptr, c.resolves) << c.id;
        // An effect that did not resolve creates nothing, so there are no systems to check or
        // delete.
        if (!effect) continue;
        EXPECT_EQ(effect->def, e);
        EXPECT_EQ(effect->manager, &manager);
        ASSERT_EQ(PtlValues<ParticleSystem>(effect->systems).size(), 2u);
        EXPECT_EQ(PtlValues<ParticleSystem>(effect->systems)[0]->def, Particle("smoke"));
        // The systems are deleted before the effect, because the effect's list is what leads to
        // them.
        for (ParticleSystem* s : PtlValues<ParticleSystem>(effect->systems)) delete s;
        delete effect;
    }
    // Every definition is tried whatever failed before it.
    messages.clear();
    EXPECT_FALSE(particle_ManagerResolveAll(&manager));
    EXPECT_TRUE(particle_ManagerFindEffectDef(&manager, "effect_good")->resolved);
    EXPECT_TRUE(Particle("smoke")->IsReady());
    // The missing curve is reported twice, once for broken itself and once when Effect_Broken
    // resolves it again, and Effect_Table adds the third message.
    EXPECT_EQ(messages.size(), 3u);
}

TEST_F(PtlDefs, DefinitionsWithoutASystemClassResolveButAreNotReady) {
    Load(section("particledef", {{"id", "haze"}, {"flags", "HAZE"}}) +
         section("particledef", {{"id", "wander"}, {"move", "WANDER"}}) +
         section("particledef", {{"id", "plain"}, {"flags", "NEVERAGE"}}) +
         section("effectdef", {{"id", "Effect_Haze"}, {"pdefs", "haze, plain"}}));
    // Resolving covers curves, graphics and children only. Being ready also needs a factory, and
    // the one registered in SetUp accepts neither HAZE nor WANDER.
    for (const char* id : {"haze", "wander"}) {
        EXPECT_EQ(Particle(id)->factory, nullptr) << id;
        EXPECT_TRUE(Particle(id)->Resolve()) << id;
        EXPECT_FALSE(Particle(id)->IsReady()) << id;
    }
    EXPECT_EQ(Particle("plain")->factory, PtlValues<SystemFactory>(manager.factories)[0]);
    EffectDef* e = particle_ManagerFindEffectDef(&manager, "Effect_Haze");
    // The effect resolves because both of its particles do. When it is created, the member without
    // a factory is passed over and the rest still get their systems.
    ASSERT_TRUE(e->Resolve());
    ParticleEffect* effect = e->CreateEffect();
    ASSERT_NE(effect, nullptr);
    ASSERT_EQ(PtlValues<ParticleSystem>(effect->systems).size(), 1u);  // haze yields none
    EXPECT_EQ(PtlValues<ParticleSystem>(effect->systems)[0]->def, Particle("plain"));
    for (ParticleSystem* s : PtlValues<ParticleSystem>(effect->systems)) delete s;
    delete effect;
}

TEST_F(PtlDefs, FramesShareTheTextureRecordsOfTheirFileAndBlendMode) {
    const std::string longName(253, 'a');
    Load(section("particledef",
                 {{"id", "fire"}, {"graphic1", "Fire.TGA, additive"}, {"g1_flip_frames", "12"}}) +
         section("particledef", {{"id", "single"},
                                 {"graphic1", "Fire.TGA, additive"},
                                 {"graphic2", "fire_03.tga, additive"},
                                 {"graphic3", "fire_03.tga"}}) +
         section("particledef", {{"id", "long"}, {"graphic1", longName + ".tga"}, {"g1_flip_frames", "2"}}));
    // Nothing is resolved in this test: the texture records are taken when the text is loaded.
    const ParticleGraphic& fire = Particle("fire")->data.graphics[0];
    for (int i = 0; i < 12; ++i) {
        char name[16];
        // With flip frames, the number goes before the extension, counted from 1 in two digits,
        // and the name comes out in lower case. A single graphic keeps its file name as written,
        // which is why Fire.TGA is expected further down.
        std::snprintf(name, sizeof name, "fire_%02d.tga", i + 1);
        ASSERT_NE(fire.frames[i], nullptr) << i;
        EXPECT_STREQ(fire.frames[i]->name, name);
        EXPECT_EQ(fire.frames[i]->blendMode, 1u);
    }
    EXPECT_EQ(fire.frames[12], nullptr);
    const ParticleDef* single = Particle("single");
    ASSERT_NE(single->data.graphics[0].frames[0], nullptr);
    EXPECT_STREQ(single->data.graphics[0].frames[0]->name, "Fire.TGA");
    EXPECT_EQ(single->data.graphics[0].frames[1], nullptr);
    // The same file and mode: one record; another mode: its own.
    EXPECT_EQ(single->data.graphics[1].frames[0], fire.frames[2]);
    EXPECT_EQ(fire.frames[2]->references, 2);
    EXPECT_NE(single->data.graphics[2].frames[0], fire.frames[2]);
    // "aaa..._01.tga" does not fit a texture name.
    EXPECT_EQ(Particle("long")->data.graphics[0].frames[0], nullptr);
    EXPECT_EQ(Particle("long")->data.graphics[0].frames[1], nullptr);
    // Twelve numbered frames, the additive Fire.TGA, and fire_03.tga in its other blend mode make
    // 14.
    EXPECT_EQ(PtlValues<ParticleTexture>(manager.textures).size(), 14u);

    // Taken again, the frames keep their counts.
    Particle("fire")->LoadFrames();
    EXPECT_EQ(fire.frames[2]->references, 2);
    EXPECT_EQ(PtlValues<ParticleTexture>(manager.textures).size(), 14u);
}

TEST_F(PtlDefs, CopiesUnderNewIdsOfEachKind) {
    Load(table("ramp", 0, 1) +
             section("particledef", {{"id", "smoke"}, {"alpha_func", "ramp"}, {"graphic1", "smoke.tga"}}) +
             section("effectdef", {{"id", "Effect_Smoke"}, {"pdefs", "smoke"}}) +
             section("effectdef", {{"id", "Effect_Later"}, {"pdefs", "smoke"}}),
         "ptl/smoke.ptl");
    EffectDef* smoke = particle_ManagerFindEffectDef(&manager, "Effect_Smoke");
    ASSERT_TRUE(smoke->Resolve());

    // A resolved effect's copy spawns at once.
    PtlDef* copy = smoke->Clone("Effect_Stock");
    ASSERT_EQ(copy, particle_ManagerFindEffectDef(&manager, "effect_stock"));
    EXPECT_STREQ(copy->TypeName(), "EffectDef");
    EXPECT_STREQ(copy->GetName(), "ptl/smoke.ptl");
    EXPECT_TRUE(copy->IsReady());
    ParticleEffect* effect = static_cast<EffectDef*>(copy)->CreateEffect();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(PtlValues<ParticleSystem>(effect->systems).size(), 1u);
    for (ParticleSystem* s : PtlValues<ParticleSystem>(effect->systems)) delete s;
    delete effect;
    // An unresolved one's copy must be resolved first.
    PtlDef* later = particle_ManagerFindEffectDef(&manager, "Effect_Later")->Clone("Effect_Later2");
    EXPECT_FALSE(later->IsReady());
    // The member count is already 1 before resolving, so it counts the ids named in the text and
    // says nothing about whether they were found.
    EXPECT_EQ(static_cast<EffectDef*>(later)->memberCount, 1);
    EXPECT_TRUE(later->Resolve());

    ParticleDef* p = Particle("smoke");
    ASSERT_TRUE(p->Resolve());
    auto* pc = static_cast<ParticleDef*>(p->Clone("smoke2"));
    EXPECT_STREQ(pc->TypeName(), "ParticleDef");
    EXPECT_EQ(Particle("SMOKE2"), pc);
    EXPECT_EQ(pc->factory, p->factory);
    // Unlike an effect, a particle's copy starts unresolved even when its source is ready. The
    // factory and texture records do carry over, and the copy takes its own reference on each
    // record, so the count goes from 1 to 2.
    EXPECT_FALSE(pc->IsReady());
    EXPECT_EQ(pc->data.graphics[0].frames[0], p->data.graphics[0].frames[0]);
    EXPECT_EQ(p->data.graphics[0].frames[0]->references, 2);
    EXPECT_TRUE(pc->Resolve());
    EXPECT_TRUE(pc->IsReady());

    // This lookup makes the reversed variant of ramp. Its copy becomes a plain table with modifier
    // 0 whose own data is the reversed curve, so entry 0 is 255 and the new id finds it without a
    // modifier.
    auto* variant = particle_ManagerFindTableDef(&manager, "ramp", 2);
    auto* tc = static_cast<TableDef*>(variant->Clone("ramp_back"));
    EXPECT_STREQ(tc->TypeName(), "TableDef");
    EXPECT_EQ(tc->data.modifier, 0u);
    EXPECT_EQ(tc->data.curve[0], 255);
    EXPECT_EQ(particle_ManagerFindTableDef(&manager, "RAMP_BACK", 0), tc);
}

// Ids are one name space over the three kinds, ignoring case; the first
// read wins unless the hook keeps both.
TEST_F(PtlDefs, ATakenIdDropsTheNewDefinitionUnlessTheHookKeepsIt) {
    const std::string text = table("Shared", 0, 1) + section("particledef", {{"id", "shared"}}) +
                             section("effectdef", {{"id", "SHARED"}, {"pdefs", "x"}}) +
                             section("particledef", {{"id", "solo"}});
    struct Case {
        int32_t answer;
        size_t tables, particles, effects;
    };
    // The table is read first and always stays. With the new ones dropped, only solo is left as a
    // particle; with both kept, there are two particles and one effect. The hook is called twice
    // either way, with the id as the new definition spells it.
    for (const Case& c : {Case{2, 1, 1, 0}, Case{3, 1, 1, 0}, Case{0, 1, 2, 1}, Case{1, 1, 2, 1}}) {
        // Destroying empties the manager but leaves the hook set, so each round starts without
        // definitions and still records its duplicates.
        particle_ManagerDestroy(&manager);
        duplicates.clear();
        duplicateAnswer = c.answer;
        Load(text);
        EXPECT_EQ(duplicates, (std::vector<std::string>{"shared", "SHARED"})) << c.answer;
        EXPECT_EQ(PtlValues<TableDef>(manager.tableDefs).size(), c.tables) << c.answer;
        EXPECT_EQ(PtlValues<ParticleDef>(manager.particleDefs).size(), c.particles) << c.answer;
        EXPECT_EQ(PtlValues<EffectDef>(manager.effectDefs).size(), c.effects) << c.answer;
    }
    // Without a hook the first one stays alone.
    particle_ManagerDestroy(&manager);
    manager.messageHook = nullptr;
    Load(text);
    Load(section("particledef", {{"id", "SOLO"}, {"graphic1", "other.tga"}}), "second.ptl");
    EXPECT_EQ(PtlValues<ParticleDef>(manager.particleDefs).size(), 1u);
    // The file name shows that the survivor is the definition from the first buffer.
    EXPECT_STREQ(Particle("solo")->GetName(), "test.ptl");
    EXPECT_TRUE(PtlValues<ParticleTexture>(manager.textures).empty());  // the dropped one took no frames
}

// Lists whose heap is full: what they cannot take is freed (ASan sees each
// record go once), its id left free, and a copy or variant answers none.
TEST(PtlFullListHeap, WhatTheListsCannotTakeIsDropped) {
    GlobalHeaps heaps(0x100000, 0x10000, 0x10000);
    ASSERT_TRUE(heaps.ok);
    // A heap of its own, 0x1000 bytes, for the list nodes alone, so that it can be filled up while
    // the definitions themselves still get their memory elsewhere.
    MemHeap heap{};
    ASSERT_EQ(mem_InitHeap(&heap, 810, 0x1000, "particle lists"), 0);
    {
        ParticleManager manager;
        particle_ManagerRegisterSystemType(&manager, createTestSystem, nullptr, 0x7B700F7, 3, 0);
        // The lists are moved to the small heap while they are still empty, before the first load.
        // The factory list is not among them, so registering is unaffected.
        for (PtlList* list : {&manager.effectDefs, &manager.particleDefs, &manager.tableDefs, &manager.pages,
                              &manager.textures})
            ptl_ListInit(list, &heap);
        // Loaded while there is still room, because the variant and copy checks below need a table
        // that exists.
        const std::string kept = table("ramp", 0, 1);
        particle_ManagerLoadBuffer(&manager, kept.data(), kept.size(), "kept.ptl");
        TableDef* ramp = particle_ManagerFindTableDef(&manager, "ramp", 0);
        ASSERT_NE(ramp, nullptr);

        PtlList filler;
        ptl_ListInit(&filler, &heap);
        // Appends until the heap refuses a node. The stored value is never used; only the nodes
        // matter.
        while (ptl_ListAppend(&filler, &filler)) {
        }
        const std::string text =
            section("particledef", {{"id", "p"}, {"graphic1", "Fire.TGA"}, {"g1_flip_frames", "3"}}) +
            section("effectdef", {{"id", "e"}, {"pdefs", "p"}}) + table("t", 0, 1);
        particle_ManagerLoadBuffer(&manager, text.data(), text.size(), "dropped.ptl");
        // An id must not stay taken when its definition was dropped, or a later definition of the
        // same name would be treated as a duplicate.
        for (const char* id : {"p", "e", "t"}) EXPECT_FALSE(particle_ManagerIdTaken(&manager, id)) << id;
        EXPECT_EQ(particle_ManagerFindParticleDef(&manager, "p"), nullptr);
        EXPECT_EQ(particle_ManagerFindEffectDef(&manager, "e"), nullptr);
        EXPECT_EQ(ptl_ListCount(&manager.particleDefs) + ptl_ListCount(&manager.effectDefs), 0);
        EXPECT_EQ(PtlValues<TableDef>(manager.tableDefs), std::vector<TableDef*>{ramp});
        EXPECT_EQ(particle_ManagerAcquireTexture(&manager, "Fire.TGA", 0), nullptr);
        EXPECT_EQ(ptl_ListCount(&manager.textures), 0);
        // The source table exists, so it is the missing list node that makes both the variant and
        // the copy come back null.
        EXPECT_EQ(particle_ManagerFindTableDef(&manager, "ramp", 3), nullptr);
        EXPECT_EQ(ramp->Clone("ramp2"), nullptr);
        EXPECT_FALSE(particle_ManagerIdTaken(&manager, "ramp2"));
        EXPECT_EQ(PtlValues<TableDef>(manager.tableDefs), std::vector<TableDef*>{ramp});

        // One node free again: the next texture record is kept.
        ptl_ListRemove(&filler, ptl_ListFirstNode(&filler, false));
        ParticleTexture* fire = particle_ManagerAcquireTexture(&manager, "Fire.TGA", 0);
        ASSERT_NE(fire, nullptr);
        EXPECT_EQ(PtlValues<ParticleTexture>(manager.textures), std::vector<ParticleTexture*>{fire});
        // This was the only reference, so the record leaves the list.
        particle_ManagerReleaseTexture(&manager, fire);
        EXPECT_EQ(ptl_ListCount(&manager.textures), 0);
        // The filler's nodes have to go back before the heap is released.
        ptl_ListClear(&filler);
        particle_ManagerDestroy(&manager);
    }
    mem_ReleaseHeap(&heap);
}

}  // namespace
