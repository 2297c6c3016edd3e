// Bone-animation files: mkbad's layout, the reader's refusals, the pose
// and the bone matrices of the fixture (ten frames, a hip and a spine).
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "anim_fixture.h"
#include "mkbad/bad_write.h"
#include "runtime/errlog.h"
#include "world/bone.h"
#include "world_fake_fixture.h"

namespace {

// Copies the four bytes out with memcpy, so an offset that is not aligned for a uint32_t is still
// read lawfully. The value comes in the host's byte order, and at + 4 must not pass the end of b,
// because the index is not checked.
uint32_t Word(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, &b[at], 4);
    return v;
}

// The row-vector rotation of a turn about z.
Matrix3 TurnZ(double degrees) {
    const double r = degrees * 3.14159265358979323846 / 180.0;
    const float c = static_cast<float>(std::cos(r)), s = static_cast<float>(std::sin(r));
    // With row vectors the first row is where the x axis goes: at 90 degrees (1,0,0) becomes
    // (0,1,0). The bone matrices further down hold the transpose of this.
    return Matrix3{{{c, s, 0}, {-s, c, 0}, {0, 0, 1}}};
}

// Compares element by element with an absolute tolerance of 1e-6. The rounding of cos and sin to
// float stays well inside that, and a failure names the row and column.
void ExpectMatrix3(const Matrix3& got, const Matrix3& want, const char* what) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(got.m[i][j], want.m[i][j], 1e-6) << what << " " << i << "," << j;
}

// Fixture that owns the loaded files: Load records each pointer and TearDown frees them, so a test
// must not free one itself.
class BoneTest : public WorldFolderTest {
protected:
    void SetUp() override {
        WorldFolderTest::SetUp();
        errlog_Enable(1);
        // A failed assertion here skips the test body, so no test runs without room for the pose.
        // TearDown still runs after it.
        ASSERT_EQ(bone_InitPose(kBonePoseTracks, 62.0f, nullptr), 0);
    }
    void TearDown() override {
        for (BoneData* d : loaded) bonefile_Free(d);
        bone_FreePose();
        WorldFolderTest::TearDown();
    }
    // Writes the bytes into the test folder and reads them back through the real loader. A refused
    // file gives null and is not recorded for freeing. Two files kept side by side in one test are
    // given two names.
    BoneData* Load(const std::vector<uint8_t>& bytes, const char* name = "anim.bad") {
        WriteFile(name, bytes);
        BoneData* d = bonefile_LoadBonesFile(name);
        if (d != nullptr) loaded.push_back(d);
        return d;
    }
    std::string ErrorLog() { return anim_ReadText("_errlog.txt"); }
    // The value-initialised object has no blend target and no fade weight. The same file serves as
    // the playing data and as the skeleton.
    static AnimObject Playing(const BoneData* d, float pos) {
        AnimObject o{};
        o.play.data = d;
        o.play.pos = pos;
        o.skeleton = d;
        return o;
    }
    std::vector<BoneData*> loaded;
};

