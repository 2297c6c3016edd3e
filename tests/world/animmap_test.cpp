// Animation ids and names, the .adm maps with their variant rings and the
// failsafe rules, and playback: steps, loops, fades, requests and the root
// track of a person.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "anim_fixture.h"
#include "runtime/defread.h"
#include "runtime/errlog.h"
#include "runtime/keys.h"
#include "runtime/mem.h"
#include "world/animmap.h"
#include "world_fake_fixture.h"

namespace {


// A one-track animation of `frames` frames (its mark), 62 frames a second.
std::string Simple(uint32_t frames, bool loop = true) {
    // The single interval spans the whole animation between two equal keys, so nothing moves. The
    // frame count is the only thing that tells one such file from another, and the tests below
    // read it back to see which file was chosen.
    return "fps 62\nframes " + std::to_string(frames) + "\nflags " + (loop ? "1" : "0") +
           "\nrootperiod " + std::to_string(frames) + "\ntrack ROOT 0\nintervals " + std::to_string(frames) +
           "\nkey 0 0 0 1\nkey 0 0 0 1\nroot 0 0 0 0 0\nroot 0 0 0 0 0\n";
}

// Each golden line holds a name, one space and the id. A line without a space makes std::stoi
// throw on the name, which fails the test rather than skipping the line.
TEST(AnimIds, EveryNameHasItsIdInAnyCase) {
    std::istringstream golden(anim_ReadText(std::string(KESTREL_WORLD_GOLDENS) + "/anim_ids.txt"));
    std::string line;
    int names = 0;
    while (std::getline(golden, line)) {
        if (line.empty() || line[0] == '#') continue;
        const size_t space = line.find(' ');
        std::string name = line.substr(0, space);
        const int32_t id = std::stoi(line.substr(space + 1));
        EXPECT_EQ(animmap_GetAnimId(name.c_str()), id) << name;
        // The cast to unsigned char is needed because std::toupper is undefined for negative char
        // values.
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(animmap_GetAnimId(name.c_str()), id) << name;
        ++names;
    }
    // anim_ReadText gives an empty string when the file can't be opened, so the loop would run
    // zero times and check nothing. The count catches that, as well as names dropped from the
    // golden.
    EXPECT_EQ(names, 191);
    EXPECT_EQ(animmap_GetAnimId("anim_wpn_fire"), 3);
    EXPECT_EQ(animmap_GetAnimId("anim_death_bullet_leftfoot_left"), 237);
    // Near misses: a name cut short, one with a letter too many, one without its prefix, and the
    // prefix alone. The lookup has to match the whole name, not just its beginning.
    for (const char* none : {"anim_walk", "anim_resetx", "walk_back", "", "anim_", "anim"})
        EXPECT_EQ(animmap_GetAnimId(none), -1) << none;
    EXPECT_EQ(animmap_GetAnimId(nullptr), -1);
}

TEST(AnimIds, TheNameTableShowsAnId) {
    const struct {
        int32_t id;
        const char* name;
    } cases[] = {{0, "reset"},    {1, "idle"},      {10, "?unlisted?"}, {32, "?unlisted?"},
                 {245, "crawl_die"}, {68, "walk_back"}, {237, "death_bullet_leftfoot_left"},
                 {241, "death_grenade_left"}, {-1, "?unlisted?"}, {300, "?unlisted?"}};
    // An id without a row still gets a valid pointer, to the "?unlisted?" row, so callers can read
    // the name without a null check. That covers ids inside the range (10, 32) as well as -1 and
    // 300.
    for (const auto& c : cases) EXPECT_STREQ(anim_GetNameEntry(c.id)->name, c.name) << c.id;
    // The first of the two crawl_die rows, and the unlisted row last.
    EXPECT_EQ(anim_GetNameEntry(245) - anim_GetNameEntry(0), 39);
    EXPECT_EQ(anim_GetNameEntry(32) - anim_GetNameEntry(0), kAnimNameRows - 1);
    // The fallback row carries id 0, the id that shows "reset", so an unlisted id has to be
    // recognised by its row or name and not by the row's id.
    EXPECT_EQ(anim_GetNameEntry(32)->id, 0u);
}

// Writes small .bad and .adm files for the map loader and frees all maps after each test. Tests
// that loop over cases must call animmap_FreeAll themselves, because a loaded map is found again
// by name.
class AnimMapTest : public WorldFolderTest {
protected:
    void SetUp() override {
        WorldFolderTest::SetUp();
        errlog_Enable(1);
    }
    // The reverse of SetUp: animmap_FreeAll also clears the anim pointer of placed persons, so it
    // runs before the base fixture is taken down.
    void TearDown() override {
        animmap_FreeAll();
        WorldFolderTest::TearDown();
    }
    void WriteBad(const char* name, uint32_t frames, bool loop = true) { WriteFile(name, anim_Build(Simple(frames, loop))); }
    void WriteFailsafe() {
        WriteFile("failsafe.bad", anim_Build(anim_FailsafeText()));
    }
    // Key 0 writes the text as it is. With another key only the body is scrambled, and the prefix
    // is put in front of it unscrambled afterwards; scrambling the joined buffer would garble the
    // prefix too.
    void WriteAdm(const char* name, const std::string& text, uint32_t key) {
        std::vector<uint8_t> body(text.begin(), text.end());
        if (key == 0) return WriteFile(name, body);
        data_Scramble(body.data(), static_cast<int32_t>(body.size()), key);
        std::vector<uint8_t> out(std::begin(kDefScramblePrefix), std::end(kDefScramblePrefix));
        out.insert(out.end(), body.begin(), body.end());
        WriteFile(name, out);
    }
    // Returns 0 for an empty slot or an entry without data, so a missing animation shows up as a
    // failed comparison instead of a crash.
    static uint32_t FramesOf(const AnimMapEntry* e) { return e != nullptr && e->data ? e->data->frames : 0; }
    std::string ErrorLog() { return anim_ReadText("_errlog.txt"); }
    DCB* Person(int32_t slot) { return Place(slot, &itemdef_Table[kDefSoldier], 100 + static_cast<uint32_t>(slot)); }
};

// The map of the cases: a reset, a line replacing a fill, three
// variants of one name, a second line for one name, ignored lines, "/" and
// a second reset.
const char* const kAdm =
    "anim_reset r.bad\r\n"
    "anim_idle a.x b c\r\n"
    "anim_walk_forward w\r\n"
    "anim_walk_forward w2\r\n"
    "anim_wizard w.bad\r\n"
    "/anim_guard w.bad\r\n"
    "anim_run_forward r2 / c.bad\r\n"
    "anim_jog_forward a ; b\r\n"
    "anim_sit\r\n"
    "anim_reset r2\r\n";

TEST_F(AnimMapTest, AMapReadPlainOrScrambledFillsItsSlotsAndRings) {
    for (uint32_t key : {0u, kDefReadKey}) {
        SCOPED_TRACE(key);
        // Drops the map of the previous pass. Otherwise soldier.adm would be found already loaded
        // under the second key and the scrambled file would not be read.
        animmap_FreeAll();
        WriteFailsafe();
        const struct {
            const char* name;
            uint32_t frames;
        } files[] = {{"r.bad", 2}, {"r2.bad", 3}, {"a.bad", 4}, {"b.bad", 5}, {"c.bad", 6}, {"w.bad", 7}, {"w2.bad", 8}};
        // Each file has its own frame count, 2 to 8, so the numbers expected below name the file:
        // 2 is r.bad, 3 is r2.bad, 6 is c.bad.
        for (const auto& f : files) WriteBad(f.name, f.frames);
        WriteAdm("soldier.adm", kAdm, key);
        animmap_Init();
        AnimObject* o = nullptr;
        // The model's name selects the map: soldier.3di leads to soldier.adm. The new object is
        // also left in the manager's current, where animmap_CreateObjectAnim picks it up.
        EXPECT_EQ(animmap_LoadMap("soldier.3di", key, &o), 1);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o, animmap_Manager->current);
        ASSERT_EQ(animmap_Manager->mapCount, 1);
        const AnimMap* m = animmap_Manager->maps;
        EXPECT_STREQ(m->name, "soldier.adm");
        EXPECT_EQ(FramesOf(m->slots[0]), 3u);   // the second reset replaced the first
        EXPECT_EQ(FramesOf(m->slots[2]), 2u);   // filled by the first, kept
        EXPECT_EQ(FramesOf(m->slots[37]), 3u);  // r2 alone: "/" ended the list
        EXPECT_EQ(m->slots[37]->next, m->slots[37]);
        EXPECT_EQ(FramesOf(m->slots[145]), 2u);  // a commented line adds nothing
        EXPECT_EQ(FramesOf(m->slots[154]), 2u);  // a name without files neither
        // The idle ring runs c, b, a from its head, so two steps on is a.bad. The jog line shares
        // that block, and it also shows that the list ends at ";": had b been read, it would be
        // the head here.
        EXPECT_EQ(m->slots[142]->data, m->slots[1]->next->next->data);  // a.bad's block, owned once
        EXPECT_EQ(o->currentId, 0);
        EXPECT_EQ(o->play.data, m->slots[0]->data);
        EXPECT_EQ(o->skeleton, m->slots[0]->data);
        // The last listed plays first, then the others in reverse, round.
        std::vector<uint32_t> played;
        // Four calls on a ring of three: c (6), b (5), a (4), and then c again, which shows that
        // the ring closes.
        for (int i = 0; i < 4; ++i) {
            animmap_SetAnimation(o, 1);
            played.push_back(o->play.data->frames);
        }
        EXPECT_EQ(played, (std::vector<uint32_t>{6, 5, 4, 6}));
        // The line after the reset replaced its fill; the second line adds before it.
        animmap_SetAnimation(o, 64);
        EXPECT_EQ(o->play.data->frames, 8u);
        animmap_SetAnimation(o, 64);
        EXPECT_EQ(o->play.data->frames, 7u);
        // A log file that doesn't exist also reads as empty, so this holds when nothing at all was
        // logged.
        EXPECT_EQ(ErrorLog(), "");
    }
}

