// The particle manager: its heap arrays, the system class registry, the
// loading of the game folder's and the pack's .ptl files, live effects and
// killing them all.
#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "particles/ptl_file.h"
#include "particles/ptl_load.h"
#include "pffpack/pff_write.h"
#include "ptl_list_util.h"
#include "runtime/defread.h"
#include "runtime/file.h"
#include "runtime/game/game.h"
#include "runtime/keys.h"
#include "runtime/pff.h"
#include "testkit/fixtures.h"
#include "testkit/heaps.h"
#include "testkit/scratch.h"
#include "world/dcb.h"

namespace {

// Writes small definition texts as loose files or pack entries, loads them through
// particle_LoadDefinitions and checks what the global ptl_Manager then holds. The fixture's tests
// share process-wide state (heaps, file slots, sys_NoParticles and the manager), so SetUp and
// TearDown put it back around each test. Files and pack must be in place before the load, because
// definitions are read once until particle_ResetProcess. The effect test goes on to create and
// kill live effects through the same manager, with a message hook recording the order. The sample
// test stands outside the fixture and does its own setup in the sample game folder.
std::string effectText(const std::string& id, const std::string& members) {
    return "[effectdef]\n{\n id = " + id + ";\n pdefs = " + members + ";\n}\n";
}

// The extra text goes inside the braces after the id, so it must be whole member lines with their
// own semicolon and newline, such as " move = GRAVITATE;\n".
std::string particleText(const std::string& id, const std::string& extra = "") {
    return "[particledef]\n{\n id = " + id + ";\n" + extra + "}\n";
}

std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// The program's scrambled form: the prefix, then the body scrambled.
std::vector<uint8_t> scrambled(const std::string& text) {
    // The prefix stays in the clear at the front; the bytes after it are scrambled in place, with
    // the key the test must then pass to particle_LoadDefinitions.
    std::vector<uint8_t> out(std::begin(kDefScramblePrefix), std::end(kDefScramblePrefix));
    std::vector<uint8_t> body = bytesOf(text);
    data_Scramble(body.data(), static_cast<int32_t>(body.size()), kDefReadKey);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// The path needs a parent folder, which is made when absent. Binary mode keeps each newline one
// byte, and the temporary stream closes at the end of its statement, so the file is complete
// before the next line runs.
void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Gives a test fresh global heaps, a scratch folder and, after Mount, a pack in slot 0. No manager
// exists until the test loads definitions, so ptl_Manager must not be read before that.
class PtlManager : public ::testing::Test {
protected:
    // A failed ASSERT here skips the test body but still runs TearDown, so TearDown has to cope
    // with a folder that was never made.
    void SetUp() override {
        heaps = std::make_unique<GlobalHeaps>(0x400000, 0x40000, 0x40000);
        ASSERT_TRUE(heaps->ok);
        folder = std::make_unique<ScratchFolder>("ptl");
        file_ResetHandles();
        sys_NoParticles = 0;
    }
    void TearDown() override {
        // The manager goes first, while the heaps, the pack and the folder still exist. The pack
        // is closed before its folder is let go, since an open file can block the deletion on
        // Windows, and the heaps go last.
        particle_ResetProcess();
        if (pack) pff_Close(pack);
        file_ResetHandles();
        sys_NoParticles = 0;
        folder.reset();
        heaps.reset();
    }
    // The pack in slot 0, cut by cutBytes at its end.
    void Mount(std::vector<PffWriteEntry> entries, uint64_t cutBytes = 0) {
        // A second Mount in one test writes the same file name again, so the earlier pack is
        // closed first. The pointer is then cleared because a failing ASSERT below leaves Mount
        // early, and TearDown would otherwise close the old pack twice.
        if (pack) pff_Close(pack);
        pack = nullptr;
        ASSERT_EQ(pffwrite_Pack("demores.pff", std::move(entries)), "");
        // The cut is made on the finished file and before the open, so the pack is opened with
        // entries that run past its end.
        if (cutBytes)
            std::filesystem::resize_file("demores.pff", std::filesystem::file_size("demores.pff") - cutBytes);
        pack = pff_Open("demores.pff");
        ASSERT_NE(pack, nullptr);
        file_SetPackSlot(0, pack);
    }
    // A definition's GetName is the file it was read from, which lets a test tell which of several
    // definitions of an id won. A missing id gives a printable text instead of null, so
    // EXPECT_STREQ can show it.
    static const char* SourceOf(const char* effectId) {
        const EffectDef* e = particle_ManagerFindEffectDef(ptl_Manager, effectId);
        return e ? e->GetName() : "(none)";
    }

    std::unique_ptr<GlobalHeaps> heaps;
    std::unique_ptr<ScratchFolder> folder;
    // Owned by the fixture: Mount replaces it and TearDown closes it, so a test must not close it
    // itself.
    PffArchive* pack = nullptr;
};

// Indexing just past the end grows an array. Index 300 needs 301 elements, and 376 is 301 plus a
// quarter of it rounded down, 75. The test uses a small heap of its own so that running out is
// easy to force.
TEST_F(PtlManager, ArraysGrowByAQuarterAndLetGoOfTheirBlockWhenTheyCannot) {
    MemHeap heap{};
    ASSERT_EQ(mem_InitHeap(&heap, 100, 0x10000, "test"), 0);
    PtlArray a;
    ASSERT_TRUE(ptl_ArrayInit(&a, &heap, 4, 300));
    EXPECT_EQ(a.count, 300);
    EXPECT_EQ(a.capacity, 300);
    for (int32_t i = 0; i < 300; ++i) *static_cast<int32_t*>(ptl_ArrayAt(&a, i)) = i;
    // A negative index is refused without growing: the count is still 300 afterwards, as the step
    // to 301 below shows.
    EXPECT_EQ(ptl_ArrayAt(&a, -1), nullptr);
    auto* grown = static_cast<int32_t*>(ptl_ArrayAt(&a, 300));
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(a.capacity, 376);
    EXPECT_EQ(a.count, 301);
    EXPECT_EQ(*static_cast<int32_t*>(ptl_ArrayAt(&a, 299)), 299);  // the contents kept
    EXPECT_EQ(a.capacity, 376);

    // Past what the heap holds, and past 32 bits: no block, nothing kept.
    for (int32_t i : {20000, std::numeric_limits<int32_t>::max() - 1}) {
        // Each pass starts from a working array, since a failed growth leaves it empty. Index
        // 20000 needs over 80000 bytes from a heap of 65536; the largest index needs 2147483647
        // elements of 4 bytes, a size that does not fit 32 bits.
        ASSERT_TRUE(ptl_ArrayInit(&a, &heap, 4, 300));
        EXPECT_EQ(ptl_ArrayAt(&a, i), nullptr) << i;
        EXPECT_EQ(a.data, nullptr) << i;
        EXPECT_EQ(a.count, 0) << i;
        EXPECT_EQ(a.capacity, 0) << i;
    }
    // The blocks went back: the heap holds a large one again.
    void* big = mem_GetMemHeap(&heap, 0xC000, 16, 0, "big");
    // 0xC000 is 49152 of the heap's 65536 bytes in one piece, which it could not give if a large
    // part were still held.
    EXPECT_NE(big, nullptr);
    mem_ReleaseHeap(&heap);
}

TEST_F(PtlManager, ADeletedSystemGivesItsParticlesBackToThePool) {
    particle_LoadDefinitions(0);
    ParticleManager* m = ptl_Manager;
    // A system can be made without a definition. It then has no particle block, so the test puts
    // one in by hand below.
    ParticleSystem* system = particle_CreateSystem(m, nullptr, 0);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->manager, m);
    EXPECT_TRUE(system->selfEmitting);
    EXPECT_FALSE(system->initialised);
    EXPECT_EQ(system->particles, nullptr);
    void* block = mem_GetMemHeap(&m->particlePool, 4096, 16, 0, "smoke");
    ASSERT_NE(block, nullptr);
    system->particles = block;
    delete system;
    // Freeing the block a second time is the probe: -1 says the pool no longer knows it, so the
    // delete above must have returned it through system->manager.
    EXPECT_EQ(mem_FreeMemHeap(&m->particlePool, block), -1);  // no longer held
}

TEST_F(PtlManager, EachDefinitionGetsTheSystemClassWithTheFewestBits) {
    particle_LoadDefinitions(0);
    ASSERT_NE(ptl_Manager, nullptr);
    ASSERT_EQ(PtlValues<SystemFactory>(ptl_Manager->factories).size(), 3u);
    // The list order base, plain, top is relied on here, and the size check above must pass before
    // it is indexed.
    const SystemFactory* base = PtlValues<SystemFactory>(ptl_Manager->factories)[0];
    const SystemFactory* plain = PtlValues<SystemFactory>(ptl_Manager->factories)[1];
    const SystemFactory* top = PtlValues<SystemFactory>(ptl_Manager->factories)[2];
    struct Case {
        const char* flags;
        const char* move;
        const SystemFactory* chosen;
        int weight;
    };
    // The lightest class that takes both the flags and the move wins. FOCALWIND is beyond base,
    // and plain at 27 bits beats top at 28; TOPALIGN is taken by top alone. HAZE, WANDER and
    // BUBBLE are taken by none, which gives null and a weight of 0.
    const Case cases[] = {
        {"", "NORMAL", base, 18},
        {"NEVERAGE AMBIENTCOLOR", "GRAVITATE", base, 18},
        {"FOCALWIND", "NORMAL", plain, 27},
        {"", "ORBIT", plain, 27},
        {"YAWANDPITCH", "NORMAL", plain, 27},
        {"TOPALIGN", "NORMAL", top, 28},
        {"TOPALIGN FOCALWIND", "ORBIT", top, 28},
        {"HAZE", "NORMAL", nullptr, 0},
        {"FOCALWINDFORCEAGING", "NORMAL", nullptr, 0},
        {"", "WANDER", nullptr, 0},
        {"", "BUBBLE", nullptr, 0},
    };
    for (const Case& c : cases) {
        const uint32_t flags = ptl_ParseNames(c.flags, kPtlFlagTable, kPtlFlagNames);
        const uint32_t move = ptl_ParseNames(c.move, kPtlMoveTable, kPtlMoveNames);
        const SystemFactory* f = particle_ManagerFindFactory(ptl_Manager, flags, move);
        EXPECT_EQ(f, c.chosen) << c.flags << " / " << c.move;
        // The weight is the count of bits set in both masks of the chosen class, so a bit added to
        // a mask changes these numbers and may change which class wins.
        const int weight = f ? std::popcount(f->flagMask) + std::popcount(f->moveMask) : 0;
        EXPECT_EQ(weight, c.weight) << c.flags;
    }
    // This name begins with another flag's name, FOCALWIND. It must be matched whole and give its
    // two bits, 0x800 and 0x1000; taken as FOCALWIND alone it would have chosen plain in the table
    // above.
    EXPECT_EQ(ptl_ParseNames("FOCALWINDFORCEAGING", kPtlFlagTable, kPtlFlagNames), 0x1800u);
    EXPECT_EQ(base->create, particle_CreateSystem);
    EXPECT_EQ(top->predicate, particle_IsTopAligned);
}

TEST_F(PtlManager, ANewManagerHasItsArraysPoolAndBaseClass) {
    particle_LoadDefinitions(0);
    ASSERT_TRUE(ptl_WrapReady);
    const ParticleManager& m = *ptl_Manager;
    struct Case {
        const PtlArray* array;
        uint32_t size;
        int32_t count;
    };
    // Count equals capacity: the arrays start at full length, so their indices are valid at once
    // and growth begins only past them. The pointer array's element size follows the build's
    // pointer size.
    for (const Case& c : {Case{&m.collected, 32, 300}, Case{&m.collectedOrder, sizeof(void*), 300},
                          Case{&m.depths, 8, 3000}, Case{&m.depthIndices, 2, 3000}}) {
        EXPECT_EQ(c.array->heap, &ptl_WrapHeap);
        EXPECT_EQ(c.array->elementSize, c.size);
        EXPECT_EQ(c.array->count, c.count);
        EXPECT_EQ(c.array->capacity, c.count);
    }
    ASSERT_TRUE(ptl_HandlesMade);
    EXPECT_EQ(ptl_EffectHandles.capacity, 200);
    EXPECT_EQ(ptl_EffectHandles.heap, &ptl_WrapHeap);
    EXPECT_EQ(ptl_HandlesUsed, 0);
    EXPECT_EQ(ptl_WrapHeap.size, 0x100000u);
    EXPECT_EQ(m.particlePool.size, 0x200000u);
    void* block = mem_GetMemHeap(const_cast<MemHeap*>(&m.particlePool), 64, 16, 0, "p");
    ASSERT_NE(block, nullptr);
    // The block's header lies kMemHeaderSize bytes before the address handed out, and its id shows
    // the number the pool counts from. The const_cast is legal because the manager itself is not a
    // const object.
    EXPECT_GE(reinterpret_cast<const MemBlockHeader*>(static_cast<uint8_t*>(block) - kMemHeaderSize)->id,
              2340u);
    mem_FreeMemHeap(const_cast<MemHeap*>(&m.particlePool), block);
    EXPECT_EQ(m.ambientColour, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(m.detailScale, 1.0f);
    EXPECT_STREQ(m.textureFolder, "tga/");
    EXPECT_TRUE(m.loaded);
}

// Loose files first, in byte order of their names, whatever the listing
// order; then the pack's; the first definition of an id stays.
TEST_F(PtlManager, LooseFilesOverPackedOnesInByteOrderWithTheirExtensionIgnoringCase) {
    // Needs a file system that tells case apart, as b.ptl and B.PTL must be two files. 'B' is 0x42
    // and 'b' is 0x62, so B.PTL is read first and its effect stays, while b.ptl still supplies the
    // particle.
    writeFile("PTL/b.ptl", effectText("Effect_Smoke", "smoke") + particleText("smoke"));
    writeFile("PTL/B.PTL", effectText("EFFECT_SMOKE", "smoke"));  // "B.PTL" < "b.ptl"
    writeFile("PTL/a.ptl.bak", effectText("Effect_Bak", "smoke"));
    writeFile("PTL/c.txt", effectText("Effect_Txt", "smoke"));
    std::filesystem::create_directories("PTL/d.ptl");  // a folder is no file
    Mount({{"SMOKE.PTL", bytesOf(effectText("Effect_Smoke", "x") + effectText("Effect_Packed", "smoke"))},
           {"OTHER.TXT", bytesOf(effectText("Effect_NotPtl", "smoke"))},
           {"GONE.PTL", bytesOf(effectText("Effect_Absent", "smoke")), false, true}});
    particle_LoadDefinitions(0);
    EXPECT_STREQ(SourceOf("effect_smoke"), "PTL/B.PTL");
    EXPECT_STREQ(SourceOf("Effect_Packed"), "SMOKE.PTL");
    for (const char* id : {"Effect_Bak", "Effect_Txt", "Effect_NotPtl", "Effect_Absent"})
        EXPECT_STREQ(SourceOf(id), "(none)") << id;
    // Two effects remain, EFFECT_SMOKE from B.PTL and Effect_Packed from the pack; the other two
    // Effect_Smoke definitions were dropped as duplicates, ids being compared ignoring case. Both
    // effects name the one particle, so everything resolves.
    EXPECT_EQ(PtlValues<EffectDef>(ptl_Manager->effectDefs).size(), 2u);
    EXPECT_EQ(PtlValues<ParticleDef>(ptl_Manager->particleDefs).size(), 1u);
    EXPECT_TRUE(particle_ManagerResolveAll(ptl_Manager));

    // Read once a run: a second load changes nothing.
    writeFile("PTL/e.ptl", effectText("Effect_Late", "smoke"));
    ParticleManager* before = ptl_Manager;
    particle_LoadDefinitions(0);
    EXPECT_EQ(ptl_Manager, before);
    EXPECT_EQ(PtlValues<EffectDef>(ptl_Manager->effectDefs).size(), 2u);
    // A second registration would show here as more than three classes.
    EXPECT_EQ(PtlValues<SystemFactory>(ptl_Manager->factories).size(), 3u);
}

TEST_F(PtlManager, ScrambledAndPlainPacksReadAlikeAndBrokenEntriesAreSkipped) {
    const std::string text = effectText("Effect_Smoke", "smoke") + particleText("smoke");
    for (bool scramble : {false, true}) {
        // Without the reset the second pass would load nothing, since definitions are read once.
        // It also has to work on the first pass, when no manager exists yet.
        particle_ResetProcess();
        // The two-byte entry sits between good ones, so finding Effect_Cut shows that the loader
        // passes over it and goes on to C.PTL.
        Mount({{"A.PTL", scramble ? scrambled(text) : bytesOf(text)},
               {"B.PTL", {'x', 'y'}},  // under the prefix
               {"C.PTL", scramble ? scrambled(effectText("Effect_Cut", "smoke"))
                                  : bytesOf(effectText("Effect_Cut", "smoke"))}});
        particle_LoadDefinitions(scramble ? kDefReadKey : 0);
        EXPECT_STREQ(SourceOf("Effect_Smoke"), "A.PTL") << scramble;
        EXPECT_STREQ(SourceOf("Effect_Cut"), "C.PTL") << scramble;
        EXPECT_EQ(PtlValues<ParticleDef>(ptl_Manager->particleDefs).size(), 1u) << scramble;
    }
    // Cut short: the entry past the end has no size and is not read.
    particle_ResetProcess();
    const std::string cut = effectText("Effect_Cut", "smoke");
    // Half the length of C.PTL's text is taken off the pack's end, so that entry runs past the
    // file while A.PTL before it stays whole.
    Mount({{"A.PTL", bytesOf(text)}, {"C.PTL", bytesOf(cut)}}, cut.size() / 2);
    EXPECT_EQ(file_FileSizeEx("C.PTL"), -1);
    particle_LoadDefinitions(0);
    EXPECT_STREQ(SourceOf("Effect_Smoke"), "A.PTL");
    EXPECT_STREQ(SourceOf("Effect_Cut"), "(none)");
}

TEST_F(PtlManager, WithParticlesOffTheManagerIsMadeAndALaterLoadReads) {
    writeFile("ptl/a.ptl", effectText("Effect_Smoke", "smoke"));
    sys_NoParticles = 1;
    particle_LoadDefinitions(0);
    // Once a run counts from the first load that really reads, not from the making of the manager:
    // loaded stays false here, so the later call still reads the folder.
    ASSERT_NE(ptl_Manager, nullptr);
    EXPECT_FALSE(ptl_Manager->loaded);
    EXPECT_TRUE(PtlValues<EffectDef>(ptl_Manager->effectDefs).empty());
    sys_NoParticles = 0;
    particle_LoadDefinitions(0);
    EXPECT_TRUE(ptl_Manager->loaded);
    EXPECT_STREQ(SourceOf("Effect_Smoke"), "ptl/a.ptl");
}

// What hearAll records, and the answers it gives when an effect or a system ends. By default both
// answers are 1, which lets the manager delete the object; 0 keeps it from being deleted.
struct Heard {
    std::vector<std::pair<int32_t, void*>> calls;
    int32_t effectAnswer = 1, systemAnswer = 1;
    int32_t deaths = 0;
};

int32_t hearAll(ParticleManager*, int32_t kind, void* data, uintptr_t user) {
    auto* heard = reinterpret_cast<Heard*>(user);
    // Texts, such as the one an unresolved name may cause, are left out so that calls holds only
    // the events of effects and systems.
    if (kind == kPtlMessageText) return 0;
    heard->calls.emplace_back(kind, data);
    return kind == kPtlMessageEffectEnds   ? heard->effectAnswer
           : kind == kPtlMessageSystemEnds ? heard->systemAnswer
                                           : 1;
}

TEST_F(PtlManager, EffectsAreMadeSetUpAndAllKilledWithTheirCallbacksOnce) {
    writeFile("ptl/a.ptl", particleText("smoke") + particleText("spark", " move = GRAVITATE;\n") +
                               particleText("haze", " flags = HAZE;\n") +
                               effectText("Effect_Smoke", "smoke, spark, haze") +
                               effectText("Effect_Broken", "nobody"));
    particle_LoadDefinitions(0);
    Heard heard;
    ptl_Manager->messageHook = hearAll;
    ptl_Manager->messageUser = reinterpret_cast<uintptr_t>(&heard);
    // False because Effect_Broken names a particle that no file defines. Effect_Smoke is still
    // usable, so one bad effect does not spoil the others.
    EXPECT_FALSE(particle_ManagerResolveAll(ptl_Manager));
    EffectDef* smoke = particle_ManagerFindEffectDef(ptl_Manager, "Effect_Smoke");
    const Float3 at{1, 2, 3}, up{0, 1, 0};
    EXPECT_EQ(particle_ManagerCreateEffect(ptl_Manager, nullptr, &at, &up, true), nullptr);
    EXPECT_EQ(particle_ManagerCreateEffect(
                  ptl_Manager, particle_ManagerFindEffectDef(ptl_Manager, "Effect_Broken"), &at, &up, true),
              nullptr);
    EXPECT_TRUE(heard.calls.empty());

    // The last argument becomes selfEmitting on the effect's systems, as the checks below show:
    // off for the first effect, on for the second.
    ParticleEffect* first = particle_ManagerCreateEffect(ptl_Manager, smoke, &at, &up, false);
    ParticleEffect* second = particle_ManagerCreateEffect(ptl_Manager, smoke, &at, &up, true);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(heard.calls, (std::vector<std::pair<int32_t, void*>>{{0, first}, {0, second}}));
    EXPECT_EQ(particle_ManagerEffectCount(ptl_Manager), 2);
    EXPECT_EQ(particle_ManagerEffectAt(ptl_Manager, 1), second);
    EXPECT_EQ(particle_ManagerEffectAt(ptl_Manager, 2), nullptr);
    ASSERT_EQ(PtlValues<ParticleSystem>(first->systems).size(), 2u);  // haze has no class
    for (const ParticleSystem* s : PtlValues<ParticleSystem>(first->systems)) {
        EXPECT_TRUE(s->initialised);
        EXPECT_EQ(s->effect, first);
        EXPECT_FALSE(s->selfEmitting);
    }
    EXPECT_TRUE(PtlValues<ParticleSystem>(second->systems)[0]->selfEmitting);

    // An owner's attached effect is cleared when it is this one only.
    DCB owner{}, other{};
    first->owner = &owner;
    owner.particles = reinterpret_cast<ParticleSystem*>(first);
    second->owner = &other;
    // This owner has the second effect but points at the first, so killing the second must leave
    // its pointer alone.
    other.particles = reinterpret_cast<ParticleSystem*>(first);
    for (ParticleEffect* e : {first, second}) {
        e->deathCallback = [](ParticleEffect*, uintptr_t user) { ++reinterpret_cast<Heard*>(user)->deaths; };
        e->deathUser = reinterpret_cast<uintptr_t>(&heard);
    }
    // The systems are noted before the kill, since it deletes the effects and their lists.
    // Afterwards these addresses are only compared, not followed.
    const std::vector<ParticleSystem*> firstSystems = PtlValues<ParticleSystem>(first->systems),
                                       secondSystems = PtlValues<ParticleSystem>(second->systems);
    heard.calls.clear();
    EXPECT_EQ(particle_ManagerKillAll(ptl_Manager), 0);
    EXPECT_EQ(particle_ManagerEffectCount(ptl_Manager), 0);
    EXPECT_EQ(heard.deaths, 2);
    EXPECT_EQ(owner.particles, nullptr);
    EXPECT_EQ(other.particles, reinterpret_cast<ParticleSystem*>(first));
    // Each effect's end (1) is announced before the ends of its systems (3), and the first effect
    // is finished before the second begins.
    const std::vector<std::pair<int32_t, void*>> expected{
        {1, first},  {3, firstSystems[0]},  {3, firstSystems[1]},
        {1, second}, {3, secondSystems[0]}, {3, secondSystems[1]}};
    EXPECT_EQ(heard.calls, expected);
    EXPECT_EQ(particle_ManagerKillAll(ptl_Manager), 0);
    EXPECT_EQ(heard.deaths, 2);

    // Answers 0: a system is kept by the hook, an effect only taken off.
    ParticleEffect* kept = particle_ManagerCreateEffect(ptl_Manager, smoke, &at, &up, true);
    // The effect's own answer is still 1, so the effect is deleted while its two systems pass to
    // the hook's side. The test then has to delete them itself.
    heard.systemAnswer = 0;
    const std::vector<ParticleSystem*> keptSystems = PtlValues<ParticleSystem>(kept->systems);
    particle_ManagerKillAll(ptl_Manager);
    for (ParticleSystem* s : keptSystems) EXPECT_EQ(s->def->manager, ptl_Manager);  // still alive to ASan
    for (ParticleSystem* s : keptSystems) delete s;
    heard.effectAnswer = 0;
    ParticleEffect* offList = particle_ManagerCreateEffect(ptl_Manager, smoke, &at, &up, true);
    particle_ManagerKillAll(ptl_Manager);
    EXPECT_EQ(particle_ManagerEffectCount(ptl_Manager), 0);
    EXPECT_EQ(PtlValues<ParticleSystem>(offList->systems).size(), 2u);
    // PtlValues returns a copy of the list, so deleting systems does not disturb the loop. The
    // effect goes after them, as the manager no longer owns any of these objects.
    for (ParticleSystem* s : PtlValues<ParticleSystem>(offList->systems)) delete s;
    delete offList;
}

}  // namespace

// The sample game folder as the build makes it: the definitions scrambled
// in the pack, the smoke also loose, the textures in tga/.
TEST(PtlSampleSet, EveryEffectResolvesWithNoUnresolvedMessage) {
    // Loose files and textures are found relative to the current folder, so the test moves into
    // the sample folder and must go back to home at its end.
    const std::string game = fixture_Folder("KESTREL_PTL_GAME", KESTREL_SAMPLE_GAME_DIR);
    GlobalHeaps heaps(0x400000, 0x40000, 0x40000);
    ASSERT_TRUE(heaps.ok);
    const std::filesystem::path home = std::filesystem::current_path();
    std::filesystem::current_path(game);
    file_ResetHandles();
    PffArchive* pack = pff_Open("demores.pff");
    ASSERT_NE(pack, nullptr);
    file_SetPackSlot(0, pack);
    particle_LoadDefinitions(kDefReadKey);
    ASSERT_NE(ptl_Manager, nullptr);
    std::vector<std::string> messages;
    // The hook can be set only after the load, which makes the manager, so it collects the texts
    // sent from the resolving on. It gets its vector through messageUser, because a lambda with
    // captures cannot become a plain function pointer.
    ptl_Manager->messageHook = [](ParticleManager*, int32_t kind, void* data, uintptr_t user) {
        if (kind == kPtlMessageText)
            reinterpret_cast<std::vector<std::string>*>(user)->push_back(static_cast<const char*>(data));
        return 1;
    };
    ptl_Manager->messageUser = reinterpret_cast<uintptr_t>(&messages);
    EXPECT_TRUE(particle_ManagerResolveAll(ptl_Manager));
    EXPECT_EQ(messages, std::vector<std::string>{});
    for (const char* id : {"Effect_Smoke", "Effect_Flame", "Effect_AirExp", "Effect_RwDust", "Effect_RwWater",
                           "Effect_RwSnow", "Effect_RwGrass", "Effect_RwSand", "stockeffect"}) {
        const EffectDef* e = particle_ManagerFindEffectDef(ptl_Manager, id);
        ASSERT_NE(e, nullptr) << id;
        EXPECT_TRUE(e->IsReady()) << id;
        // Smoke is both loose and packed and the loose file wins, so its source is the path in
        // ptl/; the others exist only in the pack.
        EXPECT_STREQ(e->GetName(), std::strcmp(id, "Effect_Smoke") == 0 ? "ptl/smoke.ptl" : "EFFECTS.PTL")
            << id;
        for (const ParticleDef* member : PtlValues<ParticleDef>(e->members))
            EXPECT_TRUE(member->IsReady()) << id << " " << member->GetId();
    }
    // Without this check an empty texture list would let the loop below pass without testing
    // anything.
    EXPECT_FALSE(PtlValues<ParticleTexture>(ptl_Manager->textures).empty());
    for (ParticleTexture* t : PtlValues<ParticleTexture>(ptl_Manager->textures)) {
        EXPECT_TRUE(particle_ManagerReadTextureSize(ptl_Manager, t)) << t->name;
        EXPECT_GT(t->width, 0) << t->name;
    }
    // The manager goes before the pack is closed and before messages, which its hook points at,
    // leaves scope.
    particle_ResetProcess();
    pff_Close(pack);
    file_ResetHandles();
    std::filesystem::current_path(home);
}