// Worked layout: the tracks start at byte 80 and take 100 bytes each, so the second is at 180.
// Then come 11 frames of two 12-byte translations, 264 bytes, which puts the key headers at 80 +
// 200 + 264 = 544.
TEST_F(BoneTest, MkbadComputesTheOffsetsAndLeavesTheReservedBytesZero) {
    const std::vector<uint8_t> b = anim_Build(anim_FixtureText());
    // Header, two tracks, 11 frames of two translations, two key headers.
    EXPECT_EQ(Word(b, 12), 10u);
    EXPECT_EQ(Word(b, 20), 2u);
    EXPECT_EQ(Word(b, 24), 80u);
    EXPECT_EQ(Word(b, 28), 80u + 200 + 11 * 24);
    EXPECT_EQ(Word(b, 36), 3u);
    EXPECT_EQ(Word(b, 16), 0x3u);  // loop, and the translations' bit
    // The three root keys of 20 bytes end exactly at the end of the file, so nothing may follow
    // them and no padding is added.
    EXPECT_EQ(Word(b, 64) + 3 * 20, b.size());
    for (size_t at : {0, 4, 40, 44, 48, 52, 60, 72}) EXPECT_EQ(Word(b, at), 0u) << at;
    for (size_t track : {80, 180})
        for (size_t at : {36, 48, 52, 56, 60}) EXPECT_EQ(Word(b, track + at), 0u) << track + at;
    // Looks at the upper two bytes of the first key header. Joining them with OR gives 0 only when
    // both are 0.
    EXPECT_EQ(b[Word(b, 28) + 2] | b[Word(b, 28) + 3], 0);
    std::string error;
    // Reads the written bytes back through the dump, so the writer's layout and the dump's reading
    // of it have to agree.
    const std::string dump = badwrite_Dump(b, &error);
    EXPECT_EQ(error, "");
    EXPECT_NE(dump.find("fps 10 frames 10 flags 0x3 tracks 2"), std::string::npos) << dump;
    EXPECT_NE(dump.find("track 1 \"spine\" bone 1"), std::string::npos) << dump;
    EXPECT_NE(dump.find("root 1 (1 0x1 0 0.5 0)"), std::string::npos) << dump;
}

// The error text is the return value and lines count from 1. The second row breaks an order rule,
// not a spelling: a key needs a track statement before it.
TEST_F(BoneTest, MkbadNamesTheLineOfAStatementItCannotRead) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"fps 10\nwizard 3\n", "line 2: unknown statement wizard"},
        {"key 0 0 0 1\n", "line 1: key before any track"},
        {"track A 300\n", "line 1: track needs a name and a bone 0..255"},
        {"track A 1\nrest 1 0 0\n", "line 2: rest needs 9 floats"},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> out;
        EXPECT_EQ(badwrite_Build(c.text, "", &out), c.error);
    }
    std::vector<uint8_t> out;
    // The text is empty, yet the message is about the form, so an unknown form is reported even
    // when there is no statement to read.
    EXPECT_EQ(badwrite_Build("", "no-such-form", &out), "unknown hostile form no-such-form");
}

TEST_F(BoneTest, TheFailsafeAndTheFixtureLoadIntoTheirRecords) {
    const BoneData* f = Load(anim_Build(anim_FailsafeText()), "failsafe.bad");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->frames, 1u);
    EXPECT_EQ(f->flags & kBoneLoop, kBoneLoop);
    ASSERT_EQ(f->trackCount, 1);
    EXPECT_STREQ(f->tracks[0].name, "ROOT");
    EXPECT_EQ(f->tracks[0].intervalCount, 1);
    // A root period of 1 over one frame takes two keys, one at each end of the span. The texts
    // with ten frames and a period of 10 further down have two for the same reason.
    EXPECT_EQ(f->rootPeriod, 1u);
    EXPECT_EQ(f->rootKeyCount, 2);
    EXPECT_EQ(f->sampleCount, 1);
    EXPECT_EQ(f->translations, nullptr);

    const BoneData* d = Load(anim_Build(anim_FixtureText()));
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->trackCount, 2);
    EXPECT_STREQ(d->tracks[0].name, "HIP");
    EXPECT_STREQ(d->tracks[1].name, "SPINE");
    EXPECT_EQ(bone_TrackBone(&d->tracks[1]), 1);
    EXPECT_EQ(d->tracks[1].intervals[0], 5);
    EXPECT_EQ(d->rootKeyCount, 3);
    EXPECT_EQ(d->rootKeys[1].events, 1u);
    ASSERT_NE(d->translations, nullptr);
    // Translations are stored frame by frame, one per track, so the index is frame * trackCount +
    // track. Here 10 * 2 + 1 = 21, the last of the 22 entries.
    EXPECT_FLOAT_EQ(d->translations[10 * 2 + 1].z, 1.0f);
    EXPECT_EQ(ErrorLog(), "");
}

