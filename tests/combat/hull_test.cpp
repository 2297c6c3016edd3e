// The segment hit tests on hulls and skeletons made in code: face sides per
// variant, the sight lines' see-through and cloth faces, shared edges, ties,
// the objects skipped, bad face indices, bones, and the line of fire.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "combat/combat.h"
#include "combat/hull.h"
#include "combat_hulls.h"
#include "hull_world.h"
#include "render/render.h"
#include "runtime/game/process_reset.h"
#include "testkit/heaps.h"
#include "world/obj_segment.h"

namespace {

constexpr int32_t U = kFixOne;
int32_t units(double v) { return static_cast<int32_t>(std::lround(v * U)); }
FixVec at(double x, double y, double z) { return FixVec{units(x), units(y), units(z)}; }

// Builds the query by hand, with hits and exclusions zeroed. The ends must differ, as the
// direction is divided by the length. From x = 0 to x = 20 along x gives direction (U, 0, 0) and
// length 20 * U; the differences are taken in double so that far ends can't overflow.
RoundQuery roundQuery(const FixVec& a, const FixVec& b) {
    RoundQuery q{};
    q.start = a;
    q.end = b;
    const double d[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
    const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const int32_t s[3] = {a.x, a.y, a.z}, e[3] = {b.x, b.y, b.z};
    int32_t dir[3];
    for (int i = 0; i < 3; ++i) {
        dir[i] = static_cast<int32_t>(std::lround(d[i] / len * U));
        q.box[i] = std::min(s[i], e[i]);
        q.box[3 + i] = std::max(s[i], e[i]);
    }
    q.direction = FixVec{dir[0], dir[1], dir[2]};
    q.length = static_cast<int32_t>(std::lround(len));
    return q;
}

// Unlike roundQuery, this leaves the setup to the engine's own initialiser, which answers 0 for a
// usable segment.
SegmentQuery sightQuery(const FixVec& a, const FixVec& b) {
    SegmentQuery q;
    EXPECT_EQ(obj_InitSegmentQuery(&q, &a, &b, 0), 0);
    return q;
}

// Adds two item definitions to the hull world, an object and a person, and places instances of
// them straight into the global decoration and people arrays that the traces walk.
class HullTest : public HullWorldTest {
protected:
    void SetUp() override {
        HullWorldTest::SetUp();
        // Three definitions, so that 1 and 2 exist: index 0 stands for an empty slot and can't be
        // used for a placed item.
        for (int i = 0; i < 3; ++i) item_NewDef();
        thing = item_GetDef(1);
        // Exactly four bytes, without a terminator.
        std::memcpy(thing->render_function, "gnrc", 4);
        thing->kind = ITEMDEF_KIND_OBJECT;
        person = item_GetDef(2);
        std::memcpy(person->render_function, "gnrc", 4);
        person->kind = ITEMDEF_KIND_PERSON;
    }
    // Decoration slot i with the model at the position (radius in units).
    DCB* Place(int32_t slot, ModelRecord* model, const FixVec& pos, double radius = 4.0) {
        // Rewrites only these fields. Flags, hidden parts, link group and second model keep what
        // an earlier case left in the slot, so a test that changes them must also clear them.
        DCB* d = &dcb_Decorations[slot];
        d->defIndex = 1;
        d->def = thing;
        d->model = model;
        d->pos = pos;
        d->radius = units(radius);
        // The count only grows here; a test that wants fewer objects sets it back itself.
        if (dcb_DecorationCount <= slot) dcb_DecorationCount = slot + 1;
        return d;
    }
    DCB* PlacePerson(int32_t slot, ModelRecord* model, const FixVec& pos) {
        DCB* d = &dcb_People[slot];
        d->defIndex = 2;
        d->def = person;
        d->model = model;
        d->pos = pos;
        // Wide enough for the tallest skeleton used, whose top bone sits 18 units above the
        // person's origin.
        d->radius = units(20.0);
        if (dcb_PeopleCount <= slot) dcb_PeopleCount = slot + 1;
        return d;
    }
    // Answers as the trace does: 0 for a hit, 1 for a clear path. The query is copied out
    // afterwards, so the caller sees the hit details.
    static int32_t Round(const FixVec& a, const FixVec& b, int32_t rule, RoundQuery* out = nullptr) {
        RoundQuery q = roundQuery(a, b);
        const int32_t r = round_TraceObjects(dcb_Decorations, dcb_DecorationCount, &q, rule);
        if (out != nullptr) *out = q;
        return r;
    }
    ItemDef* thing = nullptr;
    ItemDef* person = nullptr;
};

TEST_F(HullTest, OneWayFacesLetRoundsOutAndStopThemOnTheWayIn) {
    struct Case {
        uint32_t flags;
        int32_t rule;
        bool fromInside;
        bool hit;
        double dist;
    };
    // The box spans x = 8 to 12. From outside the near side is met after 8 units; from the centre
    // the far side is 2 units away, but is met from behind. That back side stops a round only
    // under rule 1 and without kFaceOneWay.
    const Case cases[] = {
        {kFaceOneWay, 1, true, false, 0}, {kFaceOneWay, 1, false, true, 8.0}, {0, 1, true, true, 2.0},
        {0, 1, false, true, 8.0},         {kFaceOneWay, 0, true, false, 0},   {0, 0, true, false, 0},
        {0, 0, false, true, 8.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "flags " << c.flags << " rule " << c.rule << " inside " << c.fromInside);
        FaceModel box({face_Box(2.0, c.flags)});
        Place(0, box.record(), at(10, 0, 0));
        // Heights 0.3 and 0.7 differ, which keeps the line off the diagonal shared by a side's two
        // triangles.
        const FixVec a = c.fromInside ? at(10, 0.3, 0.7) : at(0, 0.3, 0.7);
        RoundQuery q;
        EXPECT_EQ(Round(a, at(20, 0.3, 0.7), c.rule, &q), c.hit ? 0 : 1);
        EXPECT_EQ(q.hit, c.hit ? 1u : 0u);
        if (c.hit) {
            EXPECT_NEAR(q.distance, units(c.dist), 2);
            EXPECT_EQ(q.objectIndex, 0);
            // For objects the hit zone carries the flags of the face that was hit.
            EXPECT_EQ(q.hitZone, c.flags);
        }
    }
}

TEST_F(HullTest, EachVariantTakesItsFaceSides) {
    enum Variant { kRule, kNoRule, kPredict, kPredictTwo, kWide, kNearest, kAny };
    struct Case {
        Variant variant;
        uint32_t flags;
        bool frontHit, backHit;
    };
    // Rule 1 takes both sides unless the face is one-way; rule 0 and the plain prediction take the
    // front unless it is two-sided. The two-sided prediction, the wide trace and the sight tests
    // take both, and the nearest sight test does so even for a one-way face.
    const Case cases[] = {
        {kRule, 0, true, true},
        {kRule, kFaceOneWay, true, false},
        {kNoRule, 0, true, false},
        {kNoRule, kFaceTwoSided, true, true},
        {kPredict, 0, true, false},
        {kPredict, kFaceTwoSided, true, true},
        {kPredictTwo, 0, true, true},
        {kWide, 0, true, true},
        {kNearest, kFaceOneWay, true, true},
        {kAny, 0, true, true},
    };
    // Brings the differing return values to one meaning. The nearest sight test gives a distance,
    // so nonzero is a hit, while the others give 0 for a hit.
    auto hits = [](Variant v, const FixVec& a, const FixVec& b) {
        RoundQuery q = roundQuery(a, b);
        SegmentQuery s = sightQuery(a, b);
        switch (v) {
            case kRule:
                return round_TraceObjects(dcb_Decorations, dcb_DecorationCount, &q, 1) == 0;
            case kNoRule:
                return round_TraceObjects(dcb_Decorations, dcb_DecorationCount, &q, 0) == 0;
            case kPredict:
                return round_PredictTraceObjects(dcb_Decorations, dcb_DecorationCount, &q) == 0;
            case kPredictTwo:
                return round_PredictTraceObjectsTwoSided(dcb_Decorations, dcb_DecorationCount, &q) == 0;
            case kWide:
                return round_TraceObjectsWide(dcb_Decorations, dcb_DecorationCount, &q) == 0;
            case kNearest:
                return los_SegmentNearestObjectHit(dcb_Decorations, dcb_DecorationCount, &s) != 0;
            case kAny:
                return los_SegmentAnyObjectHit(dcb_Decorations, dcb_DecorationCount, &s) == 0;
        }
        return false;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "variant " << c.variant << " flags " << c.flags);
        FaceModel wall({face_Square(2.0, c.flags)});
        Place(0, wall.record(), at(10, 0, 1));
        // The square's normal is -x, so a line starting at x = 0 meets its front and one starting
        // at x = 20 its back.
        EXPECT_EQ(hits(c.variant, at(0, 0.3, 1.7), at(20, 0.3, 1.7)), c.frontHit);
        EXPECT_EQ(hits(c.variant, at(20, 0.3, 1.7), at(0, 0.3, 1.7)), c.backHit);
    }
}

TEST_F(HullTest, SightPassesSeeThroughFacesAndClothOnlyWithoutASecondExclusion) {
    struct Case {
        uint32_t flags;
        uint8_t surface;
        bool secondExcluded;
        bool sightBlocked, roundHit;
    };
    // Sight and rounds heed different flags: a see-through face stops only the round, a
    // kFaceNoRounds face only the sight. Cloth lets sight through as long as the second exclusion
    // is empty.
    const Case cases[] = {
        {0, 0, false, true, true},
        {kFaceSeeThrough, 0, false, false, true},
        {kFaceNoRounds, 0, false, true, false},
        {0, kSurfaceCloth, false, false, true},
        {0, kSurfaceCloth, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " surface " << int(c.surface));
        FaceModel wall({face_Square(2.0, c.flags, c.surface)});
        Place(0, wall.record(), at(10, 0, 1));
        SegmentQuery s = sightQuery(at(0, 0.3, 1.7), at(20, 0.3, 1.7));
        // That it is set is what counts here: the person is not among the decorations being
        // traced.
        if (c.secondExcluded) s.exclude[1] = &dcb_People[7];
        EXPECT_EQ(los_SegmentAnyObjectHit(dcb_Decorations, dcb_DecorationCount, &s), c.sightBlocked ? 0 : 1);
        if (c.sightBlocked) {
            EXPECT_EQ(s.hitFlag, 1);
            EXPECT_NEAR(s.hitDist, units(10.0), 2);
            EXPECT_EQ(s.hitSurface, c.surface);
            EXPECT_EQ(s.hitZone, c.flags);
            // Both sight tests must agree on the distance, though one may stop at any hit and the
            // other looks for the closest.
            EXPECT_EQ(los_SegmentNearestObjectHit(dcb_Decorations, dcb_DecorationCount, &s), s.hitDist);
        } else {
            EXPECT_EQ(s.hitFlag, 0);
            EXPECT_EQ(los_SegmentNearestObjectHit(dcb_Decorations, dcb_DecorationCount, &s), 0);
        }
        EXPECT_EQ(Round(at(0, 0.3, 1.7), at(20, 0.3, 1.7), 1), c.roundHit ? 0 : 1);
    }
}

// Counting a shared edge for both triangles would be harmless, but counting it for neither would
// let a shot slip through the seam. The test asks for exactly one owner.
TEST(HullPointInFace, SharedEdgesAndAnInnerSharedVertexFallInExactlyOneTriangle) {
    // A fan of four triangles about the centre vertex 0, in (x, y).
    TestPart fan;
    fan.vertices = {{0, 0, 0}, {256, -256, 0}, {256, 256, 0}, {-256, 256, 0}, {-256, -256, 0}};
    fan.normals = {{0, 0, 16384, 1}};
    fan.faces = {{{0, 1, 2}, 0}, {{0, 2, 3}, 0}, {{0, 3, 4}, 0}, {{0, 4, 1}, 0}};
    FaceModel model({fan});
    // Vertices are in 1/256 units and points in 1/65536, so vertex 256 lies at 65536. (32768,
    // 32768) is halfway along the edge from 0 to 2, between faces 0 and 1; (65535, 0) is one step
    // inside the outer edge.
    const FixVec points[] = {
        {0, 0, 0},                                                               // the shared vertex
        {32768, 32768, 0},   {-32768, 32768, 0},                                 // on shared edges
        {-16384, -16384, 0}, {16384, -16384, 0}, {65535, 0, 0}, {0, -65535, 0},  // inside one triangle
        {40000, 1000, 0},
    };
    for (const FixVec& p : points) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        int32_t inside = 0;
        for (uint32_t f = 0; f < 4; ++f)
            inside += hull_PointInFace(&p, model.face(f), model.collision()->arrays[kCollA], 1);
        EXPECT_EQ(inside, 1);
    }
    const FixVec outside{70000, 0, 0};
    for (uint32_t f = 0; f < 4; ++f)
        EXPECT_EQ(hull_PointInFace(&outside, model.face(f), model.collision()->arrays[kCollA], 1), 0);
    // This point lies in face 0 under projection code 1, so the 0 comes from code 3, which names
    // no axis.
    EXPECT_EQ(hull_PointInFace(&points[5], model.face(0), model.collision()->arrays[kCollA], 3), 0);
}

