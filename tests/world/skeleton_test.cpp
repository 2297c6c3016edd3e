// The person skeleton: which region each of bones 1..18 follows in each
// stance, the angle blends with their wrapping, hidden bones, the grip
// points and their fallbacks, and the launch and weapon poses, on mk3di
// person models whose segments are the bones.
#include <cmath>
#include <cstring>
#include <string>

#include "combat/weapon.h"
#include "mkbad/bad_write.h"
#include "fakes/combat_fake.h"
#include "world/bone.h"
#include "world/skeleton.h"
#include "world_3di.h"

namespace {

// One world unit in 16.16 fixed point.
constexpr int32_t kUnit = 65536;

// count bones, bone i's pivot at (i % 2, i % 3, 1).
std::string Bones(int32_t count) {
    // The model has a single attach point, HAND, on node 3. TheLaunchPose test relies on it being
    // point 1 and the only one.
    std::string d = "kind M\nvertices 8\nattach HAND node=3\nrmodel\nmaterial\n";
    for (int32_t i = 0; i < count; ++i) {
        char line[80];
        // The remainders give neighbouring bones different pivots, so a test can tell which bone a
        // grip came from: bone 16 gets (0, 1, 1), bone 15 (1, 0, 1) and bone 5 (1, 2, 1). The
        // pattern repeats after six bones.
        std::snprintf(line, sizeof line, "segment items=0 pivot=%d,%d,1\n", i % 2, i % 3);
        d += line;
    }
    return d;
}

// Compares all sixteen elements with a tolerance of 1e-5, since the expected matrices are built by
// another route and may differ in the last float digits.
bool Same(const RenderMatrix& a, const RenderMatrix& b) {
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = 0; c < 4; ++c)
            if (std::fabs(a.m[r][c] - b.m[r][c]) > 1e-5f) return false;
    return true;
}

class SkeletonTest : public World3diTest {
protected:
    void SetUp() override {
        World3diTest::SetUp();
        // The sine table has to be filled before a test builds a matrix from angles.
        math_InitSineTable();
        person = Place(0, &itemdef_Table[kDefSoldier], 1);
        math_FixIdentity(&person->matrix);
    }
    // The stance's angles: every one distinct, so each region is told apart.
    void Stand() {
        person->yaw = 0x10000000u;
        person->pitch = 0x08000000u;
        person->roll = 0x01000000u;
        person->bodyYaw() = 0x20000000u;
        person->tiltPitch() = 0x04000000u;
        person->kick() = 0x00800000u;
        person->lean = 0x00400000;
        person->kind.person.upperYaw = 0x30000000u;
        person->kind.person.lowerYaw = 0x38000000u;
    }
    DCB* person = nullptr;
};

// Each region as its blend of the stance's angles works out by hand.
struct Region {
    char letter;
    SkelAngles angles;
};
constexpr int32_t kTwoHanded = 262470208;
const Region kStanding[] = {
    {'A', {0x10000000u, 0x08000000u, 0x01200000u}},
    {'B', {0x20000000u, 0x04000000u, 0x01000000u}},
    {'C', {0x30000000u, 0x04000000u, 0x01000000u}},
    {'D', {0x38000000u, 0x04000000u, 0x01000000u}},
    {'E', {0x14000000u, 0x08800000u, 0x01400000u}},
    {'G', {0x18000000u, 0x05400000u, 0x01200000u}},
    {'I', {0x14000000u, 0x04800000u - kTwoHanded, 0x01400000u + kTwoHanded}},  // two-handed
    {'V', {0x24000000u, 0x02400000u, 0x01400000u}},                             // E in a vehicle
    {'F', {0x22000000u, 0x04400000u, 0x01200000u}},                             // F in a vehicle
};