TEST_F(AnimMapTest, WithoutAnAdmTheModelPlaysTheFailsafeEverywhere) {
    WriteFailsafe();
    animmap_Init();
    ASSERT_NE(animmap_Manager->failsafe, nullptr);
    AnimObject* o = nullptr;
    // There is no crate.adm in the folder, so the map is built from the failsafe alone and keeps
    // an empty name.
    animmap_LoadMap("crate.3di", kDefReadKey, &o);
    ASSERT_NE(o, nullptr);
    const AnimMap* m = animmap_Manager->maps;
    EXPECT_STREQ(m->name, "");
    DCB* p = Person(0);
    animmap_CreateObjectAnim(p);
    ASSERT_EQ(p->anim, o);
    for (int32_t id : {0, 1, 200, 255}) EXPECT_EQ(m->slots[id]->data, animmap_Manager->failsafe) << id;
    // An unnamed map is not found again: the next load makes another; so
    // does a name too long for a map's name.
    animmap_LoadMap("crate.3di", kDefReadKey, nullptr);
    animmap_LoadMap(std::string(70, 'x').c_str(), kDefReadKey, nullptr);
    EXPECT_EQ(animmap_Manager->mapCount, 3);
}

TEST_F(AnimMapTest, WithoutFailsafeDataAMissingMapLeavesTheAnimationNull) {
    animmap_Init();
    EXPECT_EQ(animmap_Manager->failsafe, nullptr);
    EXPECT_NE(ErrorLog().find("bonefile_LoadBonesFile: Couldn't find failsafe.bad"), std::string::npos);
    // A made-up non-null value: the check for null below passes only if animmap_LoadMap writes the
    // out pointer even when it has nothing to give.
    AnimObject* o = reinterpret_cast<AnimObject*>(1);
    animmap_LoadMap("crate.3di", 0, &o);
    EXPECT_EQ(o, nullptr);
    EXPECT_EQ(animmap_Manager->current, nullptr);
    DCB* p = Person(0);
    animmap_CreateObjectAnim(p);
    EXPECT_EQ(p->anim, nullptr);
}