TEST_F(HullTest, ASegmentOnASquaresDiagonalHitsOneOfItsTriangles) {
    FaceModel wall({face_Square(2.0)});
    Place(0, wall.record(), at(10, 0, 1));
    RoundQuery q;
    // The square's centre is at z = 1, so the line crosses it at y = 0.5, z = 0.5, right on the
    // diagonal.
    ASSERT_EQ(Round(at(0, 0.5, 1.5), at(20, 0.5, 1.5), 1, &q), 0);
    EXPECT_NEAR(q.distance, units(10.0), 2);
}

TEST_F(HullTest, EqualDistancesRoundsKeepTheLaterFaceSightTheEarlier) {
    TestPart twice = face_Square(2.0, 0, 1);
    const TestPart again = face_Square(2.0, 0, 2);
    // The added faces reuse the first square's vertices and normals, so faces 2 and 3 cover faces
    // 0 and 1 exactly and differ only in surface.
    twice.faces.insert(twice.faces.end(), again.faces.begin(), again.faces.end());
    FaceModel wall({twice});
    Place(0, wall.record(), at(10, 0, 1));
    const FixVec a = at(0, 0.3, 1.7), b = at(20, 0.3, 1.7);
    RoundQuery q = roundQuery(a, b);
    ASSERT_EQ(round_TraceObjects(dcb_Decorations, dcb_DecorationCount, &q, 1), 0);
    // The line crosses where z is above y, which is in faces 1 and 3 at the same distance. Rounds
    // let an equal distance replace the earlier hit.
    EXPECT_EQ(q.faceIndex, 3);
    EXPECT_EQ(q.surface, 2u);
    // Built anew, since the trace before has written its hit into the query.
    q = roundQuery(a, b);
    ASSERT_EQ(round_TraceObjectsWide(dcb_Decorations, dcb_DecorationCount, &q), 0);
    EXPECT_EQ(q.faceIndex, 3);
    SegmentQuery s = sightQuery(a, b);
    ASSERT_NE(los_SegmentNearestObjectHit(dcb_Decorations, dcb_DecorationCount, &s), 0);
    // Sight replaces a hit only with a closer one, so face 1 stays.
    EXPECT_EQ(s.hitFace, 1);
    EXPECT_EQ(s.hitSurface, 1);
}