TEST_F(SkeletonTest, EachBoneFollowsItsRegionInEveryStance) {
    ModelRecord* m = Model(Bones(20));
    person->model = m;
    DCB vehicle{};
    ItemDef landable{};
    landable.attributes = ITEMDEF_LANDABLE;
    const struct {
        const char* stance;
        // The letter at index b - 1 belongs to bone b. In a vehicle bone 16 is hidden unless the
        // person is the player. The two-handed hold changes bones 6, 10 and 15 from E to I.
        const char* regions;  // bones 1..18; '-' hidden
    } cases[] = {
        {"standing", "GEEEEECDEECDEAEECD"}, {"vehicle", "BFVVVVCDVVCDVAV-CD"}, {"player in a vehicle", "BFVVVVCDVVCDVAVVCD"},
        {"prone", "BBEEEECDEECDEAEECD"},    {"swimming", "BBEEEECDEECDEAEECD"}, {"ladder", "BBBBBBCDBBCDBABBCD"},
        {"prone holding", "GEEEEECDEECDEAEECD"}, {"Landable", "BBBBBBBBBBBBBBBBBB"},
        {"two-handed", "GEEEEICDEICDEAIECD"},
    };
    for (const auto& c : cases) {
        const std::string s = c.stance;
        Stand();
        person->flags = s == "player in a vehicle" ? DCB_PLAYER : s == "swimming" ? DCB_SWIMMING : s == "ladder" ? DCB_LADDER : 0;
        person->vehicle = s.find("vehicle") != std::string::npos ? &vehicle : nullptr;
        // Matches the start of the name, so both prone rows set the bit. The one that also holds a
        // carrier expects the standing regions again: holding overrides prone.
        person->commandBits = s.rfind("prone", 0) == 0 ? 0x20u : 0u;
        person->kind.person.holdCarrier = s == "prone holding" ? &vehicle : nullptr;
        person->def = s == "Landable" ? &landable : &itemdef_Table[kDefSoldier];
        combat_Fake.weaponTypeCount = 1;
        combat_Fake.holdKind = s == "two-handed" ? 1 : 0;
        // With every pivot at the origin a bone's matrix is its region's.
        for (int32_t i = 0; i < 20; ++i) std::memset(m->header.blocks.rmodels[0]->segments[i].bytes + kSegPivot, 0, 12);
        RenderMatrix bones[kSkelMaxBones];
        ASSERT_EQ(org_ComputeSkeletonPose(bones, person, nullptr, nullptr, nullptr), 20);
        std::string got;
        for (int32_t b = 1; b <= 18; ++b) {
            // A bone that matches nothing stays '?', so the string comparison shows where it went
            // wrong. The hidden matrix, zero but for its last corner, is tested first, and after
            // that the first matching region wins.
            char letter = '?';
            RenderMatrix hidden{};
            hidden.m[3][3] = 1.0f;
            if (Same(bones[b], hidden)) letter = '-';
            for (const Region& r : kStanding) {
                RenderMatrix want;
                const FixPose pose{person->pos, r.angles.yaw, r.angles.pitch, r.angles.roll};
                math_RenderMatrixFromAngles(&want, &pose);
                if (letter == '?' && Same(bones[b], want)) letter = r.letter;
            }
            got += letter;
        }
        EXPECT_EQ(got, c.regions) << c.stance;
    }
}

TEST_F(SkeletonTest, RegionBlendsWrapTheirDifferencesAndRollsIgnoreTheBodysRoll) {
    person->def = &itemdef_Table[kDefSoldier];
    person->yaw = 0x10000000u;
    // The signed difference is what counts: a quarter of -0x20000000 takes E from 0x10000000 to
    // 0x08000000, and half of it takes G to 0. Read as unsigned, the difference would be
    // 0xE0000000 and E would come out at 0x48000000.
    person->bodyYaw() = 0xF0000000u;  // -0x20000000 away: E turns back, not forward
    person->roll = 0x01000000u;
    SkelAngles a[kSkelRegions];
    skel_ComputeRegionAngles(person, a);
    EXPECT_EQ(a[kRegionE].yaw, 0x08000000u);
    EXPECT_EQ(a[kRegionG].yaw, 0x00000000u);
    EXPECT_EQ(a[kRegionB].roll, 0x01000000u);
    AnimObject rolling{};
    person->anim = &rolling;
    // While either of these two animations is current, the roll is zero in all regions, although
    // person->roll is still 0x01000000.
    for (int32_t id : {155, 156}) {
        rolling.currentId = id;
        skel_ComputeRegionAngles(person, a);
        for (int32_t r = 0; r < kSkelRegions; ++r) EXPECT_EQ(a[r].roll, 0u) << id << " " << r;
    }
    // The animation object is local to this test, so the person must not keep a pointer to it.
    person->anim = nullptr;
}

TEST_F(SkeletonTest, BrokenPartsHideOnlyBonesBelow32) {
    person->model = Model(Bones(40));
    // The mask has 32 bits, one per bone, so bones 32 to 39 cannot be hidden by it even when all
    // bits are set. Further down 0x8 is bit 3 and hides bone 3 alone.
    person->brokenParts = 0xFFFFFFFFu;
    RenderMatrix bones[kSkelMaxBones];
    ASSERT_EQ(org_ComputeSkeletonPose(bones, person, nullptr, nullptr, nullptr), 40);
    RenderMatrix hidden{};
    hidden.m[3][3] = 1.0f;
    for (int32_t i = 0; i < 40; ++i) EXPECT_EQ(Same(bones[i], hidden), i < 32) << i;
    person->brokenParts = 0x8u;
    org_ComputeSkeletonPose(bones, person, nullptr, nullptr, nullptr);
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(Same(bones[i], hidden), i == 3) << i;
}