// Ties the shipped file to the writer byte for byte. A change to the failsafe text or to the
// layout has to come with a newly written failsafe.bad in the sample game's folder.
TEST_F(BoneTest, TheSampleGameShipsTheFailsafe) {
    const std::string bytes = anim_ReadText(std::string(KESTREL_SAMPLE_GAME_DIR) + "/failsafe.bad");
    // Stops on a missing or empty file, so the failure is not mistaken for a difference in the
    // bytes.
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), anim_Build(anim_FailsafeText()));
}

TEST_F(BoneTest, EachHostileFileIsRefusedWithItsReason) {
    const struct {
        const char* form;
        const char* reason;
    } cases[] = {
        {"short-header", "a header cut short"},
        {"past-end", "too few root keys"},
        {"wrapping-offset", "key headers past the end"},
        {"optional-past-end", "a track offset past the end"},
        {"nan", "a key not finite"},
        {"few-root-keys", "too few root keys"},
        {"zero-frames", "no frames"},
        {"zero-root-period", "a root period of 0"},
        {"zero-sample-period", "a sample period of 0"},
        {"tracks65", "more than 64 tracks"},
    };
    for (const auto& c : cases) {
        // The log is removed before each form because the message must stand at position 0. A line
        // left from the form before would push it back and fail the comparison.
        std::remove("_errlog.txt");
        EXPECT_EQ(Load(anim_Build(anim_FixtureText(), c.form)), nullptr) << c.form;
        EXPECT_EQ(ErrorLog().find(std::string("bonefile_LoadBonesFile: anim.bad: ") + c.reason), 0u)
            << c.form << ": " << ErrorLog();
    }
}

TEST_F(BoneTest, AMissingFileIsLoggedAndTheSizeLimitIsExact) {
    EXPECT_EQ(bonefile_LoadBonesFile("nothere.bad"), nullptr);
    EXPECT_EQ(ErrorLog().find("bonefile_LoadBonesFile: Couldn't find nothere.bad"), 0u) << ErrorLog();
    std::remove("_errlog.txt");
    std::vector<uint8_t> b = anim_Build(anim_FixtureText());
    // Pads the fixture with zeros to exactly the limit. The loader accepts the extra bytes after
    // the last root key, so the size alone decides the two loads that follow.
    b.resize(kBoneFileMaxSize, 0);
    EXPECT_NE(Load(b), nullptr);
    b.push_back(0);
    EXPECT_EQ(Load(b), nullptr);
    EXPECT_EQ(ErrorLog(), "");  // over the limit: no message
}

// The name fills its field with 26 letters and 6 digits and has no closing zero. The string
// comparison needs one after the 32nd letter, so the loaded record must supply it, and reading on
// into the next field would show up as a longer name.
TEST_F(BoneTest, ANameWithoutItsZeroIsReadAsThirtyTwoLetters) {
    const BoneData* d = Load(anim_Build(anim_FixtureText(), "unterminated-name"));
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->tracks[0].name, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
    EXPECT_STREQ(d->tracks[1].name, "SPINE");
}

// A position is a fraction of the ten frames. For the spine 0.75 is frame 7.5, halfway from frame
// 5 to 10, so half of a 45 degree turn gives 22.5. At 0.55, frame 5.5, a tenth of that interval is
// done, which gives 4.5. The z of both tracks rises by 0.1 a frame, so it equals the position.
TEST_F(BoneTest, TheFixturePosesWithinAMillionth) {
    const BoneData* d = Load(anim_Build(anim_FixtureText()));
    ASSERT_NE(d, nullptr);
    const struct {
        float pos;
        int track;
        double degrees;
        float z;
    } cases[] = {
        {0.05f, 0, 45.0, 0.05f},   // the first interval of one frame, halfway
        {0.5f, 0, 90.0, 0.5f},     // the second interval between two equal keys
        {0.5f, 1, 0.0, 0.5f},      // the first interval ends at frame 5
        {0.75f, 1, 22.5, 0.75f},   // halfway through the second
        {0.55f, 1, 4.5, 0.55f},    // a translation between frames 5 and 6
    };
    for (const auto& c : cases) {
        // Writes into the shared bone_Pose, which is read straight afterwards. The next case
        // overwrites it.
        bone_PoseSingle(d, c.pos);
        ExpectMatrix3(bone_Pose.rotations[c.track].rotation, TurnZ(c.degrees), "rotation");
        EXPECT_NEAR(bone_Pose.positions[c.track].z, c.z, 1e-6) << c.pos;
        EXPECT_EQ(bone_Pose.positions[c.track].x, 0.0f);
    }
}