TEST_F(HullTest, ObjectsTheVariantsSkip) {
    FaceModel wall({face_Square(2.0)});
    FaceModel bare({TestPart{}});
    struct Case {
        const char* what;
        std::function<void(DCB* wall, RoundQuery* q, SegmentQuery* s)> set;
        bool roundHit, sightHit;
    };
    DCB* other = &dcb_People[3];
    // The last two columns are the round and the sight result. Sight ignores link groups and still
    // hits carried objects and placed mines, which rounds pass. Both skip an excluded object, a
    // zero radius, an empty slot and a hidden part.
    const Case cases[] = {
        {"nothing", [](DCB*, RoundQuery*, SegmentQuery*) {}, true, true},
        {"first excluded", [](DCB* w, RoundQuery* q, SegmentQuery* s) { q->excluded[0] = s->exclude[0] = w; },
         false, false},
        {"third excluded", [](DCB* w, RoundQuery* q, SegmentQuery* s) { q->excluded[2] = s->exclude[3] = w; },
         false, false},
        {"link group of the second excluded",
         [other](DCB* w, RoundQuery* q, SegmentQuery*) {
             // Both get group 5, so excluding the other object also takes the wall out of the
             // round's way. In the next case both groups are 0, which links nothing.
             w->eventId2 = other->eventId2 = 5;
             q->excluded[1] = other;
         },
         false, true},
        {"no link groups", [other](DCB*, RoundQuery* q, SegmentQuery*) { q->excluded[1] = other; }, true,
         true},
        {"carried", [](DCB* w, RoundQuery*, SegmentQuery*) { w->flags |= DCB_CARRIED; }, false, true},
        {"placed mine", [](DCB* w, RoundQuery*, SegmentQuery*) { w->flags |= kDcbPlacedMine; }, false, true},
        {"radius 0", [](DCB* w, RoundQuery*, SegmentQuery*) { w->radius = 0; }, false, false},
        {"empty slot", [](DCB* w, RoundQuery*, SegmentQuery*) { w->defIndex = 0; }, false, false},
        {"hidden part", [](DCB* w, RoundQuery*, SegmentQuery*) { w->hiddenParts = 1; }, false, false},
        {"far off the line", [](DCB* w, RoundQuery*, SegmentQuery*) { w->radius = units(0.5); }, false,
         false},
        {"second model without faces",
         [&bare](DCB* w, RoundQuery*, SegmentQuery*) {
             // The round takes the faces of the second model and finds none; sight still tests the
             // first model and is blocked.
             w->flags |= DCB_HUSK;
             w->huskModel = bare.record();
         },
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes what the case before changed. Place restores only the radius, the definition, the
        // model and the position.
        dcb_People[3].eventId2 = 0;
        DCB* w = Place(0, wall.record(), at(10, 0, 1));
        w->flags = 0;
        w->hiddenParts = 0;
        w->eventId2 = 0;
        w->huskModel = nullptr;
        // The line passes about 0.8 units from the centre: a radius of 0.5 misses.
        const FixVec a = at(0, 0.3, 1.7), b = at(20, 0.3, 1.7);
        RoundQuery q = roundQuery(a, b);
        SegmentQuery s = sightQuery(a, b);
        // Applied once the queries exist, because some cases exclude objects in them, and before
        // either trace runs.
        c.set(w, &q, &s);
        EXPECT_EQ(round_TraceObjects(dcb_Decorations, dcb_DecorationCount, &q, 1), c.roundHit ? 0 : 1);
        EXPECT_EQ(los_SegmentAnyObjectHit(dcb_Decorations, dcb_DecorationCount, &s), c.sightHit ? 0 : 1);
    }
}

TEST_F(HullTest, FacesWithBadIndicesAreMarkedOnceAndSkipped) {
    struct Case {
        const char* what;
        std::function<void(TestPart*)> spoil;
    };
    // The square has vertices 0 to 3 and the single normal 0, so vertex 4 and normal 1 are each
    // one too far. The first three cases spoil face 1 alone; the last spoils the normal that all
    // its faces use.
    const Case cases[] = {
        {"vertex index past the part", [](TestPart* p) { p->faces[1].vertices[2] = 4; }},
        {"negative vertex index", [](TestPart* p) { p->faces[1].vertices[0] = -1; }},
        {"normal index past the part", [](TestPart* p) { p->faces[1].normal = 1; }},
        {"no projection code", [](TestPart* p) { p->normals[0][3] = 3; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestPart part = face_Square(2.0);
        // The spoilt face's twin, to show the rest of the model still counts.
        const TestPart right = face_Square(2.0);
        // Face 2 repeats face 0. Face 1 has no such double, so a line through it must pass once it
        // is skipped.
        part.faces.push_back(right.faces[0]);
        c.spoil(&part);
        FaceModel wall({part});
        Place(0, wall.record(), at(10, 0, 1));
        // (0.3, 0.7) lies in face 1 (z above y), (0.7, 0.3) in faces 0 and 2.
        RoundQuery q;
        const bool shared = std::string(c.what) == "no projection code";
        EXPECT_EQ(Round(at(0, 0.3, 1.7), at(20, 0.3, 1.7), 1, &q), 1);
        EXPECT_EQ(Round(at(0, 0.7, 1.3), at(20, 0.7, 1.3), 1, &q), shared ? 1 : 0);
        // The model remembers that its faces were checked, and the verdict stays in the face
        // bytes, so later traces need not check again.
        EXPECT_EQ(wall.collision()->facesChecked, 1);
        EXPECT_NE(wall.face(1)[kFaceBadAt], 0);
        EXPECT_EQ(wall.face(0)[kFaceBadAt] != 0, shared);
    }
}

TEST_F(HullTest, AFaceTwoPartsShareIsGoodOnlyWhenItIsGoodForBoth) {
    // Part 0 keeps three of its vertices, so its face 1 (0, 2, 3) reaches
    // past them; part 1's face run is faces 1 and 2, for which face 1 is
    // good. Face 1 is skipped for both.
    FaceModel wall({face_Square(2.0), face_Square(2.0)});
    uint8_t* parts = wall.collision()->arrays[kCollParts];
    // The packed bytes are changed before the first trace, because the faces are checked once and
    // the marks then stay. With three vertices, part 0 has no vertex 3.
    gpm_WriteU32(parts + kPartVertexCount, 3);
    // Moves part 1's run from faces 2 and 3 to 1 and 2, so face 1 now belongs to both parts.
    gpm_WriteU32(parts + kModelCollisionItemSize[kCollParts] + kPartFirstFace, 1);
    Place(0, wall.record(), at(10, 0, 1));
    EXPECT_EQ(Round(at(0, 0.3, 1.7), at(20, 0.3, 1.7), 1), 1);
    EXPECT_EQ(Round(at(0, 0.7, 1.3), at(20, 0.7, 1.3), 1), 0);
    // Faces 0 and 2 stay unmarked: they use only vertices 0, 1 and 2, which both parts have.
    EXPECT_EQ(wall.face(0)[kFaceBadAt], 0);
    EXPECT_NE(wall.face(1)[kFaceBadAt], 0);
    EXPECT_EQ(wall.face(2)[kFaceBadAt], 0);
}

TEST_F(HullTest, BonesHitWithinTheirReachAndHandsReachNoFurtherThan0_1875Units) {
    // Seventeen bones a unit apart up a column, each of radius 0.5 (reach
    // 0.375 with the pad); the hands' reach is held to 0.1875.
    std::vector<TestBone> bones;
    for (int i = 0; i < 17; ++i) bones.push_back({0.0, 0.0, 2.0 + i, 0.5});
    BoneModel model(bones);
    struct Case {
        int bone;
        double offset;
        uint32_t protection, hidden;
        bool hit;
    };
    // Bones 15 and 16 are the hands: 0.18 is within 0.1875, while 0.19 and 0.3 are not. Bone 14
    // has the full reach of 0.375, so 0.3 hits and 0.4 misses. Protection or the bone's own bit in
    // hiddenParts rules out even a dead-centre line.
    const Case cases[] = {
        {14, 0.3, 0, 0, true},   {14, 0.4, 0, 0, false},      {16, 0.3, 0, 0, false},
        {16, 0.18, 0, 0, true},  {15, 0.19, 0, 0, false},     {15, 0.18, 0, 0, true},
        {3, 0.0, 620, 0, false}, {3, 0.0, 0, 1u << 3, false}, {0, 0.1, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "bone " << c.bone << " offset " << c.offset);
        DCB* p = PlacePerson(4, model.record(), at(30, 0, 0));
        p->invulnerable = c.protection;
        p->hiddenParts = c.hidden;
        // Bone i sits at height 2 + i. With a unit between bones and a reach of 0.375, the line
        // can touch no neighbour.
        const double z = 2.0 + c.bone + c.offset;
        RoundQuery q = roundQuery(at(25, 0, z), at(35, 0, z));
        ASSERT_EQ(round_TracePeople(&q, 0), c.hit ? 0 : 1);
        if (!c.hit) continue;
        EXPECT_EQ(q.objectIndex, 4);
        EXPECT_EQ(q.partIndex, c.bone);
        // For people the hit zone is the bone number, where for objects it holds the face flags.
        EXPECT_EQ(q.hitZone, static_cast<uint32_t>(c.bone));
        EXPECT_EQ(q.surface, static_cast<uint32_t>(kSurfaceFlesh));
        // From x = 25 the bone's axis is 5 units away, and the reported distance is a quarter unit
        // short of it, whatever the sideways offset.
        EXPECT_NEAR(q.distance, units(5.0 - 0.25), 4);
    }
}

TEST_F(HullTest, TheShootersLinkGroupAndItselfAreNeverHit) {
    BoneModel model({{0.0, 0.0, 1.0, 0.5}});
    DCB* p = PlacePerson(2, model.record(), at(30, 0, 0));
    DCB* shooter = PlacePerson(0, model.record(), at(0, 0, 0));
    RoundQuery q = roundQuery(at(25, 0, 1), at(35, 0, 1));
    q.excluded[0] = shooter;
    // Both link groups are still 0 here, which does not tie the two together, so the person is
    // hit.
    EXPECT_EQ(round_TracePeople(&q, 0), 0);
    // Sharing group 9 with the excluded shooter is enough to be passed over, though the person is
    // not in the exclusion list.
    p->eventId2 = shooter->eventId2 = 9;
    EXPECT_EQ(round_TracePeople(&q, 0), 1);
    q.excluded[0] = p;
    EXPECT_EQ(round_TracePeople(&q, 0), 1);
}

TEST_F(HullTest, LineOfFire) {
    FaceModel wallModel({face_Square(2.0)});
    DCB* a = &dcb_People[0];
    DCB* b = &dcb_People[1];
    env_ViewDistance = units(1000.0);
    struct Case {
        const char* what;
        bool wall, noTerrain, onSupport;
        int32_t water;
        FixVec from, to;
        int32_t expect;
    };
    // Results: 1 is clear, 0 too far, 2 water, 3 ground, and a negative number is the distance to
    // the object in the way. Without terrain the range ends at 800 units; with it, 1001 is past
    // the view distance of 1000. An end exactly at the water level already counts as in the water.
    const Case cases[] = {
        {"one point", false, false, false, 0, at(3, 3, 3), at(3, 3, 3), 1},
        {"one point, no terrain", false, true, false, 0, at(3, 3, 3), at(3, 3, 3), 1},
        {"through a wall", true, false, true, 0, at(0, 0.3, 1.7), at(20, 0.3, 1.7), -units(10.0)},
        {"through a wall, no terrain", true, true, false, 0, at(0, 0.3, 1.7), at(20, 0.3, 1.7), -units(10.0)},
        {"800 units, no terrain", false, true, false, 0, at(0, 0, 5), at(800, 0, 5), 0},
        {"799 units, no terrain", false, true, false, 0, at(0, 0, 5), at(799, 0, 5), 1},
        {"past the view distance", false, false, true, 0, at(0, 0, 5), at(1001, 0, 5), 0},
        {"under the ground", false, false, false, 0, at(0, 0, -5), at(3, 0, -5), 3},
        {"under the ground on a support", false, false, true, 0, at(0, 0, -5), at(3, 0, -5), 1},
        {"from under the water", false, false, true, units(5.0), at(0, 0, 4), at(3, 0, 8), 2},
        {"to the water's level", false, true, false, units(5.0), at(0, 0, 6), at(3, 0, 5), 2},
        {"above the water", false, true, false, units(5.0), at(0, 0, 6), at(3, 0, 8), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Takes the previous case's wall out of the trace; its slot keeps the old data, but lies
        // past the count.
        dcb_DecorationCount = 0;
        if (c.wall) Place(0, wallModel.record(), at(10, 0, 1));
        // Standing on a support turns the ground test off: the same line at z = -5 gives 3 without
        // it and 1 with it.
        a->flags = c.onSupport ? DCB_ON_FLOOR : 0;
        env_WaterLevel = c.water;
        const int32_t r = c.noTerrain ? los_CheckLineOfFireNoTerrain(a, &c.from, b, &c.to)
                                      : los_CheckLineOfFire(a, &c.from, b, &c.to);
        // Distances may be off by a few fixed-point steps, while the result codes must match
        // exactly.
        if (c.expect < -1)
            EXPECT_NEAR(r, c.expect, 4);
        else
            EXPECT_EQ(r, c.expect);
    }
    // The shooters and what they carry are not in the way.
    dcb_DecorationCount = 0;
    DCB* w = Place(0, wallModel.record(), at(10, 0, 1));
    a->flags = DCB_ON_FLOOR;
    env_WaterLevel = 0;
    const FixVec from = at(0, 0.3, 1.7), to = at(20, 0.3, 1.7);
    // The same line gave -10 units in the table above. With the wall as the shooter, and below as
    // the target, it is left out of the trace and the line is clear.
    EXPECT_EQ(los_CheckLineOfFireNoTerrain(w, &from, b, &to), 1);
    EXPECT_EQ(los_CheckLineOfFire(a, &from, w, &to), 1);
}

}  // namespace