TEST_F(SkeletonTest, GripsLieAtTheirBonesPivotsAndMissingBonesGiveThePersonsMatrix) {
    person->model = Model(Bones(20));
    RenderMatrix g16, g15;
    RenderVec p5;
    // The bone array may be null when only the grips are wanted. The angles are all zero here, so
    // each grip is its bone's pivot plus a small fixed offset: about (0.05, -0.05, 0.051) for bone
    // 16, while the point of bone 5 is the bare pivot.
    org_ComputeSkeletonPose(nullptr, person, &g16, &g15, &p5);
    // Bone 16's pivot (0, 1, 1), 15's (1, 0, 1), 5's (1, 2, 1).
    EXPECT_NEAR(g16.m[3][0], 0.05, 1e-6);
    EXPECT_NEAR(g16.m[3][1], 0.95, 1e-6);
    EXPECT_NEAR(g16.m[3][2], 1.051, 1e-6);
    EXPECT_NEAR(g15.m[3][0], 1.05, 1e-6);
    EXPECT_NEAR(g15.m[3][1], -0.05, 1e-6);
    EXPECT_NEAR(p5.x, 1.0, 1e-6);
    EXPECT_NEAR(p5.y, 2.0, 1e-6);
    // A model of five bones: the person's matrix for all three.
    person->model = Model(Bones(5));
    // Turned by an eighth and moved three units, so that the fallback cannot be mistaken for an
    // identity matrix or for the grips left from the call above.
    const FixPose at{{3 * kUnit, 0, 0}, 0x20000000u, 0, 0};
    math_FixMatrixFromAngles(&person->matrix, &at);
    RenderMatrix own;
    math_FixMatrixToRender(&own, &person->matrix);
    org_ComputeSkeletonPose(nullptr, person, &g16, &g15, &p5);
    EXPECT_TRUE(Same(g16, own));
    EXPECT_TRUE(Same(g15, own));
    EXPECT_NEAR(p5.z, own.m[3][2], 1e-6);
    // No model: no bones, the same fallbacks.
    person->model = nullptr;
    EXPECT_EQ(org_ComputeSkeletonPose(nullptr, person, &g16, nullptr, nullptr), 0);
    EXPECT_TRUE(Same(g16, own));
}

TEST_F(SkeletonTest, TheLaunchPoseIsTheAttachPointOnTheSkeletonWithThePersonsAngles) {
    person->model = Model(Bones(20));
    uint8_t* hand = person->model->header.blocks.attachPoints;
    const int32_t offset[3] = {kUnit, 0, 0};
    // The first twelve bytes of an attach point record are its offset, overwritten here with one
    // unit along x.
    std::memcpy(hand, offset, sizeof offset);
    person->pos = FixVec{10 * kUnit, 0, 0};
    person->yaw = 0x40000000u;
    // With all regions at the same yaw the skeleton turns as one piece. The offset (1, 0, 0)
    // becomes (0, 1, 0), so the launch point is expected at (10, 1) units.
    person->bodyYaw() = person->yaw;  // every region turned a quarter
    person->kind.person.upperYaw = person->kind.person.lowerYaw = person->yaw;
    FixPose pose{};
    org_GetLaunchPose(&pose, person, 1);
    EXPECT_NEAR(pose.pos.x, 10 * kUnit, 64);
    EXPECT_NEAR(pose.pos.y, kUnit, 64);
    EXPECT_EQ(pose.yaw, person->yaw);
    // Points count from 1 and the model has one. Zero, a number past the end and a negative number
    // all give the person's own position.
    for (int32_t point : {0, 2, -1}) {
        org_GetLaunchPose(&pose, person, point);
        EXPECT_EQ(pose.pos.x, person->pos.x) << point;
        EXPECT_EQ(pose.pos.y, 0) << point;
    }
}

TEST_F(SkeletonTest, TheWeaponIsHeldAtGrip16OrAtThePersonWithoutAModel) {
    WeaponSlot slot{};
    FixMatrix m;
    FixPose pose;
    person->pos = FixVec{kUnit, 2 * kUnit, 3 * kUnit};
    // A marker value: finding 77 in the result shows that the person's matrix was copied and not
    // rebuilt from the angles.
    person->matrix.m[0][3] = 77;
    org_GetWeaponPose(person, &slot, &m, &pose, 0);
    EXPECT_EQ(pose.pos.x, kUnit);
    EXPECT_EQ(m.m[0][3], 77);
    person->model = Model(Bones(20));
    person->pos = FixVec{};
    org_GetWeaponPose(person, &slot, &m, &pose, 0);
    // Render (0.05, 0.95, 1.051) is world (1.051, -0.05, 0.95).
    EXPECT_NEAR(pose.pos.x, static_cast<int32_t>(1.051 * kUnit), 2);
    EXPECT_NEAR(pose.pos.y, static_cast<int32_t>(-0.05 * kUnit), 2);
    EXPECT_NEAR(pose.pos.z, static_cast<int32_t>(0.95 * kUnit), 2);
}