// The spine's last row, worked through: its own offset is taken off, -(1,0,0), then added back
// turned by the hip, (1,0,0) to (0,-1,0), and its pose z of 0.5 is added. The sum is (-1,-1,0.5).
// The hip is its own parent and so a root, and its pose z of 0.5 does not appear in its matrix.
TEST_F(BoneTest, BoneMatricesOfTheFixtureAtHalfway) {
    const BoneData* d = Load(anim_Build(anim_FixtureText()));
    ASSERT_NE(d, nullptr);
    const AnimObject o = Playing(d, 0.5f);
    const BoneModelBone bones[2] = {{0, {0, 0, 0}}, {0, {1, 0, 0}}};
    RenderMatrix out[2];
    EXPECT_EQ(bone_BuildModelMatrices(&o, out, bones, 2), 2);
    const float hip[4][4] = {{0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    const float spine[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-1, -1, 0.5f, 1}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            EXPECT_NEAR(out[0].m[i][j], hip[i][j], 1e-6) << "hip " << i << "," << j;
            EXPECT_NEAR(out[1].m[i][j], spine[i][j], 1e-6) << "spine " << i << "," << j;
        }
}

TEST_F(BoneTest, ABadParentOrABonePastTheModelIsNoFault) {
    const BoneData* d = Load(anim_Build(anim_FixtureText()));
    ASSERT_NE(d, nullptr);
    const AnimObject o = Playing(d, 0.5f);
    // Bone 1 names a parent after it, or one out of range: its own root,
    // placed by its offset alone, with no parent term and no pose offset.
    for (int32_t parent : {1, 5, -3}) {
        const BoneModelBone bones[2] = {{0, {0, 0, 0}}, {parent, {1, 0, 0}}};
        RenderMatrix out[2];
        bone_BuildModelMatrices(&o, out, bones, 2);
        EXPECT_FLOAT_EQ(out[1].m[3][0], -1.0f) << parent;
        EXPECT_FLOAT_EQ(out[1].m[3][1], 0.0f) << parent;
        EXPECT_FLOAT_EQ(out[1].m[3][2], 0.0f) << parent;
    }
    // A model of one bone: the spine's track drives nothing.
    const BoneModelBone one[1] = {{0, {0, 0, 0}}};
    RenderMatrix single[1];
    // The result is still 2, the file's number of tracks and not the number of bones in the model.
    // The caller's array holds one matrix, so the second track must not be written.
    EXPECT_EQ(bone_BuildModelMatrices(&o, single, one, 1), 2);
    EXPECT_NEAR(single[0].m[0][1], -1.0f, 1e-6);
    // Nodes: node 1's 16.16 offset (0, -1, 0) is (1, 0, 0) in the render frame.
    const BoneModelNode nodes[2] = {{0, {0, 0, 0}}, {0, {0, -65536, 0}}};
    RenderMatrix n[2];
    EXPECT_EQ(bone_BuildNodeMatrices(&o, n, nodes, 2), 2);
    EXPECT_NEAR(n[1].m[3][0], 0.0f, 1e-6);  // -c_parent x R is 0, R_p c = (0, -1, 0)
    EXPECT_NEAR(n[1].m[3][1], -1.0f, 1e-6);
    // The 0.5 is the spine's pose z at halfway, added as for a model bone. The node's own offset
    // is not taken off first here, which is why x is 0 and not -1.
    EXPECT_NEAR(n[1].m[3][2], 0.5f, 1e-6);
}

TEST_F(BoneTest, PositionsAtAnyRateKeepEveryIndexInItsTable) {
    const BoneData* d = Load(anim_Build(anim_FixtureText()));
    ASSERT_NE(d, nullptr);
    const BoneModelBone bones[2] = {{0, {0, 0, 0}}, {0, {1, 0, 0}}};
    // The list covers the last frame's edge, positions past the end, one too large for an integer,
    // a negative one and infinity. Only the sample pointer's range is checked, because the
    // matrices just have to be built without reading outside the tables.
    for (float pos : {0.99999f, 1.0f, 1.7f, 1e30f, -0.5f, INFINITY}) {
        AnimObject o = Playing(d, pos);
        RenderMatrix out[2];
        bone_BuildModelMatrices(&o, out, bones, 2);
        const BoneSample* s = bone_SampleAt(d, pos);
        ASSERT_NE(s, nullptr);
        EXPECT_GE(s, d->samples);
        EXPECT_LE(s, d->samples + d->sampleCount - 1) << pos;
    }
    // Position 1.0 is frame 10, the last of 11 translation frames. There is no frame 11 to mix
    // with, so frame 10 must come back unchanged.
    bone_PoseSingle(d, 1.0f);  // the last translation frame
    EXPECT_NEAR(bone_Pose.positions[1].z, 1.0f, 1e-6);
}

TEST_F(BoneTest, APositionPastEveryIntervalLeavesTheTrackAsItWas) {
    // One interval of 3 frames in 10: from frame 3 on the pose stays.
    const BoneData* d = Load(anim_Build("frames 10\nrootperiod 10\ntrack A 0\nintervals 3\nkeyz 0\nkeyz 60\n"
                                   "root 0 0 0 0 0\nroot 0 0 0 0 0\n"));
    ASSERT_NE(d, nullptr);
    // Frame 1.5 is halfway through the interval of 3, so 60 degrees gives 30. This call is needed
    // first, because it leaves in the pose the value that the second call must not touch.
    bone_PoseSingle(d, 0.15f);
    ExpectMatrix3(bone_Pose.rotations[0].rotation, TurnZ(30.0), "halfway");
    bone_PoseSingle(d, 0.5f);
    ExpectMatrix3(bone_Pose.rotations[0].rotation, TurnZ(30.0), "past the intervals");
}

TEST_F(BoneTest, ABlendMixesRotationsAndTakesTheOnlyTranslationUnmixed) {
    const BoneData* moving = Load(anim_Build(anim_FixtureText()), "moving.bad");
    const BoneData* still = Load(anim_Build("frames 10\nrootperiod 10\ntrack A 0\nintervals 10\nkeyz 0\nkeyz 0\n"
                                       "track B 1\nintervals 10\nkeyz 0\nkeyz 0\nroot 0 0 0 0 0\nroot 0 0 0 0 0\n"),
                               "still.bad");
    ASSERT_NE(moving, nullptr);
    ASSERT_NE(still, nullptr);
    AnimObject o = Playing(still, 0.3f);
    // The target plays the moving file at halfway, where the hip stands at 90 degrees. Mixed by
    // 0.5 with the still file's 0 that gives 45. Only the moving file has translations, so its z
    // of 0.5 is taken whole and not mixed down to 0.25.
    o.target = AnimPlay{moving, 0.5f, 0.0f, 0};
    o.fadeWeight = 0.5f;
    bone_PoseBlend(&o, &o.target, 0.5f);
    ExpectMatrix3(bone_Pose.rotations[0].rotation, TurnZ(45.0), "hip halfway to 90");
    EXPECT_NEAR(bone_Pose.positions[1].z, 0.5f, 1e-6);  // the moving file's, not halved
}

}  // namespace