// Playability is judged by what animmap_CreateObjectAnim puts in the person, not by the object
// animmap_LoadMap hands out.
TEST_F(AnimMapTest, AMapWithoutResetOrEntriesTakesTheFailsafeAsItsReset) {
    const struct {
        bool failsafe;
        const char* adm;
        bool playable;
    } cases[] = {
        {true, "anim_idle a\n", true},        // entries, no reset line
        {true, "anim_wizard a\n", true},      // no entry at all
        {false, "anim_idle a\n", false},      // neither reset nor failsafe
        {false, "anim_idle missing\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.adm);
        animmap_FreeAll();
        // Files outlive a case, so the failsafe of the previous one has to be deleted before
        // animmap_Init looks for it again.
        std::remove("failsafe.bad");
        if (c.failsafe) WriteFailsafe();
        WriteBad("a.bad", 4);
        WriteAdm("m.adm", c.adm, 0);
        animmap_Init();
        AnimObject* o = nullptr;
        animmap_LoadMap("m", 0, &o);
        DCB* p = Person(0);
        p->anim = nullptr;
        animmap_CreateObjectAnim(p);
        EXPECT_EQ(p->anim != nullptr, c.playable);
        if (c.playable) {
            // A new object starts on id 0. Even where the map lists an idle animation, the missing
            // reset is what gets played, and the failsafe stands in for it.
            EXPECT_EQ(p->anim->play.data, animmap_Manager->failsafe);
            // The map keeps its file's name, unlike one made without any .adm, whose name is
            // empty.
            EXPECT_STREQ(animmap_Manager->maps->name, "m.adm");
        }
    }
}

TEST_F(AnimMapTest, AMissingBadIsLoggedAndPlaysTheFailsafeOrIsDropped) {
    for (bool failsafe : {true, false}) {
        SCOPED_TRACE(failsafe);
        animmap_FreeAll();
        std::remove("failsafe.bad");
        // Cleared so that the second pass has to log the missing file itself and can't match the
        // message left by the first.
        std::remove("_errlog.txt");
        if (failsafe) WriteFailsafe();
        WriteBad("r.bad", 2);
        // The extension in the map doesn't count: gone.x is looked for as gone.bad, which is the
        // name in the log.
        WriteAdm("m.adm", "anim_reset r\nanim_idle gone.x r\n", 0);
        animmap_Init();
        AnimObject* o = nullptr;
        animmap_LoadMap("m", 0, &o);
        ASSERT_NE(o, nullptr);
        EXPECT_NE(ErrorLog().find("bonefile_LoadBonesFile: Couldn't find gone.bad"), std::string::npos) << ErrorLog();
        // The last listed file, r, is the head and its next is the one listed before it. With a
        // failsafe the ring is r, failsafe, r; without one, r points to itself.
        const AnimMapEntry* head = animmap_Manager->maps->slots[1];
        EXPECT_EQ(head == head->next, !failsafe);  // the dropped variant leaves r alone
        if (failsafe) {
            EXPECT_STREQ(head->next->fileName, "failsafe.bad");
        }
    }
}

// Every animmap_LoadMap call gives a new object, but the map is read once and its rings are common
// to all of the objects.
TEST_F(AnimMapTest, ObjectsOfOneModelShareItsMapAndItsRings) {
    WriteFailsafe();
    WriteBad("r.bad", 2);
    for (const char* f : {"a.bad", "b.bad", "c.bad"}) WriteBad(f, f[0] == 'a' ? 4 : f[0] == 'b' ? 5 : 6);
    WriteAdm("soldier.adm", "anim_reset r\nanim_idle a b c\n", 0);
    animmap_Init();
    std::vector<DCB*> people;
    for (int32_t i = 0; i < 3; ++i) {
        AnimObject* o = nullptr;
        EXPECT_EQ(animmap_LoadMap("soldier.3di", 0, &o), 1);
        ASSERT_NE(o, nullptr);
        people.push_back(Person(i));
        animmap_CreateObjectAnim(people.back());
        ASSERT_NE(people.back()->anim, nullptr);
    }
    EXPECT_EQ(animmap_Manager->mapCount, 1);
    EXPECT_NE(people[0]->anim, people[1]->anim);
    std::vector<uint32_t> played;
    for (DCB* p : people) {
        animmap_SetAnimation(p->anim, 1);
        played.push_back(p->anim->play.data->frames);
    }
    // The place in the ring belongs to the map, not to the object: the first person takes c (6),
    // the second b (5), the third a (4). With a place per object, all three would show 6.
    EXPECT_EQ(played, (std::vector<uint32_t>{6, 5, 4}));
    // A restart puts every object back on the reset animation.
    animmap_Init();
    for (DCB* p : people) {
        EXPECT_EQ(p->anim->currentId, 0);
        EXPECT_EQ(p->anim->play.data->frames, 2u);
        EXPECT_EQ(p->anim->play.pos, 0.0f);
    }
}

TEST_F(AnimMapTest, AFreedObjectIsNoLongerCurrentAndFreeAllGivesEverythingBack) {
    uint32_t before = 0, total = 0, gaps = 0;
    // Taken before the first animmap_Init, so that the manager, maps, objects and pose all count
    // as allocated since and must be gone at the end.
    mem_GetStats(&before, &total, &gaps);
    WriteFailsafe();
    WriteBad("r.bad", 2);
    WriteBad("a.bad", 4);
    // a.bad is named in three lines, twice in one of them, and the second reset replaces the
    // first. A block freed once per mention, or an entry lost on replacement, would upset the
    // balance checked at the end.
    WriteAdm("soldier.adm", "anim_reset r\nanim_idle a r a\nanim_walk_back a\nanim_reset a\n", 0);
    animmap_Init();
    AnimObject* o = nullptr;
    animmap_LoadMap("soldier", 0, &o);
    DCB* p = Person(0);
    animmap_CreateObjectAnim(p);
    ASSERT_EQ(p->anim, o);
    // The person's object is still the manager's current one, so freeing it has to clear both
    // pointers. A current left behind would hand freed memory to the next person.
    animmap_FreeObjectAnim(p);
    EXPECT_EQ(p->anim, nullptr);
    EXPECT_EQ(animmap_Manager->current, nullptr);
    DCB* q = Person(1);
    animmap_CreateObjectAnim(q);  // nothing current: nothing to take
    EXPECT_EQ(q->anim, nullptr);
    // The out pointer is optional; the object can still be collected through the manager's
    // current.
    animmap_LoadMap("soldier", 0, nullptr);
    animmap_CreateObjectAnim(q);
    ASSERT_NE(q->anim, nullptr);
    animmap_LoadMap("other", 0, nullptr);  // a failsafe map beside it
    animmap_FreeAll();
    EXPECT_EQ(q->anim, nullptr);
    EXPECT_EQ(animmap_Manager, nullptr);
    EXPECT_EQ(bone_Pose.rotations, nullptr);
    uint32_t after = 0;
    mem_GetStats(&after, &total, &gaps);
    EXPECT_EQ(after, before);
}

TEST_F(AnimMapTest, PrepareTracksBindsTheBoneDrawing) {
    // A generic part, a bfst part, an empty one and one that is already bone. The first and the
    // empty one are turned into bone, while bfst keeps its tag and its own draw function.
    AnimModelParts parts{{tagclass_Pack("gnrc"), tagclass_Pack("bfst"), 0, tagclass_Pack("bone")}, {}, nullptr};
    animmap_PrepareTracks(&parts);
    EXPECT_EQ(parts.tags[0], tagclass_Pack("bone"));
    EXPECT_EQ(parts.tags[1], tagclass_Pack("bfst"));
    EXPECT_EQ(parts.tags[2], tagclass_Pack("bone"));
    TagDrawFn bone = nullptr, bfst = nullptr;
    objclass_FindByTag(tagclass_Pack("bone"), &bone, nullptr);
    objclass_FindByTag(tagclass_Pack("bfst"), &bfst, nullptr);
    EXPECT_EQ(parts.draw[0], bone);
    EXPECT_EQ(parts.draw[1], bfst);
    EXPECT_EQ(parts.partMatrices, objclass_FindPartMatrixFn(tagclass_Pack("bone")));
}

// Playback on objects made by hand over loaded files.
class AnimPlayTest : public AnimMapTest {
protected:
    // Sets up the pose by hand at 62 steps a second, with CountLoops called when a loop wraps. The
    // counter is static, so it is set back for each test.
    void SetUp() override {
        AnimMapTest::SetUp();
        ASSERT_EQ(bone_InitPose(kBonePoseTracks, 62.0f, CountLoops), 0);
        loops = 0;
    }
    // The files loaded here belong to no map, so animmap_FreeAll doesn't know of them and the
    // fixture frees them itself.
    void TearDown() override {
        for (BoneData* d : loaded) bonefile_Free(d);
        AnimMapTest::TearDown();
    }
    const BoneData* Load(const std::string& text) {
        WriteFile("play.bad", anim_Build(text));
        BoneData* d = bonefile_LoadBonesFile("play.bad");
        EXPECT_NE(d, nullptr);
        loaded.push_back(d);
        return d;
    }
    static int32_t CountLoops(AnimObject*, float) {
        ++loops;
        return 0;
    }
    // Begins at position 0 with the loop setting taken from the file, so Simple's loop argument
    // decides whether the animation wraps or ends.
    static AnimObject Start(const BoneData* d) {
        AnimObject o{};
        bone_InitAnim(&o, &o);
        bone_StartAnim(&o, &o.play, d, kBoneModeOwnFlags, 0.0f);
        return o;
    }
    static inline int loops = 0;
    std::vector<BoneData*> loaded;
};

TEST_F(AnimPlayTest, ALoopWrapsOnceAndAnEndRestsFinished) {
    AnimObject o = Start(Load(Simple(10)));
    // Positions are fractions of the whole animation. A file at 62 frames a second, stepped 62
    // times a second over 10 frames, moves 1/10 per step.
    EXPECT_FLOAT_EQ(o.play.rate, 62.0f / 62.0f / 10.0f);
    o.play.pos = 0.98f;
    o.play.rate = 0.05f;
    animmap_AdvanceFrame(&o);
    // 0.98 + 0.05 = 1.03, which wraps to 0.03: the part past the end is carried over, not dropped,
    // and the loop callback runs once.
    EXPECT_NEAR(o.play.pos, 0.03f, 1e-6);
    EXPECT_EQ(loops, 1);

    AnimObject once = Start(Load(Simple(4, false)));
    // Four frames take 0.25 a step, so ten steps go well past the end.
    for (int i = 0; i < 10; ++i) animmap_AdvanceFrame(&once);
    uint32_t bits;
    std::memcpy(&bits, &once.play.pos, 4);
    // The resting position is about 0.99999, just below 1. The bits are compared because the exact
    // value matters here, and a tolerance would also let 1.0 through.
    EXPECT_EQ(bits, 0x3F7FFF58u);
    EXPECT_EQ(once.play.flags & kBoneFinished, kBoneFinished);
    // Still the one wrap of the first animation: reaching the end without looping doesn't run the
    // callback.
    EXPECT_EQ(loops, 1);
}

TEST_F(AnimPlayTest, APersonFadesIntoANewIdSlowlyUnlessAPlayer) {
    WriteFailsafe();
    WriteBad("r.bad", 2);
    WriteBad("run.bad", 8);
    WriteAdm("soldier.adm", "anim_reset r\nanim_run_forward run\nanim_attack run\n", 0);
    // Drops the pose made in SetUp, since animmap_Init brings its own.
    bone_FreePose();
    animmap_Init();
    const struct {
        uint32_t flags;
        int32_t id, steps;
    } cases[] = {{0, 37, 13}, {DCB_PLAYER, 37, 9}, {0, 19, 9}};
    // Running (37) takes 13 steps to fade in for an ordinary person and 9 for a player. The attack
    // (19) takes 9 even for an ordinary person, so the id matters as well as the flag.
    for (const auto& c : cases) {
        animmap_LoadMap("soldier", 0, nullptr);
        DCB* p = Person(0);
        p->anim = nullptr;
        animmap_CreateObjectAnim(p);
        ASSERT_NE(p->anim, nullptr);
        p->flags = c.flags;
        p->animState = c.id;
        int32_t out[5];
        int32_t steps = 0;
        // The first update starts the fade and is counted too. The target's data stays set until
        // the fade is done, and then the target becomes the playing animation. The limit of 50
        // keeps a fade that doesn't end from hanging the test.
        do {
            animmap_UpdatePerson(out, p->anim, p);
            ++steps;
        } while (p->anim->target.data != nullptr && steps < 50);
        EXPECT_EQ(steps, c.steps) << c.id << " " << c.flags;
        EXPECT_EQ(p->anim->play.data->frames, 8u);
        EXPECT_NEAR(p->anim->fadeWeight, 1.0f, 1e-5);
        EXPECT_EQ(p->anim->currentId, c.id);
        // Gives the object back before the next case sets the person's anim to null, which would
        // lose it.
        animmap_FreeObjectAnim(p);
    }
}

// Follows one request through its stages: the loop flag is taken off, the reset animation runs
// out, the request moves into animState, and only the update after that begins the fade.
TEST_F(AnimPlayTest, ARequestWaitsForTheEndOfTheLoopingAnimation) {
    WriteFailsafe();
    WriteBad("r.bad", 2);
    WriteBad("walk.bad", 3);
    WriteAdm("soldier.adm", "anim_reset r\nanim_walk_back walk\n", 0);
    bone_FreePose();
    animmap_Init();
    animmap_LoadMap("soldier", 0, nullptr);
    DCB* p = Person(0);
    animmap_CreateObjectAnim(p);
    p->animRequest = 68;
    int32_t out[5];
    animmap_UpdatePerson(out, p->anim, p);
    EXPECT_EQ(p->anim->play.flags & kBoneLoop, 0u);  // loop off: it runs to its end
    EXPECT_EQ(p->animState, 0);
    // The number of steps to the end isn't fixed here, only bounded by five; the loop stops at the
    // update that takes up the request.
    for (int i = 0; i < 5 && p->animState == 0; ++i) animmap_UpdatePerson(out, p->anim, p);
    EXPECT_EQ(p->animState, 68);
    EXPECT_EQ(p->animRequest, 0);
    // Compared whole rather than by mask, so a finished flag left over from reaching the end would
    // fail as well.
    EXPECT_EQ(p->anim->play.flags, kBoneLoop);  // its own flags again
    animmap_UpdatePerson(out, p->anim, p);
    ASSERT_NE(p->anim->target.data, nullptr);  // the next step starts the fade
    EXPECT_EQ(p->anim->target.data->frames, 3u);
    // Id 0 leaves the object as it is.
    const AnimPlay play = p->anim->play;
    const AnimMapEntry* head = p->anim->slots[0];
    animmap_SetAnimation(p->anim, 0);
    EXPECT_EQ(p->anim->play.data, play.data);
    EXPECT_EQ(p->anim->play.pos, play.pos);
    EXPECT_EQ(p->anim->currentId, 68);
    EXPECT_EQ(p->anim->slots[0], head);
}

TEST_F(AnimPlayTest, TheRootTrackGivesHeightAndEvents) {
    AnimObject o = Start(Load(anim_FixtureText()));
    DCB* p = Person(0);
    o.play.pos = 0.25f;
    // With a rate of 0 the updates don't move the position, so each one reads the root track
    // exactly where the test puts it.
    o.play.rate = 0.0f;
    int32_t out[5];
    animmap_UpdatePerson(out, &o, p);
    // Values are in 1/65536 units: the height in out[3] is 16384, or 0.25. At the next position it
    // is 32768, or 0.5, and out[2] holds the difference, 16384.
    EXPECT_EQ(std::vector<int32_t>(out, out + 5), (std::vector<int32_t>{0, 16384, 0, 16384, 8192}));
    EXPECT_EQ(anim_LastEvents, 0x1u);
    o.play.pos = 0.5f;  // key 1 whole: height 0.5, its change since 0.25
    animmap_UpdatePerson(out, &o, p);
    EXPECT_EQ(out[3], 32768);
    EXPECT_EQ(out[2], 16384);
    EXPECT_EQ(anim_LastEvents, 0x2u);
}

TEST_F(AnimPlayTest, AnyRateKeepsTheRootAndSampleIndexesInTheirTables) {
    // At 4294967295 frames a second over 3 frames, one step covers about 23 million lengths of the
    // animation, so a position turned straight into an index would land far outside the tables.
    AnimObject o = Start(Load("fps 0xFFFFFFFF\nframes 3\nflags 1\nrootperiod 2\nsampleperiod 1\ntrack A 0\n"
                              "intervals 3\nkeyz 0\nkeyz 90\nroot 0 1 0 0 0\nroot 0 2 0 0 0\nroot 1 4 0 1 0\n"
                              "sample 0 0\nsample 0 0\nsample 0 0\n"));
    DCB* p = Person(0);
    for (int i = 0; i < 20; ++i) {
        int32_t out[5];
        animmap_UpdatePerson(out, &o, p);
        ASSERT_NE(o.sample, nullptr);
        // There are three samples, so index 2 is the last one that may be pointed at.
        EXPECT_LE(o.sample, o.play.data->samples + 2);
        RenderMatrix m[1];
        bone_ComputeMatrices(&o, m);
    }
    EXPECT_GE(o.play.pos, 1.0f);  // a step carries it past the end every time
    // The events of the last of the three root rows: the index is held at the table's end instead
    // of running past it.
    EXPECT_EQ(anim_LastEvents, 4u);
}

}  // namespace