TEST_F(SkeletonTest, TheBaseMatrixPlacesTheAnimatedNodesAndIsTheOthers) {
    BoneData data{};
    // Two tracks make nodes 0 and 1 animated. Node 1 is combined with the base, (1, 0, 0) and (0,
    // 5, 0) giving (1, 5, 0). Nodes 2 and 3 have no track and are replaced by the base, which is
    // why node 2 loses its x of 1.
    data.trackCount = 2;
    AnimObject anim{};
    anim.play.data = &data;
    RenderMatrix nodes[4], base;
    for (RenderMatrix& n : nodes) math_MatTranslate(&n, 1, 0, 0);
    math_MatTranslate(&base, 0, 5, 0);
    skel_ApplyBaseMatrix(nodes, &base, 4, &anim);
    EXPECT_EQ(nodes[1].m[3][0], 1.0f);
    EXPECT_EQ(nodes[1].m[3][1], 5.0f);
    EXPECT_EQ(nodes[2].m[3][0], 0.0f);
    EXPECT_EQ(nodes[3].m[3][1], 5.0f);
    // The AI's target point clears the target object.
    person->kind.person.targetObject = person;
    const FixVec p{1, 2, 3};
    org_SetTargetPoint(person, &p);
    EXPECT_EQ(person->kind.person.targetPoint.z, 3);
    EXPECT_EQ(person->kind.person.targetObject, nullptr);
}

TEST_F(SkeletonTest, AnimatedBonesTurnAboutTheirPivotsAndTheNextCarriesBone14) {
    // Track 0 turns bone 0 a quarter about z; track 1 names bone 200, past
    // the model's, and is skipped.
    std::vector<uint8_t> bytes;
    ASSERT_EQ(badwrite_Build("fps 10\nframes 1\nflags 0\nrootperiod 1\ntrack ROOT 0\nintervals 1\nkeyz 90\nkeyz 90\n"
                             "track FAR 200\nintervals 1\nkeyz 0\nkeyz 0\nroot 0 0 0 0 0\nroot 0 0 0 0 0\n",
                             "", &bytes),
              "");
    ASSERT_EQ(bone_InitPose(kBonePoseTracks, 62.0f, nullptr), 0);
    BoneData* data = bonefile_ReadBones(bytes.data(), static_cast<uint32_t>(bytes.size()), "quarter.bad");
    ASSERT_NE(data, nullptr);
    AnimObject anim{};
    anim.play.data = anim.skeleton = data;
    // Both keys of the interval hold 90 degrees, so any position within it gives the same quarter
    // turn.
    anim.play.pos = 0.5f;
    person->model = Model(Bones(20));
    person->anim = &anim;
    Stand();
    RenderMatrix bones[kSkelMaxBones];
    ASSERT_EQ(org_ComputeSkeletonPose(bones, person, nullptr, nullptr, nullptr), 20);
    // Bone 0's pivot (0, 0, 1) lies where its region B puts it, its other
    // points turned.
    SkelAngles a[kSkelRegions];
    skel_ComputeRegionAngles(person, a);
    RenderMatrix regionB;
    const FixPose b{person->pos, a[kRegionB].yaw, a[kRegionB].pitch, a[kRegionB].roll};
    math_RenderMatrixFromAngles(&regionB, &b);
    // Points are row vectors, so the pivot (0, 0, 1) lands at row 2 plus row 3. That sum must
    // equal the region's, while the matrix as a whole differs because of the turn.
    EXPECT_FALSE(Same(bones[0], regionB));
    for (int32_t c = 0; c < 3; ++c)
        EXPECT_NEAR(bones[0].m[2][c] + bones[0].m[3][c], regionB.m[2][c] + regionB.m[3][c], 1e-5) << c;
    // The animation has two tracks, so bone 2 is the first index past them and takes over bone
    // 14's matrix; bone 3 keeps its own.
    EXPECT_TRUE(Same(bones[2], bones[14]));
    EXPECT_FALSE(Same(bones[3], bones[14]));
    // A model without bone 14: that bone is the identity.
    person->model = Model(Bones(10));
    ASSERT_EQ(org_ComputeSkeletonPose(bones, person, nullptr, nullptr, nullptr), 10);
    RenderMatrix identity;
    math_MatIdentity(&identity);
    EXPECT_TRUE(Same(bones[2], identity));
    // The person lets go of the animation before its data is freed, and the pose buffers from
    // bone_InitPose are released last.
    person->anim = nullptr;
    bonefile_Free(data);
    bone_FreePose();
}

}  // namespace
